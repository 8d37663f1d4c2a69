#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "mainwindow/mainwindow.h"
#include "mainwindow/prompter.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "tests/textfixtures.h"
#include "tests/windowtest.h"
#include "views/grepeditor.h"

namespace {

const QString reopenMenu = QStringLiteral("文字コードを指定して開き直す");

// Opens view's context menu with a real event and returns the entries of its
// encoding submenu, one "label|checked" a line ("(none)" without the
// submenu, "(disabled)" first when it cannot be used). When choice is not
// empty, the submenu is opened with the Right key and choice taken with
// Up/Down and Return, as a user would.
QString useEncodingMenu(GrepEditor *view, const QString &choice = QString())
{
    QStringList seen;
    QMenu *submenu = nullptr;
    bool done = false;
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&]() {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || done)
            return;
        if (!submenu) {
            QAction *entry = nullptr;
            for (QAction *action : menu->actions()) {
                if (action->text() == reopenMenu)
                    entry = action;
            }
            if (!entry) {
                seen << "(none)";
            } else {
                if (!entry->isEnabled())
                    seen << "(disabled)";
                for (QAction *action : entry->menu()->actions())
                    seen << action->text() + (action->isChecked() ? "|checked" : "|");
            }
            if (!entry || choice.isEmpty() || !entry->isEnabled()) {
                menu->close();
                done = true;
                return;
            }
            submenu = entry->menu();
            menu->setActiveAction(entry);
            QTest::keyClick(menu, Qt::Key_Right);
            return;
        }
        if (menu != submenu)
            return;
        // Down from the top to the choice, then Return.
        const QList<QAction *> actions = submenu->actions();
        int index = -1;
        for (int i = 0; i < actions.size(); ++i) {
            if (actions.at(i)->text() == choice)
                index = i;
        }
        if (index < 0) {
            seen << "(no entry " + choice + ")";
            submenu->close();
            done = true;
            return;
        }
        while (submenu->activeAction() != actions.at(index)) {
            QTest::keyClick(submenu, Qt::Key_Down);
            if (submenu->activeAction() == actions.first() && index != 0)
                break; // went round without finding it
        }
        done = true;
        QTest::keyClick(submenu, Qt::Key_Return);
    });
    timer->start();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            view->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view->viewport(), &event);
    timer->stop();
    delete timer;
    return seen.join('\n');
}

} // namespace

class tst_EncodingWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fieldNamesTheFilesEncoding_data();
    void fieldNamesTheFilesEncoding();
    void menuOffersTheEncodings();
    void chosenEncodingReloadsAndHolds();
    void chosenEncodingSaveRoundTrips_data();
    void chosenEncodingSaveRoundTrips();
    void chosenEncodingThatLosesDataIsRefused_data();
    void chosenEncodingThatLosesDataIsRefused();
    void reopeningAnEditedPreviewAsksFirst_data();
    void reopeningAnEditedPreviewAsksFirst();

private:
    std::unique_ptr<TestWindow> makeWindow();
    // Fills the inputs, presses Return in the first keyword field and waits for the end.
    void search(MainWindow &w, const QString &keyword);
    static QString field(MainWindow &w);

    std::unique_ptr<QTemporaryDir> appDir;
    QString root; // fixture folder inside the application folder
};

void tst_EncodingWindow::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
    root = appDir->path() + "/tree";
    QDir().mkpath(root);
}

void tst_EncodingWindow::cleanup()
{
    appDir.reset();
}

std::unique_ptr<TestWindow> tst_EncodingWindow::makeWindow()
{
    auto w = std::make_unique<TestWindow>();
    showAndActivate(*w);
    return w;
}

void tst_EncodingWindow::search(MainWindow &w, const QString &keyword)
{
    ::search(w, keyword, root, "*.txt");
}

QString tst_EncodingWindow::field(MainWindow &w)
{
    auto *label = w.statusBar()->findChild<QLabel *>("previewEncoding");
    if (!label)
        return "(no field)";
    return label->isVisibleTo(w.statusBar()) ? label->text() : "(hidden)";
}

void tst_EncodingWindow::fieldNamesTheFilesEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    for (const EncodingForm &e : encodingForms()) {
        for (const LineBreakForm &b : lineBreakForms()) {
            const QByteArray body = encodedBy(e.codec, longJapaneseText(QLatin1String(b.text)));
            QTest::addRow("%s %s", e.label, b.name)
                << body << QString("%1 · %2").arg(QLatin1String(e.label), QLatin1String(b.name));
            if (!e.mark.isEmpty())
                QTest::addRow("%s BOM %s", e.label, b.name)
                    << e.mark + body
                    << QString("%1 BOM · %2").arg(QLatin1String(e.label), QLatin1String(b.name));
        }
    }
    // Read in their own encodings although their first 5 KB are ASCII.
    for (const auto &late : {std::make_pair("EUC-JP", "\n"), std::make_pair("ISO 2022-JP", "\r\n"),
                             std::make_pair("UTF-8", "\r\n")}) {
        QByteArray ascii;
        for (int i = 0; i < 100; ++i)
            ascii += QByteArray("plain ASCII header line 0123456789 0123456789 0123456789") + late.second;
        const QString lineBreak = QLatin1String(late.second[1] ? "CRLF" : "LF");
        const QString label = QString(late.first).replace(' ', '-');
        QTest::addRow("%s %s after an ASCII start", late.first, qPrintable(lineBreak))
            << ascii + encodedBy(late.first, longJapaneseText(QLatin1String(late.second)))
            << label + " · " + lineBreak;
    }
    QTest::newRow("mixed breaks") << QByteArray("abc\r\nb\nc\rd\n") << QString("Shift-JIS · 混在");
    QTest::newRow("lossy decode")
        << QByteArray("abc\n\xe6\x97\xa5 \xff\n\n") << QString("UTF-8 · LF · 破損あり");
}

void tst_EncodingWindow::fieldNamesTheFilesEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const QString path = root + "/a.txt";
    writeFile(path, bytes);
    auto w = makeWindow();
    QCOMPARE(field(*w), QString());
    search(*w, "abc");

    clickResultLine(*w, "::");
    QCOMPARE(w->previewedPath(), path);
    QCOMPARE(field(*w), expected);
    // The message beside it is the one the preview always wrote.
    QCOMPARE(w->statusBar()->currentMessage(), path + "  ---- 1:1");
    QVERIFY(w->asked.isEmpty());
}

void tst_EncodingWindow::menuOffersTheEncodings()
{
    writeFile(root + "/a.txt", QByteArray("\xef\xbb\xbf") + "abc\n");
    auto w = makeWindow();
    // Nothing previewed yet: the entry is there but cannot be used.
    QCOMPARE(useEncodingMenu(w->preview()).section('\n', 0, 1), QString("(disabled)\nShift-JIS|"));

    search(*w, "abc");
    clickResultLine(*w, "::");
    QCOMPARE(useEncodingMenu(w->preview()), QString("Shift-JIS|\n"
                                                    "EUC-JP|\n"
                                                    "ISO-2022-JP|\n"
                                                    "UTF-8|\n"
                                                    "UTF-8 BOM|checked\n"
                                                    "UTF-16LE|\n"
                                                    "UTF-16BE|\n"
                                                    "UTF-32LE|\n"
                                                    "UTF-32BE|"));
    // The result view's menu is its own.
    QCOMPARE(useEncodingMenu(w->results()), QString("(none)"));

    // The views rebuilt after an options change offer it as well, and the
    // field is empty with the new, empty preview.
    w->rebuildViews();
    QCOMPARE(field(*w), QString());
    QCOMPARE(useEncodingMenu(w->preview()).section('\n', 4, 4), QString("UTF-8 BOM|checked"));
}

void tst_EncodingWindow::chosenEncodingReloadsAndHolds()
{
    // Too short for the EUC-JP rule: detection takes it for Shift-JIS, in
    // which it does not decode.
    const QByteArray euc = QByteArray("abc ") + QByteArray::fromHex("c6fccbdcb8ec") + "\r\nabc 2\r\n";
    const QString path = root + "/a.txt";
    writeFile(path, euc);
    writeFile(root + "/b.txt", "abc def\n");
    auto w = makeWindow();
    search(*w, "abc");
    clickResultLine(*w, "::" + path);
    // Down to its second hit line.
    QTextCursor down = w->results()->textCursor();
    down.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, 2);
    w->results()->setTextCursor(down);
    QVERIFY(down.block().text().startsWith("      2:"));
    QCOMPARE(field(*w), QString("Shift-JIS · CRLF · 破損あり"));
    QVERIFY(w->preview()->document()->firstBlock().text() != QString("abc 日本語"));
    w->findChild<QComboBox *>("le_keyword1")->setEditText("日本語");
    w->refreshFindMarks();
    QCOMPARE(marksOf(w->preview()->document()->firstBlock()), QString());

    QCOMPARE(useEncodingMenu(w->preview(), "EUC-JP").section('\n', 0, 0), QString("Shift-JIS|checked"));
    QCOMPARE(w->preview()->toPlainText(), QString("abc 日本語\nabc 2\n"));
    QCOMPARE(field(*w), QString("EUC-JP (指定) · CRLF"));
    // The cursor stays on the line that was shown; the marks follow the new text.
    QCOMPARE(w->preview()->textCursor().blockNumber(), 1);
    QCOMPARE(marksOf(w->preview()->document()->firstBlock()), QString("日本語=1"));
    QCOMPARE(w->statusBar()->currentMessage(), path + "  ---- 2:1");
    QCOMPARE(useEncodingMenu(w->preview()).section('\n', 1, 1), QString("EUC-JP|checked"));

    // Another file is read as detected; coming back, and after a new
    // search, the chosen encoding holds.
    clickResultLine(*w, "::" + root + "/b.txt");
    QCOMPARE(w->previewedPath(), root + "/b.txt");
    QCOMPARE(field(*w), QString("UTF-8 · LF"));
    clickResultLine(*w, "::" + path);
    QCOMPARE(field(*w), QString("EUC-JP (指定) · CRLF"));
    QCOMPARE(w->preview()->document()->firstBlock().text(), QString("abc 日本語"));
    search(*w, "abc");
    clickResultLine(*w, "::" + path);
    QCOMPARE(field(*w), QString("EUC-JP (指定) · CRLF"));
    QCOMPARE(w->preview()->document()->firstBlock().text(), QString("abc 日本語"));

    // A new window detects again.
    w.reset();
    w = makeWindow();
    search(*w, "abc");
    clickResultLine(*w, "::" + path);
    QCOMPARE(field(*w), QString("Shift-JIS · CRLF · 破損あり"));
    QVERIFY(w->asked.isEmpty());
}

void tst_EncodingWindow::chosenEncodingSaveRoundTrips_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("fieldBefore");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<QByteArray>("saved"); // after "追加" was typed at the start

    const QByteArray nihongoEuc = QByteArray::fromHex("c6fccbdcb8ec");
    const QByteArray tsuikaEuc = QByteArray::fromHex("c4c9b2c3");
    QTest::newRow("EUC-JP taken for Shift-JIS")
        << QByteArray("abc ") + nihongoEuc + "\r\nabc\r\n"
        << QString("EUC-JP") << QString("Shift-JIS · CRLF · 破損あり") << QString("EUC-JP (指定) · CRLF")
        << tsuikaEuc + "abc " + nihongoEuc + "\r\nabc\r\n";
    const QByteArray nihongoUtf8 = QString("日本語").toUtf8();
    const QByteArray tsuikaUtf8 = QString("追加").toUtf8();
    QTest::newRow("UTF-8 given its mark")
        << QByteArray("abc ") + nihongoUtf8 + "\nabc\n"
        << QString("UTF-8 BOM") << QString("UTF-8 · LF") << QString("UTF-8 BOM (指定) · LF")
        << QByteArray("\xef\xbb\xbf") + tsuikaUtf8 + "abc " + nihongoUtf8 + "\nabc\n";
    const QByteArray abcLe = QByteArray::fromHex("610062006300");
    QTest::newRow("UTF-16LE with its mark kept")
        << QByteArray::fromHex("fffe") + abcLe + QByteArray::fromHex("0d000a00") << QString("UTF-16LE")
        << QString("UTF-16LE BOM · CRLF") << QString("UTF-16LE BOM (指定) · CRLF")
        << QByteArray::fromHex("fffe") + QByteArray::fromHex("fd8fa052") + abcLe
               + QByteArray::fromHex("0d000a00");
}

void tst_EncodingWindow::chosenEncodingSaveRoundTrips()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, choice);
    QFETCH(QString, fieldBefore);
    QFETCH(QString, fieldAfter);
    QFETCH(QByteArray, saved);
    const QString path = root + "/a.txt";
    writeFile(path, original);
    auto w = makeWindow();
    search(*w, "abc");
    clickResultLine(*w, "::");
    QCOMPARE(field(*w), fieldBefore);
    useEncodingMenu(w->preview(), choice);
    QCOMPARE(field(*w), fieldAfter);

    QTextCursor(w->preview()->document()).insertText("追加");
    QVERIFY(w->savePreview());
    QCOMPARE(readFile(path), saved);
    QCOMPARE(readFile(path + ".bak"), original);
    QCOMPARE(w->statusBar()->currentMessage(), QString("セーブしました"));
    QCOMPARE(field(*w), fieldAfter);
    QVERIFY(w->asked.isEmpty());

    // Read again in the chosen encoding, the saved file shows what was saved.
    search(*w, "abc");
    clickResultLine(*w, "::");
    QCOMPARE(w->preview()->document()->firstBlock().text().left(2), QString("追加"));
    QCOMPARE(field(*w), fieldAfter);
}

void tst_EncodingWindow::chosenEncodingThatLosesDataIsRefused_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<QString>("reason"); // part of the box's text

    const QString lossy = "として読み込んだときに文字に変換できないバイト列がありました。";
    QTest::newRow("UTF-8 read as ISO-2022-JP")
        << QByteArray("abc \xe6\x97\xa5\n") << QString("ISO-2022-JP") << QString("x")
        << QString("ISO-2022-JP (指定) · LF · 破損あり") << "は ISO 2022-JP " + lossy;
    QTest::newRow("Shift-JIS read as UTF-8")
        << QByteArray("abc \x93\xfa\x96\x7b\r\n") << QString("UTF-8") << QString("x")
        << QString("UTF-8 (指定) · CRLF · 破損あり") << "は UTF-8 " + lossy;
    QTest::newRow("odd length read as UTF-16BE")
        << QByteArray("abc\n") + "x" << QString("UTF-16BE") << QString("x")
        << QString("UTF-16BE (指定) · CRLF · 破損あり") << "は UTF-16BE " + lossy;
    QTest::newRow("emoji typed after choosing EUC-JP")
        << QByteArray("abc \xc6\xfc\r\n") << QString("EUC-JP") << QString("😀")
        << QString("EUC-JP (指定) · CRLF") << QString("（U+1F600）は EUC-JP で表せません。");
}

void tst_EncodingWindow::chosenEncodingThatLosesDataIsRefused()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, choice);
    QFETCH(QString, typed);
    QFETCH(QString, fieldAfter);
    QFETCH(QString, reason);
    const QString path = root + "/a.txt";
    writeFile(path, original);
    auto w = makeWindow();
    search(*w, "abc");
    clickResultLine(*w, "::");
    useEncodingMenu(w->preview(), choice);
    QCOMPARE(field(*w), fieldAfter);

    QTextCursor(w->preview()->document()).insertText(typed);
    QVERIFY(!w->savePreview());
    QCOMPARE(w->asked.size(), 1);
    QCOMPARE(w->icons.value(0), QMessageBox::Warning);
    QVERIFY2(w->asked.value(0).startsWith(path + "\n"), qPrintable(w->asked.value(0)));
    QVERIFY2(w->asked.value(0).contains(reason), qPrintable(w->asked.value(0)));
    QCOMPARE(readFile(path), original);
    QVERIFY(!QFile::exists(path + ".bak"));
    QVERIFY(w->preview()->document()->isModified());
    w->preview()->document()->setModified(false);
}

void tst_EncodingWindow::reopeningAnEditedPreviewAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("firstLine"); // of the preview afterwards
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<QByteArray>("fileAfter");

    QTest::newRow("Cancel keeps the edit") << int(QMessageBox::Cancel) << QString("Xabc 1")
                                           << QString("UTF-8 · LF · 編集中") << QByteArray("abc 1\nabc 2\n");
    QTest::newRow("No drops it") << int(QMessageBox::No) << QString("abc 1")
                                 << QString("Shift-JIS (指定) · LF") << QByteArray("abc 1\nabc 2\n");
    QTest::newRow("Yes saves it first") << int(QMessageBox::Yes) << QString("Xabc 1")
                                        << QString("Shift-JIS (指定) · LF") << QByteArray("Xabc 1\nabc 2\n");
}

void tst_EncodingWindow::reopeningAnEditedPreviewAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QString, firstLine);
    QFETCH(QString, fieldAfter);
    QFETCH(QByteArray, fileAfter);
    const QString path = root + "/a.txt";
    writeFile(path, "abc 1\nabc 2\n");
    auto w = makeWindow();
    search(*w, "abc");
    clickResultLine(*w, "::");
    QTextCursor(w->preview()->document()).insertText("X");

    w->answers << QMessageBox::StandardButton(answer);
    useEncodingMenu(w->preview(), "Shift-JIS");
    QCOMPARE(w->asked, QStringList{path + " \nは修正されています。保存しますか？"});
    QCOMPARE(w->preview()->document()->firstBlock().text(), firstLine);
    QCOMPARE(field(*w), fieldAfter);
    QCOMPARE(readFile(path), fileAfter);
    QCOMPARE(w->preview()->document()->isModified(), answer == QMessageBox::Cancel);
    w->preview()->document()->setModified(false);
}

QTEST_MAIN(tst_EncodingWindow)
#include "tst_encodingwindow.moc"
