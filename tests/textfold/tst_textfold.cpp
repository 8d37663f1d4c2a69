// The JIS variant characters (a JIS code decoded to two Unicode forms) as one
// character in a search: every form of keyword against a file holding the
// other, in every encoding the corpus has, through the one-file scan, with
// the hit's place and the file's own character in the result.
#include <QtTest>

#include <QTemporaryDir>

#include "engine/filematches.h"
#include "engine/migemoquery.h"
#include "engine/onefilescan.h"
#include "engine/searchlog.h"
#include "engine/searchplan.h"
#include "engine/searchtypes.h"
#include "engine/textfold.h"
#include "tests/engine/searchharness.h"

namespace {

// The JIS row and cell of each pair (the two bytes of ISO-2022-JP's JIS
// X 0208 set), with the pair's two Unicode forms.
struct Variant
{
    const char *name;
    ushort first, second;
    uchar row, cell;
};

const Variant variants[] = {
    {"wave dash", 0x301C, 0xFF5E, 0x21, 0x41},  {"minus", 0x2212, 0xFF0D, 0x21, 0x5D},
    {"double bar", 0x2016, 0x2225, 0x21, 0x42}, {"dash", 0x2014, 0x2015, 0x21, 0x3D},
    {"cent", 0x00A2, 0xFFE0, 0x21, 0x71},       {"pound", 0x00A3, 0xFFE1, 0x21, 0x72},
    {"not", 0x00AC, 0xFFE2, 0x22, 0x4C},
};

// The JIS X 0208 bytes of text (no escape sequences).
QByteArray jisBody(const QString &text)
{
    QByteArray bytes = encode(text + "\n", "ISO 2022-JP");
    return bytes.mid(3, bytes.size() - 7); // ESC $ B ... ESC ( B "\n"
}

// The JIS code (row, cell) in each legacy form.
QByteArray sjis(uchar row, uchar cell)
{
    const int r = row - 0x21, c = cell - 0x21;
    const uchar lead = uchar(r / 2 + (r < 62 ? 0x81 : 0xC1));
    const uchar trail = uchar(r % 2 ? c + 0x9F : c + (c < 63 ? 0x40 : 0x41));
    return QByteArray() + char(lead) + char(trail);
}

} // namespace

class TestTextFold : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // The hit of plan in bytes (line 2 of the file) as "start:length:c",
    // c the hit's third character (the variant's place) as the result shows it, or "" for none.
    // whole: bytes is the whole file, else its second line.
    QString hitOf(const SearchPlan &plan, const QString &name, const QByteArray &bytes, bool whole = false)
    {
        const QString path = dir.path() + "/" + name;
        writeFile(path, whole ? bytes : QByteArray("first line\n") + bytes + "\n");
        OneFileScan scan(plan);
        const ScanOutcome outcome = scan.scan(path);
        QString found;
        if (outcome.kind == ScanOutcome::Found && !outcome.file->matches.isEmpty()) {
            const LineMatch &m = outcome.file->matches.first();
            found = QStringLiteral("%1:%2:%3")
                        .arg(m.start())
                        .arg(m.length())
                        .arg(m.text().mid(m.start() + 2, 1));
        }
        delete outcome.file;
        return found;
    }

private slots:
    // keyword "価格" + form + "円" against a line "税込価格" + the other form
    // + "円です" in each encoding: plain, regexp, whole word and as keyword 2
    // and 3, and the fold turned off.
    void variantFindsItsPartnerInEveryEncoding_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("flg");
        QTest::addColumn<bool>("fold");
        QTest::addColumn<bool>("hit");
        for (int v = 0; v < int(sizeof variants / sizeof *variants); ++v) {
            QTest::addRow("%s plain", variants[v].name) << v << int(SearchFlag::None) << true << true;
            QTest::addRow("%s regexp", variants[v].name) << v << int(SearchFlag::Regexp) << true << true;
            QTest::addRow("%s off", variants[v].name) << v << int(SearchFlag::None) << false << false;
        }
        QTest::addRow("wave dash ignoring case") << 0 << int(SearchFlag::IgnoreCase) << true << true;
        QTest::addRow("wave dash regexp off") << 0 << int(SearchFlag::Regexp) << false << false;
    }
    void variantFindsItsPartnerInEveryEncoding()
    {
        QFETCH(int, variant);
        QFETCH(int, flg);
        QFETCH(bool, fold);
        QFETCH(bool, hit);
        const Variant &v = variants[variant];
        ScanSettings settings;
        settings.foldvariants = fold;
        const QString before = QStringLiteral("税込価格"), after = QStringLiteral("円です");
        const QByteArray code = QByteArray() + char(v.row) + char(v.cell);
        for (const ushort typed : {v.first, v.second}) {
            const ushort other = typed == v.first ? v.second : v.first;
            const QString keyword = QStringLiteral("価格") + QChar(typed) + QStringLiteral("円");
            const SearchPlan plan(QStringList(), QStringLiteral("*"), keyword, QString(), QString(), 0, flg,
                                  true, true, false, settings);
            const QString line = before + QChar(other) + after;
            // The file's own character is shown; in a legacy file it is the
            // one its decoder gives, one of the pair.
            const auto expect
                = [&](const QString &shown) { return hit ? QStringLiteral("2:4:") + shown : QString(); };
            QCOMPARE(hitOf(plan, "u8.txt", encode(line, "UTF-8")), expect(QChar(other)));
            QCOMPARE(hitOf(plan, "u16.txt", encode("first line\n" + line, "UTF-16LE", true), true),
                     expect(QChar(other)));
            const QByteArray sj
                = encode(before, "Shift-JIS") + sjis(v.row, v.cell) + encode(after, "Shift-JIS");
            QByteArray euc = code;
            euc[0] = char(euc[0] | 0x80);
            euc[1] = char(euc[1] | 0x80);
            const QByteArray iso = "\x1b$B" + jisBody(before) + code + jisBody(after) + "\x1b(B";
            const QList<QPair<const char *, QByteArray>> files = {
                {"sjis.txt", sj},
                {"euc.txt", encode(before, "EUC-JP") + euc + encode(after, "EUC-JP")},
                {"iso.txt", iso},
            };
            for (const auto &f : files) {
                const QString found = hitOf(plan, f.first, f.second);
                if (!hit) {
                    // Unfolded, only the form the decoder gives is found.
                    QVERIFY2(found.isEmpty() || found.endsWith(QChar(typed)), qPrintable(found));
                    continue;
                }
                QVERIFY2(found == expect(QChar(v.first)) || found == expect(QChar(v.second)),
                         qPrintable(QStringLiteral("%1: %2").arg(f.first, found)));
            }
        }
    }

    // The fold reaches keywords 2 and 3 too, and a keyword without a
    // variant leaves the lines unfolded.
    void variantInKeywordsTwoAndThree_data()
    {
        QTest::addColumn<QString>("keyword2");
        QTest::addColumn<QString>("keyword3");
        QTest::addColumn<QString>("result");
        QTest::newRow("keyword 2 in the window")
            << QStringLiteral("1〜2") << QString() << QStringLiteral("      2:    1:見出し～\n");
        QTest::newRow("keyword 3 drops the line") << QString() << QStringLiteral("見出し～") << QString();
        QTest::newRow("keyword 3 of another form")
            << QString() << QStringLiteral("見出し\u2212") << QStringLiteral("      2:    1:見出し～\n");
    }
    void variantInKeywordsTwoAndThree()
    {
        QFETCH(QString, keyword2);
        QFETCH(QString, keyword3);
        QFETCH(QString, result);
        const SearchPlan plan(QStringList(), QStringLiteral("*"), QStringLiteral("見出し"), keyword2,
                              keyword3, 2, SearchFlag::None, true, true, false, ScanSettings());
        const QString path = dir.path() + "/k.txt";
        writeFile(path, encode(QStringLiteral("前\n見出し\uFF5E\n本文 1\uFF5E2\n"), "UTF-8"));
        OneFileScan scan(plan);
        const ScanOutcome outcome = scan.scan(path);
        QString text;
        if (outcome.file)
            for (const LineMatch &m : outcome.file->matches)
                text += m.resultLine() + "\n";
        delete outcome.file;
        QCOMPARE(text, result);
    }

    // Each fold as a text, with the place in the original of every folded
    // character where the length changes.
    void foldMapsBackToTheOriginal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("folds");
        QTest::addColumn<QString>("folded");
        QTest::addColumn<QString>("map");
        const int variants = TextFold::Variants, width = TextFold::Width, kana = TextFold::Kana;
        QTest::newRow("variants keep the length")
            << QStringLiteral("a\uFF5Eb\uFF0D\u2225\u2015\uFFE0\uFFE1\uFFE2") << variants
            << QStringLiteral("a\u301Cb\u2212\u2016\u2014\u00A2\u00A3\u00AC") << QString();
        QTest::newRow("kana") << QStringLiteral("ガイドとヴァヵヶヽ") << kana
                              << QStringLiteral("がいどとゔぁゕゖゝ") << QString();
        QTest::newRow("full-width ASCII")
            << QStringLiteral("ＡＢＣ（１）　x") << width << QStringLiteral("ABC(1) x") << QString();
        QTest::newRow("half-width voiced marks")
            << QStringLiteral("ｶﾞｲﾄﾞ") << width << QStringLiteral("ガイド") << QStringLiteral("0 2 3 5");
        QTest::newRow("semi-voiced and lone marks")
            << QStringLiteral("xﾊﾟﾝﾞｳﾞ") << width << QStringLiteral("xパン゛ヴ")
            << QStringLiteral("0 1 3 4 5 7");
        QTest::newRow("width then kana") << QStringLiteral("ﾃﾞｰﾀ") << (width | kana)
                                         << QStringLiteral("でーた") << QStringLiteral("0 2 3 4");
    }
    void foldMapsBackToTheOriginal()
    {
        QFETCH(QString, text);
        QFETCH(int, folds);
        QFETCH(QString, folded);
        QFETCH(QString, map);
        QVector<int> positions;
        QCOMPARE(TextFold::fold(text, folds, &positions), folded);
        QStringList shown;
        for (int p : positions)
            shown << QString::number(p);
        QCOMPARE(shown.join(' '), map);
    }

    void patternFoldsOnlyItsLiterals_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("folded");
        QTest::newRow("full-width parentheses stay literal")
            << QStringLiteral("（.*）") << QStringLiteral("\\(.*\\)");
        QTest::newRow("escapes and names stay")
            << QStringLiteral("\\p{Katakana}ｶﾞ\\d+Ａ") << QStringLiteral("\\p{Katakana}が\\d+A");
        QTest::newRow("full-width star and brackets")
            << QStringLiteral("［ア］＊") << QStringLiteral("\\[あ\\]\\*");
    }
    void patternFoldsOnlyItsLiterals()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, folded);
        QCOMPARE(TextFold::foldPattern(pattern, TextFold::Width | TextFold::Kana), folded);
    }

    // keyword x line x flags: the hit's start and length in the original
    // line (in characters) in every encoding that can write the line.
    void foldedHitInEveryEncoding_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("flg");
        QTest::addColumn<QString>("hit");
        const int kana = SearchFlag::FoldKana, width = SearchFlag::FoldWidth, re = SearchFlag::Regexp;
        struct Row
        {
            const char *name, *keyword, *line;
            int flg;
            const char *hit;
        };
        const Row rows[] = {
            {"katakana keyword, hiragana text", "ガイド", "このがいどを読む", kana, "2:3"},
            {"hiragana keyword, katakana text", "がいど", "このガイドを読む", kana, "2:3"},
            {"kana fold off", "がいど", "このガイドを読む", 0, ""},
            {"vu and small ke", "ゔぁゖ", "xヴァヶx", kana, "1:3"},
            {"half-width with voiced marks", "ガイド", "旧ｶﾞｲﾄﾞ版", width, "1:5"},
            {"half-width keyword", "ｶﾞｲﾄﾞ", "新ガイド版", width, "1:3"},
            {"width fold off", "ガイド", "旧ｶﾞｲﾄﾞ版", 0, ""},
            {"half-width against hiragana", "がいど", "旧ｶﾞｲﾄﾞ版", width | kana, "1:5"},
            {"semi-voiced mark", "パン", "ﾊﾟﾝ屋", width, "0:3"},
            {"voiced mark not split", "カイ", "ｶﾞｲ", width, ""},
            {"full-width ASCII", "ABC", "値はＡＢＣです", width, "2:3"},
            {"ASCII keyword folded ignoring case", "abc", "値はＡＢＣです", width | SearchFlag::IgnoreCase,
             "2:3"},
            {"full-width keyword", "ＡＢＣ", "x ABC y", width, "2:3"},
            {"regexp over folded text", "ガ.ド", "旧ｶﾞｲﾄﾞ版", width | re, "1:5"},
            {"regexp full-width operator is literal", "（ア）", "(あ)と(い)", width | kana | re, "0:3"},
            {"regexp full-width operator does not match others", "（ア）", "あ", width | kana | re, ""},
            {"kanji keyword keeps its prefilter", "日本ｺﾞ", "この日本ゴは", width, "2:3"},
        };
        for (const Row &r : rows)
            QTest::newRow(r.name) << QString::fromUtf8(r.keyword) << QString::fromUtf8(r.line) << r.flg
                                  << QString::fromLatin1(r.hit);
    }
    void foldedHitInEveryEncoding()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, line);
        QFETCH(int, flg);
        QFETCH(QString, hit);
        const SearchPlan plan(QStringList(), QStringLiteral("*"), keyword, QString(), QString(), 0, flg, true,
                              true, false, ScanSettings());
        const char *encodings[] = {"UTF-8", "Shift-JIS", "EUC-JP", "ISO 2022-JP", "UTF-16LE"};
        for (const char *codec : encodings) {
            const QString text = "first line\n" + line + "\n";
            const QByteArray bytes = encode(text, codec, QByteArray(codec) == "UTF-16LE");
            if (QTextCodec::codecForName(codec)->toUnicode(bytes).remove(QChar(0xFEFF)) != text)
                continue; // the encoding lacks a character of the line
            const QString found = hitOf(plan, QString::fromLatin1(codec).remove(' ') + ".txt", bytes, true);
            QVERIFY2(found.section(':', 0, 1) == hit, qPrintable(QStringLiteral("%1: %2").arg(codec, found)));
        }
    }

    // The fold bits follow the regexp flag in the log header only when one
    // is on; an old header line reads with none.
    void logHeaderKeepsTheFoldBits_data()
    {
        QTest::addColumn<int>("folds");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << 0 << QStringLiteral("regexp  :1");
        QTest::newRow("kana") << int(SearchFlag::FoldKana) << QStringLiteral("regexp  :1 flg=0x1000");
        QTest::newRow("kana and width")
            << int(SearchFlag::FoldKana | SearchFlag::FoldWidth) << QStringLiteral("regexp  :1 flg=0x3000");
    }
    void logHeaderKeepsTheFoldBits()
    {
        QFETCH(int, folds);
        QFETCH(QString, line);
        SearchLog log;
        log.regexp = true;
        log.folds = folds;
        QCOMPARE(log.headerText().split('\n').at(4), line);
        SearchLog read;
        read.folds = -1;
        read.setHeaderLine(4, line);
        QCOMPARE(read.regexp, true);
        QCOMPARE(read.folds, folds);
    }

    // Romaji keyword 1 through migemo's expression, in every encoding that
    // can write the line, with Word and the folds still applying.
    void romajiFindsTheJapaneseWord_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("flg");
        QTest::addColumn<QString>("hit");
        const int romaji = SearchFlag::Romaji;
        struct Row
        {
            const char *name, *keyword, *line;
            int flg;
            const char *hit;
        };
        const Row rows[] = {
            {"kanji", "nihon", "これは日本の本", romaji, "3:2"},
            {"hiragana", "nihon", "にほんの本", romaji, "0:3"},
            {"katakana", "nihon", "ニホンの本", romaji, "0:3"},
            {"half-width katakana", "nihon", "ﾆﾎﾝの本", romaji, "0:3"},
            {"search", "kensaku", "全文検索ツール", romaji, "2:2"},
            {"school", "gakkou", "近くの学校へ", romaji, "3:2"},
            {"telephone", "denwa", "携帯電話を持つ", romaji, "2:2"},
            {"company", "kaisha", "この会社で", romaji, "2:2"},
            {"time", "jikan", "待ち時間が長い", romaji, "2:2"},
            {"world", "sekai", "世界の国", romaji, "0:2"},
            {"newspaper", "shinbun", "今日の新聞", romaji, "3:2"},
            {"music", "ongaku", "好きな音楽", romaji, "3:2"},
            {"weather", "tenki", "明日の天気", romaji, "3:2"},
            {"romaji off", "nihon", "これは日本の本", 0, ""},
            {"ASCII text still found", "nihon", "nihon go", romaji, "0:5"},
            {"with the width fold", "nihon", "ﾆﾎﾝの本", romaji | SearchFlag::FoldWidth, "0:3"},
            {"with the kana fold", "nihon", "にホんの本", romaji | SearchFlag::FoldKana, "0:3"},
            {"with Word", "nihon", "nihongo", romaji | SearchFlag::WholeWord, ""},
        };
        for (const Row &r : rows)
            QTest::newRow(r.name) << QString::fromUtf8(r.keyword) << QString::fromUtf8(r.line) << r.flg
                                  << QString::fromLatin1(r.hit);
    }
    void romajiFindsTheJapaneseWord()
    {
        if (!MigemoQuery::available())
            QSKIP(qPrintable(MigemoQuery::unavailableReason()));
        QFETCH(QString, keyword);
        QFETCH(QString, line);
        QFETCH(int, flg);
        QFETCH(QString, hit);
        const SearchPlan plan(QStringList(), QStringLiteral("*"), keyword, QString(), QString(), 0, flg, true,
                              true, false, ScanSettings());
        QVERIFY(!plan.romajiExpression.contains(QLatin1Char(10)));
        const char *encodings[] = {"UTF-8", "Shift-JIS", "EUC-JP", "ISO 2022-JP", "UTF-16LE"};
        for (const char *codec : encodings) {
            const QString text = "first line\n" + line + "\n";
            const QByteArray bytes = encode(text, codec, QByteArray(codec) == "UTF-16LE");
            if (QTextCodec::codecForName(codec)->toUnicode(bytes).remove(QChar(0xFEFF)) != text)
                continue;
            const QString found = hitOf(plan, QString::fromLatin1(codec).remove(' ') + ".txt", bytes, true);
            QVERIFY2(found.section(':', 0, 1) == hit, qPrintable(QStringLiteral("%1: %2").arg(codec, found)));
        }
    }
};

QTEST_GUILESS_MAIN(TestTextFold)
#include "tst_textfold.moc"
