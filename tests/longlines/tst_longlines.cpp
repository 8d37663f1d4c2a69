#include <QtTest>

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextCodec>

#include <functional>

#include "engine/fileprobe.h"
#include "engine/linematcher.h"
#include "engine/longlinematch.h"
#include "searchharness.h"
#include "tests/linereference.h"

namespace {

// A window's length in the line: bytes in the forms cut in the bytes,
// characters in the decoded ones; the lines below are ASCII wherever that
// makes a difference.
constexpr int S = scanWindow;

QString fill(int n, char c = 'a')
{
    return QString(n, QLatin1Char(c));
}

struct Encoding
{
    const char *name;
    QByteArray mark;  // the byte-order mark the file begins with
    QString cutChars; // characters whose bytes a window's edge may cut
};

const QVector<Encoding> &encodings()
{
    static const QVector<Encoding> list{
        {"UTF-8", QByteArray(), QString::fromUtf8("あ😀")},
        {"Shift_JIS", QByteArray(), QString::fromUtf8("ソあ")},
        {"EUC-JP", QByteArray(), QString::fromUtf8("あ")},
        {"ISO-2022-JP", QByteArray(), QString::fromUtf8("あ")},
        {"UTF-16LE", QByteArray("\xff\xfe", 2), QString::fromUtf8("😀")},
        {"UTF-16BE", QByteArray("\xfe\xff", 2), QString::fromUtf8("😀")},
        {"UTF-32LE", QByteArray("\xff\xfe\0\0", 4), QString::fromUtf8("😀")},
    };
    return list;
}

// The result line's column of position pos: two for each character above
// U+007F, a tab to the next multiple of four.
int columnOf(const QString &line, int pos)
{
    int column = 0;
    for (int k = 0; k < pos; ++k)
        column = line.at(k) == QLatin1Char('\t') ? column + 4 - column % 4
                                                 : column + (line.at(k).unicode() > 0x7F ? 2 : 1);
    return column + 1;
}

// The same search, each line taken whole: the hits as "line:column".
QString searchedWhole(const QString &text, const Search &s)
{
    const Qt::CaseSensitivity cs = (s.flg & SearchFlag::IgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool re = s.flg & SearchFlag::Regexp, word = s.flg & SearchFlag::WholeWord;
    LineReference r1(s.keyword1, re, word, cs), r2(s.keyword2, re, false, cs), r3(s.keyword3, re, false, cs);
    const auto holds
        = [&](LineReference &rx, const QString &, const QString &line) { return rx.indexIn(line) >= 0; };
    QString out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const int pos = r1.indexIn(line);
        if (pos < 0 || (!s.keyword2.isEmpty() && !holds(r2, s.keyword2, line))
            || (!s.keyword3.isEmpty() && holds(r3, s.keyword3, line)))
            continue;
        out += QString("%1:%2\n").arg(i + 1).arg(columnOf(line, pos));
    }
    return out;
}

// The engine's hits as "line:column".
QString hitsOf(const Outcome &out)
{
    QString text;
    const QRegExp hit("^\\s*(\\d+):\\s*(\\d+):");
    for (const QString &line : out.results)
        if (hit.indexIn(line) == 0)
            text += hit.cap(1) + ":" + hit.cap(2) + "\n";
    return text;
}

// The line before the long one, in the file's own encoding, so that the
// detector reads the file as written.
QString firstLine()
{
    return QString::fromUtf8("日本語の行です。\n");
}

QByteArray encoded(const Encoding &e, const QString &text)
{
    QTextCodec *codec = QTextCodec::codecForName(e.name);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return e.mark + codec->fromUnicode(text.constData(), text.size(), &state);
}

} // namespace

// Lines longer than a window, searched in windows: each search finds what
// it finds in the same lines taken whole, in every encoding.
class TestLongLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("morfind.engine.debug=false")); }

    void windowsJudgeAsTheWholeLine_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("keyword1");
        QTest::addColumn<QString>("keyword2");
        QTest::addColumn<QString>("keyword3");
        QTest::addColumn<int>("flags");
        struct Case
        {
            const char *name;
            QString line, k1, k2, k3;
            int flags;
        };
        const int E = SearchFlag::Regexp, W = SearchFlag::WholeWord;
        // Window k + 1 is the last overlap characters of window k and the
        // next window's length of the line; the line's last part holds the
        // rest of it, up to two windows' length. Every line is long enough
        // to be read in windows; the ones with a third window, longer.
        const int O = LineMatcher::overlap;
        const auto pad = [](const QString &text) { return text + fill(2 * S + S / 2 - text.size()); };
        const auto padLong = [](const QString &text) { return text + fill(3 * S + S / 2 - text.size()); };
        const QVector<Case> cases{
            {"caret at the second window's start", pad(fill(S - O) + "ZQXW"), "^ZQXW", "", "", E},
            {"caret at the third window's start", padLong(fill(2 * S - O) + "ZQXW"), "^ZQXW", "", "", E},
            {"caret at the line's start", pad("ZQXW"), "^ZQXW", "", "", E},
            {"dollar at the first window's end", pad(fill(S - 4) + "ZQXW"), "ZQXW$", "", "", E},
            {"dollar at the second window's end", padLong(fill(2 * S - 4) + "ZQXW"), "ZQXW$", "", "", E},
            {"dollar at the line's end", fill(2 * S + S / 2) + "ZQXW", "ZQXW$", "", "", E},
            {"boundary after a letter at a window's start", pad(fill(S - O) + "ZQXW "), "\\bZQXW", "", "", E},
            {"boundary after a space at a window's start", pad(fill(S - O - 1) + " ZQXW "), "\\bZQXW", "", "",
             E},
            {"boundary before a letter at a window's end", pad(fill(S - 4) + "ZQXW"), "ZQXW\\b", "", "", E},
            {"boundary before a space at a window's end", pad(fill(S - 4) + "ZQXW "), "ZQXW\\b", "", "", E},
            {"whole word regexp at a window's start", pad(fill(S - O) + "ZQXW "), "YYYY|ZQXW", "", "", E | W},
            {"whole word regexp after a space", pad(fill(S - O - 1) + " ZQXW "), "YYYY|ZQXW", "", "", E | W},
            {"whole word regexp at a window's end", pad(fill(S - 5) + " ZQXW"), "YYYY|ZQXW", "", "", E | W},
            {"whole word at a window's start", pad(fill(S - O) + "ZQXW "), "ZQXW", "", "", W},
            {"whole word after a space at a window's start", pad(fill(S - O - 1) + " ZQXW "), "ZQXW", "", "",
             W},
            {"whole word at a window's end", pad(fill(S - 5) + " ZQXW"), "ZQXW", "", "", W},
            {"whole word before a space at a window's end", pad(fill(S - 5) + " ZQXW "), "ZQXW", "", "", W},
            {"japanese word cut by a window's end", pad(fill(S - 4) + " テストケース "), "テスト", "", "", W},
            {"japanese word at a window's end", pad(fill(S - 4) + " テストです "), "テスト", "", "", W},
            {"japanese regexp word cut by a window's end", pad(fill(S - 4) + " テストケース "), "テス.", "",
             "", E | W},
            {"japanese regexp word at a window's start", pad(fill(S - O - 1) + "はテストです "), "テス.", "",
             "", E | W},
            {"keyword 2 two windows before keyword 1", pad("K2K2 " + fill(2 * S) + " ZQXW "), "ZQXW", "K2K2",
             "", 0},
            {"keyword 2 two windows after keyword 1", pad("ZQXW " + fill(2 * S) + " K2K2 "), "ZQXW", "K2K2",
             "", 0},
            {"keyword 2 nowhere in the line", pad("ZQXW "), "ZQXW", "K2K2", "", 0},
            {"keyword 2 anchored at a window's start", pad("ZQXW " + fill(S - O - 5) + "K2K2"), "ZQXW",
             "^K2K2", "", E},
            {"keyword 3 two windows before keyword 1", pad("EXCL " + fill(2 * S) + " ZQXW "), "ZQXW", "",
             "EXCL", 0},
            {"keyword 3 at the line's end", pad("ZQXW "), "ZQXW", "", "a$", E},
            {"keyword 3 at each window's end", pad("ZQXW ").left(2 * S + S / 2 - 1) + " ", "ZQXW", "", "a$",
             E},
            {"keyword 3 anchored at a window's start", pad("ZQXW " + fill(S - O - 5) + "EXCL"), "ZQXW", "",
             "^EXCL", E},
        };
        for (int e = 0; e < encodings().size(); ++e) {
            for (const Case &c : cases)
                QTest::addRow("%s, %s", encodings().at(e).name, c.name)
                    << e << c.line << c.k1 << c.k2 << c.k3 << c.flags;
            // A character whose first bytes end a window, at each edge.
            const QString &chars = encodings().at(e).cutChars;
            for (int k = 0; k < chars.size(); ++k) {
                const QString c = chars.at(k).isHighSurrogate() ? chars.mid(k++, 2) : QString(chars.at(k));
                for (int back = 1; back <= c.toUtf8().size() - 1; ++back) {
                    for (int edge = 1; edge <= 2; ++edge) {
                        const QString line = padLong(fill(edge * S - back) + c);
                        QTest::addRow("%s, %s at window edge %d, %d bytes before it", encodings().at(e).name,
                                      c.toUtf8().constData(), edge, back)
                            << e << line << c << ""
                            << "" << 0;
                    }
                }
                QTest::addRow("%s, no replacement character for %s", encodings().at(e).name,
                              c.toUtf8().constData())
                    << e << pad(fill(S - 1) + c) << QString(QChar::ReplacementCharacter) << ""
                    << "" << 0;
            }
        }
        // An escape sequence cut by the file's first read, which ends a
        // window's length of bytes into the file.
        int iso = 0;
        while (qstrcmp(encodings().at(iso).name, "ISO-2022-JP") != 0)
            ++iso;
        const int headBytes = encoded(encodings().at(iso), firstLine()).size();
        for (int before = 1; before <= 2; ++before)
            QTest::addRow("ISO-2022-JP, escape cut after %d bytes", before)
                << iso << pad(fill(S - headBytes - before) + QString::fromUtf8("あ"))
                << QString::fromUtf8("あ") << ""
                << "" << 0;
    }
    void windowsJudgeAsTheWholeLine()
    {
        QFETCH(int, encoding);
        QFETCH(QString, line);
        QFETCH(QString, keyword1);
        QFETCH(QString, keyword2);
        QFETCH(QString, keyword3);
        QFETCH(int, flags);
        const Encoding &e = encodings().at(encoding);
        // A line after the long one: a hit of every search.
        const QString text = firstLine() + line + "\nZQXW K2K2 a\n";
        QTemporaryDir dir;
        writeFile(dir.path() + "/f.txt", encoded(e, text));
        Search s;
        s.paths = QStringList{dir.path() + "/"};
        s.keyword1 = keyword1;
        s.keyword2 = keyword2;
        s.keyword3 = keyword3;
        s.flg = flags;
        ScanSettings settings;
        settings.bigsize = 64;
        const Outcome out = runEngine(s, settings);
        QVERIFY(out.ended && !out.aborted);
        QCOMPARE(out.errors, QStringList());
        QCOMPARE(hitsOf(out), searchedWhole(text, s));
    }

    // The issue's own file: plain ASCII up to a character whose first byte
    // is the first window's last, so the encoding is decided on it.
    void characterAtTheFirstWindowsEndDecidesTheEncoding()
    {
        QTemporaryDir dir;
        writeFile(dir.path() + "/f.txt", fill(S - 1).toUtf8() + "あ" + fill(100).toUtf8() + "\n");
        Search s;
        s.paths = QStringList{dir.path() + "/"};
        s.keyword1 = QString::fromUtf8("あ");
        ScanSettings settings;
        settings.bigsize = 64;
        settings.reportEncoding = true;
        const Outcome out = runEngine(s, settings);
        QVERIFY(out.ended && !out.aborted);
        QCOMPARE(out.results.size(), 2);
        QVERIFY2(out.results.at(0).endsWith("\tUTF-8 · LF"), qPrintable(out.results.at(0)));
        QCOMPARE(hitsOf(out), QString("1:%1\n").arg(S));
    }

    void midPatternsHoldNothingAtTheEnd_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("mid");
        QTest::newRow("dollar") << "a$|b"
                                << "a(?=[^\\s\\S])|b";
        QTest::newRow("escaped dollar") << "a\\$"
                                        << "a\\$";
        QTest::newRow("dollar in a class") << "[$]x"
                                           << "[$]x";
        QTest::newRow("bracket first in a class") << "[]$]$"
                                                  << "[]$](?=[^\\s\\S])";
        QTest::newRow("boundaries") << "\\bfoo\\B"
                                    << "\\b(?=[\\s\\S])foo\\B(?=[\\s\\S])";
        QTest::newRow("boundary in a class") << "[\\b]"
                                             << "[\\b]";
        QTest::newRow("end of subject") << "a\\z|b\\Z"
                                        << "a(?=[^\\s\\S])|b(?=[^\\s\\S])";
        QTest::newRow("dollar in a posix class") << "[[:alpha:]$]x$"
                                                 << "[[:alpha:]$]x(?=[^\\s\\S])";
        QTest::newRow("quoted dollar") << "\\Qa$\\E$"
                                       << "\\Qa$\\E(?=[^\\s\\S])";
    }
    void midPatternsHoldNothingAtTheEnd()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, mid);
        QCOMPARE(LongLineMatch::midPattern(pattern), mid);
    }
};

QTEST_GUILESS_MAIN(TestLongLines)

#include "tst_longlines.moc"
