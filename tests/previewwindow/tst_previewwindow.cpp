// The search-word marks in both views, and the preview following the
// result view's cursor.

#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QtTest>

#include "tests/windowtest.h"

class tst_PreviewWindow : public WindowTestCase
{
    Q_OBJECT

private slots:
    void init() { makeAppFolder(); }
    void cleanup() { removeAppFolder(); }

    void marksFollowTheKeywordFields();
    void marksCoverEveryHitTheSearchFinds_data();
    void marksCoverEveryHitTheSearchFinds();
    void marksShowInCommentsAndLiterals();
    void previewLandsOnTheHitLine_data();
    void previewLandsOnTheHitLine();
    void previewKeepsAnEditWithinTheSameFile();
    void previewIgnoresSummaryLinesAndUnfocusedMoves();
    void lineCountRowPreviewsItsOwnFile();
    void newSearchEmptiesThePreview();
};

void tst_PreviewWindow::marksFollowTheKeywordFields()
{
    writeFile(root + "/a.txt", "foo and bar\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    const QTextBlock hit = w->results()->document()->findBlockByNumber(1);
    QCOMPARE(hit.text(), QString("      1:    1:foo and bar"));
    QCOMPARE(marksOf(hit), QString("foo=1"));

    // The second word is marked only while its condition is switched on.
    child<QPushButton>(*w, "btnKeyword2")->click();
    child<QGroupBox>(*w, "groupBox")->setChecked(true);
    child<QComboBox>(*w, "le_keyword2")->setEditText("bar");
    w->refreshFindMarks();
    QCOMPARE(marksOf(hit), QString("foo=1 bar=2"));
    child<QGroupBox>(*w, "groupBox")->setChecked(false);
    w->refreshFindMarks();
    QCOMPARE(marksOf(hit), QString("foo=1"));
    child<QComboBox>(*w, "le_keyword1")->setEditText(QString());
    w->refreshFindMarks();
    QCOMPARE(marksOf(hit), QString());

    // The preview is marked from the same fields at each preview step.
    child<QComboBox>(*w, "le_keyword1")->setEditText("and");
    clickResultLine(*w, "      1:");
    QCOMPARE(marksOf(w->preview()->document()->firstBlock()), QString("and=1"));
}

void tst_PreviewWindow::marksCoverEveryHitTheSearchFinds_data()
{
    QTest::addColumn<QString>("keyword1");
    QTest::addColumn<QString>("keyword2"); // empty: no second condition
    QTest::addColumn<bool>("regexp");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("marks");
    QTest::newRow("alternation in regular-expression mode")
        << "mem(cpy|set)\\("
        << "" << true << false << "memcpy(a); memset(b); memmove(c);"
        << "memcpy(=1 memset(=1";
    QTest::newRow("a bar in plain mode is a bar") << "a|b"
                                                  << "" << false << false << "x a|b ab"
                                                  << "a|b=1";
    QTest::newRow("whole word in regular-expression mode") << "fo+"
                                                           << "" << true << true << "foo food fo"
                                                           << "foo=1 fo=1";
    QTest::newRow("keyword 2 as an expression") << "foo"
                                                << "ba(r|z)" << true << false << "foo bar baz"
                                                << "foo=1 bar=2 baz=2";
    QTest::newRow("keyword 2 inside a word with whole words on") << "foo"
                                                                 << "bar" << false << true << "foo rebar"
                                                                 << "foo=1 bar=2";
}

void tst_PreviewWindow::marksCoverEveryHitTheSearchFinds()
{
    // In regular-expression mode the marks escaped every "|", so an
    // alternation the search had matched was marked nowhere.
    QFETCH(QString, keyword1);
    QFETCH(QString, keyword2);
    QFETCH(bool, regexp);
    QFETCH(bool, wholeWord);
    QFETCH(QString, line);
    QFETCH(QString, marks);
    writeFile(root + "/a.txt", line.toUtf8() + "\n");
    auto w = makeWindow();
    ConfigStore::instance().regexp = regexp;
    ConfigStore::instance().wordFlag = wholeWord;
    if (!keyword2.isEmpty()) {
        child<QPushButton>(*w, "btnKeyword2")->click();
        child<QGroupBox>(*w, "groupBox")->setChecked(true);
        child<QComboBox>(*w, "le_keyword2")->setEditText(keyword2);
    }
    search(*w, keyword1, root, "*.txt");
    const QTextBlock hit = w->results()->document()->findBlockByNumber(1);
    QCOMPARE(hit.text().mid(14), line);
    QCOMPARE(marksOf(hit), marks);
    clickResultLine(*w, "      1:");
    QCOMPARE(marksOf(w->preview()->document()->firstBlock()), marks);
    ConfigStore::instance().wordFlag = false;
}

void tst_PreviewWindow::marksShowInCommentsAndLiterals()
{
    // The comment and literal colours were painted over the marks: a hit
    // in a documentation comment showed no keyword. The preview colours the
    // file by the shipped C++ definition.
    const QByteArray definition = readFile(qEnvironmentVariable("MORFIND_SOURCE_DIR") + "/data/list/cpp.lst");
    QVERIFY(definition.contains("singleLine=//"));
    writeFile(appFolder() + "morfind.ini", "[langlist]\ncpp=cpp\n");
    writeFile(appFolder() + "list/cpp.lst", definition);
    ConfigStore::instance().readSettings(appFolder());
    writeFile(root + "/a.cpp", "/// returns foo\nint x = \"foo\"; // foo\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.cpp");
    QStringList marks;
    for (int line : {1, 2})
        marks << marksOf(w->results()->document()->findBlockByNumber(line));
    clickResultLine(*w, "      1:");
    for (int line : {0, 1})
        marks << marksOf(w->preview()->document()->findBlockByNumber(line));
    QCOMPARE(marks, (QStringList{"foo=1", "foo=1 foo=1", "foo=1", "foo=1 foo=1"}));
}

void tst_PreviewWindow::previewLandsOnTheHitLine_data()
{
    QTest::addColumn<QByteArray>("lineBreak");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CRLF") << QByteArray("\r\n");
}

void tst_PreviewWindow::previewLandsOnTheHitLine()
{
    QFETCH(QByteArray, lineBreak);
    QByteArray bytes;
    for (int i = 1; i <= 200; ++i)
        bytes += (i == 120 || i == 7 ? QByteArray("      target here") : "line " + QByteArray::number(i))
                 + lineBreak;
    writeFile(root + "/long.txt", bytes);
    auto w = makeWindow();
    search(*w, "target", root, "*.txt");

    clickResultLine(*w, "::");
    QCOMPARE(w->previewedPath(), root + "/long.txt");
    QCOMPARE(w->statusBar()->currentMessage(), root + "/long.txt  ---- 1:1");
    QCOMPARE(w->preview()->textCursor().blockNumber(), 0);
    QCOMPARE(w->preview()->document()->blockCount(), 201);

    clickResultLine(*w, "    120:");
    QCOMPARE(w->statusBar()->currentMessage(), root + "/long.txt  ---- 120:7");
    QCOMPARE(w->preview()->textCursor().blockNumber(), 119);
    QCOMPARE(w->preview()->textCursor().positionInBlock(), 0);
    QCOMPARE(w->preview()->textCursor().block().text(), QString("      target here"));
    QCOMPARE(w->preview()->currentHitLine(), 120);
    QCOMPARE(w->preview()->currentHitColumn(), 7);
}

void tst_PreviewWindow::previewKeepsAnEditWithinTheSameFile()
{
    writeFile(root + "/a.txt", "foo one\nsecond\nfoo three\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    QTextCursor edit(w->preview()->document()->findBlockByNumber(1));
    edit.insertText("EDITED ");
    QVERIFY(w->preview()->document()->isModified());

    clickResultLine(*w, "      3:");
    QCOMPARE(w->preview()->textCursor().blockNumber(), 2);
    QCOMPARE(w->preview()->document()->findBlockByNumber(1).text(), QString("EDITED second"));
    QVERIFY(w->preview()->document()->isModified());

    // The same result line twice does nothing the second time: the preview
    // cursor, moved by the user, stays where it is.
    QTextCursor moved(w->preview()->document()->findBlockByNumber(0));
    w->preview()->setTextCursor(moved);
    QTextCursor same = w->results()->textCursor();
    same.movePosition(QTextCursor::EndOfBlock);
    w->results()->setTextCursor(same);
    QCOMPARE(w->preview()->textCursor().blockNumber(), 0);
    QVERIFY(w->asked.isEmpty());
    w->preview()->document()->setModified(false);
}

void tst_PreviewWindow::previewIgnoresSummaryLinesAndUnfocusedMoves()
{
    writeFile(root + "/a.txt", "foo\n");
    writeFile(root + "/b.log", "foo\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    QCOMPARE(w->previewedPath(), root + "/a.txt");

    clickResultLine(*w, "該当行数");
    QCOMPARE(w->statusBar()->currentMessage(), QString());
    QCOMPARE(w->previewedPath(), root + "/a.txt");

    // A cursor move while the result view has no focus previews nothing.
    child<QComboBox>(*w, "le_keyword1")->setFocus();
    QTRY_VERIFY(!w->results()->hasFocus());
    w->results()->setPlainText(QString("::%1/b.log\n      1:    1:foo").arg(root));
    QTextCursor c(w->results()->document()->findBlockByNumber(1));
    w->results()->setTextCursor(c);
    QCOMPARE(w->previewedPath(), root + "/a.txt");
}

void tst_PreviewWindow::lineCountRowPreviewsItsOwnFile()
{
    // A count row was read as a hit line: the preview showed the file of
    // the first row, or a path cut from the row's text.
    writeFile(root + "/a/x.txt", "x one\nx two\n");
    writeFile(root + "/b/z.txt", "z one\n");
    auto w = makeWindow();
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root);
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    QMetaObject::invokeMethod(w.get(), "lineCountGrep");
    waitForEnd(*w);

    QStringList rows;
    for (const QString &line : w->results()->toPlainText().split('\n'))
        if (line.startsWith("      "))
            rows << line.section(' ', -1);
    QCOMPARE(rows.size(), 2);
    const QHash<QString, QString> firstLines{{root + "/a/x.txt", "x one"}, {root + "/b/z.txt", "z one"}};
    for (int i = 1; i >= 0; --i) {
        clickResultLine(*w, "      ", i);
        QCOMPARE(w->previewedPath(), rows.at(i));
        QCOMPARE(w->preview()->document()->firstBlock().text(), firstLines.value(rows.at(i)));
        QCOMPARE(w->statusBar()->currentMessage(), rows.at(i) + "  ---- 1:1");
        QCOMPARE(w->preview()->currentHitPath(), rows.at(i));
    }
}

void tst_PreviewWindow::newSearchEmptiesThePreview()
{
    writeFile(root + "/a.txt", "foo\n");
    writeFile(root + "/b.txt", "bar\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    QCOMPARE(w->preview()->toPlainText(), QString("foo\n"));

    search(*w, "bar", root, "*.txt");
    QCOMPARE(w->preview()->toPlainText(), QString());
    QCOMPARE(w->previewedPath(), QString());
    QCOMPARE(w->preview()->currentHitPath(), QString());
    // Ctrl+S on the emptied preview writes nothing and says why.
    QTest::keyClick(w->preview(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w->statusBar()->currentMessage(), QString("プレビューしているファイルがありません"));
    QCOMPARE(readFile(root + "/a.txt"), QByteArray("foo\n"));

    // The first hit of the new search previews its file.
    clickResultLine(*w, "      1:");
    QCOMPARE(w->previewedPath(), root + "/b.txt");
    QCOMPARE(w->preview()->toPlainText(), QString("bar\n"));
}

QTEST_MAIN(tst_PreviewWindow)
#include "tst_previewwindow.moc"
