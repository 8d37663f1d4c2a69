// The matcher and the one-file scan on the test thread, without the
// engine's pool: the matcher's table fed as bytes and as decoded text, the
// match values of each hit, the record of the file read, and the outcomes of
// files that are not searched.
#include <QtTest>

#include <QTemporaryDir>

#include <sys/stat.h>

#include "engine/filematches.h"
#include "engine/onefilescan.h"
#include "engine/searchplan.h"
#include "platform/fileopen.h"
#include "tests/engine/matcherrows.h"
#include "tests/engine/searchharness.h"

namespace {

// A plan for keyword 1 (and the rest) with files without hits listed.
std::unique_ptr<SearchPlan> planFor(const QString &k1, int flg, const ScanSettings &settings,
                                    const QString &k2 = {}, const QString &k3 = {}, int plusline = 0,
                                    bool linecount = false)
{
    return std::make_unique<SearchPlan>(QStringList(), QStringLiteral("*"), k1, k2, k3, plusline, flg, true,
                                        true, linecount, settings);
}

// The hit lines of a found file, or the outcome's message.
QString renderOutcome(const ScanOutcome &outcome)
{
    switch (outcome.kind) {
    case ScanOutcome::Found: {
        QString text;
        for (const LineMatch &m : outcome.file->matches)
            text += m.resultLine() + QLatin1Char('\n');
        return text;
    }
    case ScanOutcome::LineCount:
        return QStringLiteral("lines %1").arg(outcome.lines);
    case ScanOutcome::Error:
        return outcome.text;
    case ScanOutcome::Skipped:
        return QStringLiteral("skipped ") + outcome.text;
    case ScanOutcome::Nothing:
        break;
    }
    return QStringLiteral("nothing");
}

} // namespace

class TestLineMatcher : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString root;
    ScanSettings settings;

    ScanOutcome scanText(const SearchPlan &plan, const QByteArray &bytes, const QString &name = "x.txt")
    {
        writeFile(root + name, bytes);
        OneFileScan scan(plan);
        return scan.scan(root + name);
    }

private slots:
    void initTestCase()
    {
        root = dir.path() + "/";
        settings.bigsize = 8;
    }

    // UTF-8 is matched in its bytes (only candidate lines are decoded), the
    // wide forms in decoded text; both give the table's hit lines.
    void matcherRowsAsBytesAndText_data() { addMatcherRows(); }
    void matcherRowsAsBytesAndText()
    {
        QFETCH(QString, text);
        QFETCH(QString, k1);
        QFETCH(QString, k2);
        QFETCH(QString, k3);
        QFETCH(int, plusline);
        QFETCH(int, flg);
        QFETCH(int, tab);
        QFETCH(QString, hits);
        ScanSettings st = settings;
        st.tabcolm = tab;
        const auto plan = planFor(k1, flg, st, k2, k3, plusline);
        const QList<QPair<const char *, bool>> encodings{
            {"UTF-8", false}, {"UTF-8", true}, {"UTF-16LE", true}, {"UTF-32BE", true}};
        for (const auto &e : encodings) {
            const ScanOutcome outcome = scanText(*plan, encode(text, e.first, e.second));
            QCOMPARE(outcome.kind, ScanOutcome::Found);
            QCOMPARE(renderOutcome(outcome), hits);
            delete outcome.file;
        }
    }

    // Each hit as a value: line, start and length of keyword 1 in the line,
    // the column the result line shows, and a regular expression's groups.
    void matchValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("k1");
        QTest::addColumn<int>("flg");
        QTest::addColumn<QString>("values");
        QTest::newRow("plain") << "a\nint foo = 1;\n"
                               << "foo" << 0 << "2 4+3 col 5 [] int foo = 1;\n";
        QTest::newRow("ignore case keeps the keyword's length")
            << "xFOOy\n"
            << "foo" << int(SearchFlag::IgnoreCase) << "1 1+3 col 2 [] xFOOy\n";
        QTest::newRow("a tab moves the column, not the start") << "\tfoo\n"
                                                               << "foo" << 0 << "1 1+3 col 5 [] \tfoo\n";
        QTest::newRow("wide characters take two columns") << QString::fromUtf8("日本語foo\n") << "foo" << 0
                                                          << QString::fromUtf8("1 3+3 col 7 [] 日本語foo\n");
        QTest::newRow("regexp length and groups")
            << "skip\n  key=42;\n"
            << "(\\w+)=(\\d+)" << int(SearchFlag::Regexp) << "2 2+6 col 3 [key|42]   key=42;\n";
        QTest::newRow("whole-word regexp: the word, without groups")
            << "foobar foo\n"
            << "foo" << int(SearchFlag::Regexp | SearchFlag::WholeWord) << "1 7+3 col 8 [] foobar foo\n";
        QTest::newRow("regexp of variable length")
            << "ab aaab\n"
            << "a+b" << int(SearchFlag::Regexp) << "1 0+2 col 1 [] ab aaab\n";
    }
    void matchValues()
    {
        QFETCH(QString, text);
        QFETCH(QString, k1);
        QFETCH(int, flg);
        QFETCH(QString, values);
        const auto plan = planFor(k1, flg, settings);
        const ScanOutcome outcome = scanText(*plan, text.toUtf8());
        QCOMPARE(outcome.kind, ScanOutcome::Found);
        QString shown;
        for (const LineMatch &m : outcome.file->matches) {
            QCOMPARE(m.file(), root + "x.txt");
            shown += QStringLiteral("%1 %2+%3 col %4 [%5] %6\n")
                         .arg(m.line())
                         .arg(m.start())
                         .arg(m.length())
                         .arg(m.column())
                         .arg(m.groups().join('|'))
                         .arg(m.text());
            QCOMPARE(m.resultLine(), ResultLine::hitLine(m.line(), m.column(), m.text()));
        }
        QCOMPARE(shown, values);
        delete outcome.file;
    }

    // A line longer than a window: the match's start and text are its
    // window's, its column counts from the line's start.
    void matchInALongLineIsPlacedInItsWindow()
    {
        const int before = (1 << 20) + 100;
        const auto plan = planFor("foo", 0, settings);
        const ScanOutcome outcome = scanText(*plan, QByteArray(before, 'a') + " foo\nfoo\n");
        QCOMPARE(outcome.kind, ScanOutcome::Found);
        QCOMPARE(outcome.file->matches.size(), 2);
        const LineMatch &m = outcome.file->matches.at(0);
        QCOMPARE(m.line(), 1);
        QCOMPARE(m.column(), qint64(before) + 2);
        QVERIFY(m.text().size() < before);
        QCOMPARE(m.text().mid(m.start(), m.length()), QString("foo"));
        QCOMPARE(outcome.file->matches.at(1).resultLine(), QString("      2:    1:foo"));
        delete outcome.file;
    }

    // The record of a file read: its identity and size from the open, the
    // encoding it was read in; the file line names that encoding when asked.
    void fileRecordDescribesTheFileAsRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("codeSet");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<int>("lineBreak");
        QTest::newRow("Shift-JIS, CRLF") << encode(QString::fromUtf8("日本語の文\r\nfoo\r\n"), "Shift-JIS")
                                         << int(CodeSet::ShiftJis) << false << int(LineBreak::CrLf);
        QTest::newRow("UTF-8 with a mark, LF") << encode(QString::fromUtf8("日本語 foo\n"), "UTF-8", true)
                                               << int(CodeSet::Utf8) << true << int(LineBreak::Lf);
        QTest::newRow("UTF-16LE with a mark, CR") << encode(QString::fromUtf8("x\rfoo\r"), "UTF-16LE", true)
                                                  << int(CodeSet::Utf16Le) << true << int(LineBreak::Cr);
    }
    void fileRecordDescribesTheFileAsRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, codeSet);
        QFETCH(bool, bom);
        QFETCH(int, lineBreak);
        ScanSettings st = settings;
        st.reportEncoding = true;
        const auto plan = planFor("foo", 0, st);
        const ScanOutcome outcome = scanText(*plan, bytes);
        QCOMPARE(outcome.kind, ScanOutcome::Found);
        const FileRecord &record = outcome.file->record;
        struct stat st_;
        QCOMPARE(::stat(QFile::encodeName(root + "x.txt").constData(), &st_), 0);
        QCOMPARE(record.size, qint64(bytes.size()));
        QCOMPARE(record.inode, quint64(st_.st_ino));
        QCOMPARE(record.device, quint64(st_.st_dev));
        QCOMPARE(record.modifiedNs, qint64(st_.st_mtim.tv_sec) * 1000000000 + st_.st_mtim.tv_nsec);
        QCOMPARE(record.encoding.codeSet, codeSet);
        QCOMPARE(record.encoding.bom, bom);
        QCOMPARE(record.encoding.lineBreak, lineBreak);
        QCOMPARE(outcome.file->fileLine, root + "x.txt\t" + record.encoding.text());
        QCOMPARE(outcome.file->matches.size(), 1);
        delete outcome.file;
    }

    // What a file that is not searched, or is only counted, gives.
    void outcomeOfOneFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("linecount");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("no hit, listed by name") << QByteArray("nothing\n") << false << "";
        QTest::newRow("binary")
            << QByteArray("foo\0\0\0\0bar", 11) << false << "skipped Warning Binary file:@";
        QTest::newRow("binary, counted")
            << QByteArray("foo\0\0\0\0bar", 11) << true << "skipped Warning Binary file:@";
        QTest::newRow("over the size limit")
            << QByteArray(1048577, 'a') << false << "Error File size over 1 MByte:@";
        QTest::newRow("counted") << QByteArray("a\nb\r\nc") << true << "lines 3";
        QTest::newRow("counted over the limit")
            << QByteArray(1048577, '\n') << true << "Error File size over 1 MByte:@";
    }
    void outcomeOfOneFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, linecount);
        QFETCH(QString, outcome);
        ScanSettings st = settings;
        st.bigsize = 1;
        const auto plan = planFor("foo", 0, st, {}, {}, 0, linecount);
        const ScanOutcome got = scanText(*plan, bytes);
        QCOMPARE(renderOutcome(got), QString(outcome).replace('@', root + "x.txt"));
        delete got.file;
    }

    void missingFileIsAnOpenError()
    {
        const auto plan = planFor("foo", 0, settings);
        OneFileScan scan(*plan);
        const ScanOutcome got = scan.scan(root + "missing.txt");
        QCOMPARE(renderOutcome(got), "Error Open:" + root + "missing.txt");
    }
};

QTEST_GUILESS_MAIN(TestLineMatcher)
#include "tst_linematcher.moc"
