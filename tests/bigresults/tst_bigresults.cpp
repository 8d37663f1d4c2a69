#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextBlock>
#include <QtTest>

#include "mainwindow/resultfinder.h"
#include "mainwindow/statusnotice.h"
#include "settings/configstore.h"

namespace {

const int lineCount = 1000000;

// "block:column selected text" of the view's selection.
QString selection(const QPlainTextEdit &view)
{
    const QTextCursor c = view.textCursor();
    return QString("%1:%2 %3")
        .arg(c.block().blockNumber())
        .arg(c.selectionStart() - c.block().position())
        .arg(c.selectedText());
}

} // namespace

class tst_BigResults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void firstFindInAMillionLinesFindsTheFarMatch_data();
    void firstFindInAMillionLinesFindsTheFarMatch();
    void anEditBeforeTheCopiedPartDropsTheFind();
    void linesAppendedDuringTheCopyLeaveTheFindAsItWas();

private:
    // Starts the find and checks that it gives the event loop its turns
    // before it ends.
    void startSliced(bool backward);

    QStatusBar bar;
    StatusNotice status{&bar};
    QPlainTextEdit view;
    ResultFinder finder{&status};
    QString text;
};

// A result of a million hit lines; the only "needle" is on the last line,
// written with a no-break space, which find reads as a space; the only
// "first" on the first.
void tst_BigResults::initTestCase()
{
    QStringList lines;
    lines.reserve(lineCount + 1);
    lines << "::/d/first.txt";
    for (int i = 1; i < lineCount; ++i)
        lines << QString("  %1:    1:some text of line %1").arg(i, 5);
    lines << QString("  %1:    3:the\u00A0needle").arg(lineCount, 5);
    text = lines.join('\n');
    ConfigStore &store = ConfigStore::instance();
    store.find_case = false;
    store.find_word = false;
    store.find_regexp = false;
    finder.setView(&view);
}

void tst_BigResults::init()
{
    if (view.toPlainText().size() != text.size())
        view.setPlainText(text);
}

void tst_BigResults::startSliced(bool backward)
{
    QSignalSpy finished(&finder, &ResultFinder::finished);
    finder.find(backward);
    QCOMPARE(finished.count(), 0);
}

void tst_BigResults::firstFindInAMillionLinesFindsTheFarMatch_data()
{
    QTest::addColumn<bool>("regexp");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<QString>("expected");
    const QString last = QString("%1:").arg(lineCount);
    QTest::newRow("plain, forwards") << false << false << "the needle" << last + "16 the\u00A0needle";
    QTest::newRow("expression, forwards") << true << false << "t.e\\sneedle" << last + "16 the\u00A0needle";
    QTest::newRow("plain, backwards") << false << true << "first"
                                      << "0:5 first";
    QTest::newRow("expression, backwards") << true << true << "f[i]rst"
                                           << "0:5 first";
}

void tst_BigResults::firstFindInAMillionLinesFindsTheFarMatch()
{
    QFETCH(bool, regexp);
    QFETCH(bool, backward);
    QFETCH(QString, findText);
    QFETCH(QString, expected);
    ConfigStore::instance().find_regexp = regexp;
    // A new document each time, so that every find is a first one.
    view.setPlainText(text);
    QTextCursor start(view.document());
    start.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    view.setTextCursor(start);
    finder.setFindText(findText);
    QSignalSpy finished(&finder, &ResultFinder::finished);
    startSliced(backward);
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(selection(view), expected);
    ConfigStore::instance().find_regexp = false;
}

// The user edits the first line while the copy is being made: the find
// reads a text that is no longer there and ends without a word; the next
// find copies the view again and finds the edited text.
void tst_BigResults::anEditBeforeTheCopiedPartDropsTheFind()
{
    view.setPlainText(text);
    view.moveCursor(QTextCursor::Start);
    finder.setFindText("needle");
    QSignalSpy finished(&finder, &ResultFinder::finished);
    startSliced(false);
    QTextCursor edit(view.document());
    edit.insertText("needle ");
    QTest::qWait(1000);
    QCOMPARE(finished.count(), 0);
    view.moveCursor(QTextCursor::Start);
    finder.find(false);
    QVERIFY(finished.count() == 1 || finished.wait(30000));
    QCOMPARE(selection(view), QString("0:0 needle"));
}

// A search appending its hits while the copy is made: the find goes on
// through the text it began with and finds the match in it.
void tst_BigResults::linesAppendedDuringTheCopyLeaveTheFindAsItWas()
{
    view.setPlainText(text);
    view.moveCursor(QTextCursor::Start);
    finder.setFindText("needle");
    QSignalSpy finished(&finder, &ResultFinder::finished);
    startSliced(false);
    QTextCursor end(view.document());
    end.movePosition(QTextCursor::End);
    end.insertText("\n  more:    1:another needle");
    QVERIFY(finished.wait(30000));
    QCOMPARE(selection(view), QString("%1:20 needle").arg(lineCount));
}

QTEST_MAIN(tst_BigResults)
#include "tst_bigresults.moc"
