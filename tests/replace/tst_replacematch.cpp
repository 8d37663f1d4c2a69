#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "engine/filematches.h"
#include "engine/migemoquery.h"
#include "engine/replaceplan.h"
#include "engine/searchsession.h"
#include "engine/searchtypes.h"
#include "tests/textfixtures.h"
#include "textfile/replacer.h"

namespace {

using Marks = QVector<QPair<int, int>>;

} // namespace

Q_DECLARE_METATYPE(Marks)

// The replace changes what the search found: each hit line a real search
// reports is replaced by the same expression engine, folds and word ends,
// on the line's original characters.
class tst_ReplaceMatch : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void replacesWhatTheSearchFound_data();
    void replacesWhatTheSearchFound();
    void replacesTheWordsRomajiFound();
    void changesOnlyTheMatchedCharactersOfEachEncoding();

private:
    SearchRequest request(const QString &keyword, int flags) const;
    QVector<FileMatches> search(const SearchRequest &request);
    // The search's hit in the one line of a file holding line (in codec),
    // and the replaced line: "start:length" of the hit, or "" for none.
    void checkLine(const char *codec, const QString &keyword, int flags, const QString &replacement,
                   const QString &line, const QString &hit, const QString &after, const Marks &marks);

    QTemporaryDir tmp;
    QDir dir;
};

void tst_ReplaceMatch::init()
{
    QVERIFY(tmp.isValid());
    QDir(tmp.filePath("files")).removeRecursively();
    QVERIFY(QDir(tmp.path()).mkpath("files"));
    dir = QDir(tmp.filePath("files"));
}

SearchRequest tst_ReplaceMatch::request(const QString &keyword, int flags) const
{
    SearchRequest r;
    r.paths = QStringList{dir.path() + '/'};
    r.mask = "*.*";
    r.keyword1 = keyword;
    r.flags = flags;
    r.keepMatches = true;
    return r;
}

QVector<FileMatches> tst_ReplaceMatch::search(const SearchRequest &request)
{
    SearchSession session;
    QSignalSpy ended(&session, &SearchSession::finished);
    if (!session.start(request) || !ended.wait(30000))
        return {};
    QVector<FileMatches> files;
    session.takeMatches(&files);
    std::sort(files.begin(), files.end(),
              [](const FileMatches &a, const FileMatches &b) { return a.fileLine < b.fileLine; });
    return files;
}

void tst_ReplaceMatch::checkLine(const char *codec, const QString &keyword, int flags,
                                 const QString &replacement, const QString &line, const QString &hit,
                                 const QString &after, const Marks &marks)
{
    const QByteArray mark = QByteArray(codec) == "UTF-16LE" ? QByteArray::fromHex("fffe") : QByteArray();
    writeNative(QFile::encodeName(dir.filePath("a.txt")),
                mark + encodedBy(codec, "first line\n" + line + "\n"));
    const SearchRequest r = request(keyword, flags);
    const QVector<FileMatches> found = search(r);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().matches.size(), 1);
    const LineMatch &match = found.first().matches.first();
    QCOMPARE(QString("%1:%2").arg(match.start()).arg(match.length()), hit);
    const ReplaceFile file = ReplacePlan(r, replacement).forFile(found.first());
    QCOMPARE(file.lines.size(), 1);
    QCOMPARE(file.lines.first().line, 2);
    QCOMPARE(file.lines.first().before, line);
    QCOMPARE(file.lines.first().after, after);
    QCOMPARE(file.lines.first().marks, marks);
}

void tst_ReplaceMatch::replacesWhatTheSearchFound_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("hit"); // the search's first hit, start:length in line
    QTest::addColumn<QString>("after");
    QTest::addColumn<Marks>("marks");
    const int rx = SearchFlag::Regexp;
    const int word = SearchFlag::WholeWord;
    const int width = SearchFlag::FoldWidth;
    QTest::newRow("script class") << "\\p{Han}+" << rx << "[\\0]"
                                  << "これは日本語の検索です"
                                  << "3:3"
                                  << "これは[日本語]の[検索]です" << Marks{{3, 5}, {9, 4}};
    QTest::newRow("lazy quantifier") << "a.*?b" << rx << "<\\0>"
                                     << "aXbYab"
                                     << "0:3"
                                     << "<aXb>Y<ab>" << Marks{{0, 5}, {6, 4}};
    QTest::newRow("look-behind") << "(?<=x)y" << rx << "Z"
                                 << "y xy xyy"
                                 << "3:1"
                                 << "y xZ xZy" << Marks{{3, 1}, {6, 1}};
    QTest::newRow("inline flag") << "(?i)abc" << rx << "x"
                                 << "ABC abc"
                                 << "0:3"
                                 << "x x" << Marks{{0, 1}, {2, 1}};
    QTest::newRow("kana fold") << "ガイド" << int(SearchFlag::FoldKana) << "案内"
                               << "がいどとガイド"
                               << "0:3"
                               << "案内と案内" << Marks{{0, 2}, {3, 2}};
    QTest::newRow("width fold, voiced marks combined") << "ガイド" << width << "案内"
                                                       << "ｶﾞｲﾄﾞの前、ガイド"
                                                       << "0:5"
                                                       << "案内の前、案内" << Marks{{0, 2}, {5, 2}};
    QTest::newRow("width fold, groups are the original's") << "(ガ)イ(ド)" << (rx | width) << "\\2\\1/\\0"
                                                           << "見るｶﾞｲﾄﾞ"
                                                           << "2:5"
                                                           << "見るﾄﾞｶﾞ/ｶﾞｲﾄﾞ" << Marks{{2, 10}};
    QTest::newRow("width fold, full-width letters, ignore case")
        << "abc" << (width | int(SearchFlag::IgnoreCase)) << "x"
        << "ＡＢＣとabc"
        << "0:3"
        << "xとx" << Marks{{0, 1}, {2, 1}};
    QTest::newRow("width fold keeps the plain text literal") << "ｶﾞｲﾄﾞ" << width << "\\0"
                                                             << "ガイドｶﾞｲﾄﾞ"
                                                             << "0:3"
                                                             << "\\0\\0" << Marks{{0, 2}, {2, 2}};
    QTest::newRow("variant pair")
        << QString(QChar(0x301C)) << 0 << "-" << QString("1") + QChar(0xFF5E) + "2" + QChar(0x301C) + "3"
        << "1:1"
        << "1-2-3" << Marks{{1, 1}, {3, 1}};
    QTest::newRow("variant pair in an expression")
        << QString("\\d") + QChar(0x301C) + "\\d" << rx << "[\\0]" << QString("1") + QChar(0xFF5E) + "2"
        << "0:3" << QString("[1") + QChar(0xFF5E) + "2]" << Marks{{0, 5}};
    QTest::newRow("Japanese whole word") << "テスト" << word << "試験"
                                         << "テストケースとこれはテストです"
                                         << "0:3"
                                         << "テストケースとこれは試験です" << Marks{{10, 2}};
    QTest::newRow("Japanese whole word, expression") << "テス." << (rx | word) << "試験"
                                                     << "テストケースとこれはテストです"
                                                     << "10:3"
                                                     << "テストケースとこれは試験です" << Marks{{10, 2}};
    QTest::newRow("ASCII word beside Japanese") << "test" << word << "T"
                                                << "testのテスト tests"
                                                << "0:4"
                                                << "Tのテスト tests" << Marks{{0, 1}};
    QTest::newRow("whole word through the width fold") << "テスト" << (word | width) << "試験"
                                                       << "これはﾃｽﾄです"
                                                       << "3:3"
                                                       << "これは試験です" << Marks{{3, 2}};
}

void tst_ReplaceMatch::replacesWhatTheSearchFound()
{
    QFETCH(QString, keyword);
    QFETCH(int, flags);
    QFETCH(QString, replacement);
    QFETCH(QString, line);
    QFETCH(QString, hit);
    QFETCH(QString, after);
    QFETCH(Marks, marks);
    for (const char *codec : {"UTF-8", "UTF-16LE"}) {
        checkLine(codec, keyword, flags, replacement, line, hit, after, marks);
        if (QTest::currentTestFailed())
            qWarning("in %s", codec);
    }
}

void tst_ReplaceMatch::replacesTheWordsRomajiFound()
{
    if (!MigemoQuery::available())
        QSKIP(qPrintable(MigemoQuery::unavailableReason()));
    // Half-width kana are found through the width fold romaji adds; the
    // replacement stays literal with the regexp toggle off.
    checkLine("UTF-8", "kensaku", SearchFlag::Romaji, "\\0", "検索とけんさくとｹﾝｻｸ", "0:2", "\\0と\\0と\\0",
              Marks{{0, 2}, {3, 2}, {6, 2}});
}

// A search with the width fold over a tree of three encodings, then its
// replace: each file holds its old bytes but for the matched characters.
void tst_ReplaceMatch::changesOnlyTheMatchedCharactersOfEachEncoding()
{
    QVERIFY(dir.mkpath("sub"));
    const struct
    {
        const char *name;
        QByteArray before, after;
    } files[] = {
        {"sjis.txt",
         // ｶﾞｲﾄﾞの説明 / なし / ガイドの例, CRLF
         QByteArray::fromHex("b6deb2c4de82cc90e096be0d0a82c882b50d0a834b8343836882cc97e10d0a"),
         QByteArray::fromHex("88c493e082cc90e096be0d0a82c882b50d0a88c493e082cc97e10d0a")},
        {"sub/utf8.txt", "x \xef\xbd\xb6\xef\xbe\x9e\xef\xbd\xb2\xef\xbe\x84\xef\xbe\x9e y\nno\n",
         "x \xe6\xa1\x88\xe5\x86\x85 y\nno\n"},
        {"sub/utf16.txt", QByteArray::fromHex("fffe76ff9eff72ff84ff9eff0a00ac30a430c930"),
         QByteArray::fromHex("fffe486885510a0048688551")},
    };
    for (const auto &f : files)
        writeNative(QFile::encodeName(dir.filePath(f.name)), f.before);
    const SearchRequest r = request("ガイド", SearchFlag::FoldWidth);
    const ReplacePlan plan(r, "案内");
    QVector<ReplaceFile> replaced;
    for (const FileMatches &found : search(r))
        replaced.append(plan.forFile(found));
    QCOMPARE(replaced.size(), 3);
    const Replacer::Outcome outcome = Replacer::run(replaced, tmp.filePath("data"), 20);
    QCOMPARE(outcome.filesWritten(), 3);
    QCOMPARE(outcome.hitsReplaced(), 5);
    for (const auto &f : files)
        QCOMPARE(readNative(QFile::encodeName(dir.filePath(f.name))), f.after);
}

QTEST_GUILESS_MAIN(tst_ReplaceMatch)
#include "tst_replacematch.moc"
