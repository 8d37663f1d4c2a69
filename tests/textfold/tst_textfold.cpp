// The JIS variant characters (a JIS code decoded to two Unicode forms) as one
// character in a search: every form of keyword against a file holding the
// other, in every encoding the corpus has, through the one-file scan, with
// the hit's place and the file's own character in the result.
#include <QtTest>

#include <QTemporaryDir>

#include "engine/filematches.h"
#include "engine/onefilescan.h"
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
    {"wave dash", 0x301C, 0xFF5E, 0x21, 0x41}, {"minus", 0x2212, 0xFF0D, 0x21, 0x5D},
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
            found = QStringLiteral("%1:%2:%3").arg(m.start()).arg(m.length()).arg(m.text().at(m.start() + 2));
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
            const auto expect = [&](const QString &shown) {
                return hit ? QStringLiteral("2:4:") + shown : QString();
            };
            QCOMPARE(hitOf(plan, "u8.txt", encode(line, "UTF-8")), expect(QChar(other)));
            QCOMPARE(hitOf(plan, "u16.txt", encode("first line\n" + line, "UTF-16LE", true), true),
                     expect(QChar(other)));
            const QByteArray sj = encode(before, "Shift-JIS") + sjis(v.row, v.cell) + encode(after, "Shift-JIS");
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
        QTest::newRow("keyword 2 in the window") << QStringLiteral("1〜2") << QString()
                                                 << QStringLiteral("      2:    1:見出し～\n");
        QTest::newRow("keyword 3 drops the line") << QString() << QStringLiteral("見出し～") << QString();
        QTest::newRow("keyword 3 of another form")
            << QString() << QStringLiteral("見出し\u2212") << QStringLiteral("      2:    1:見出し～\n");
    }
    void variantInKeywordsTwoAndThree()
    {
        QFETCH(QString, keyword2);
        QFETCH(QString, keyword3);
        QFETCH(QString, result);
        const SearchPlan plan(QStringList(), QStringLiteral("*"), QStringLiteral("見出し"), keyword2, keyword3,
                              2, SearchFlag::None, true, true, false, ScanSettings());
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

    void foldKeepsEveryPosition()
    {
        const QString text = QStringLiteral("a\uFF5Eb\uFF0D\u2225\u2015\uFFE0\uFFE1\uFFE2 z");
        const QString folded = TextFold::foldVariants(text);
        QCOMPARE(folded, QStringLiteral("a\u301Cb\u2212\u2016\u2014\u00A2\u00A3\u00AC z"));
        QCOMPARE(TextFold::foldVariants(folded), folded);
        QCOMPARE(TextFold::longestRunWithoutVariants(QStringLiteral("価格〜円です")), QStringLiteral("円です"));
        QCOMPARE(TextFold::longestRunWithoutVariants(QStringLiteral("〜")), QString());
    }
};

QTEST_GUILESS_MAIN(TestTextFold)
#include "tst_textfold.moc"
