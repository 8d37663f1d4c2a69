#include <QtTest>

#include <QTextCodec>

#include "engine/encodingdetection.h"
#include "engine/encodingtraits.h"
#include "engine/searchtypes.h"

namespace {

// The quick Shift-JIS rule's size limit as morfind.ini ships it.
const int DetectSize = 2048;

QByteArray encoded(const char *codecName, const QString &text)
{
    QTextCodec *codec = QTextCodec::codecForName(codecName);
    if (!codec)
        qFatal("codec %s missing", codecName);
    return codec->fromUnicode(text);
}

// Japanese text as a short memo holds it: kanji, kana, ASCII and punctuation.
// Its EUC-JP form has no byte 0xFE, which would keep a sample from the quick
// Shift-JIS rule.
QStringList memoLines()
{
    return {QString::fromUtf8("明日の会議は午後からです。"),
            QString::fromUtf8("資料は共有フォルダにあります (v2)。")};
}

QString lines(int count, const QString &lineBreak)
{
    QString text;
    const QStringList memo = memoLines();
    for (int i = 0; i < count; ++i)
        text += memo.at(i % memo.size()) + lineBreak;
    return text;
}

QString describe(int code, int lineBreak)
{
    static const char *const breakNames[3] = {"CR", "LF", "CRLF"};
    const QString breakName
        = lineBreak >= 0 && lineBreak < 3 ? QLatin1String(breakNames[lineBreak]) : QString::number(lineBreak);
    return QLatin1String(EncodingTraits::of(code).label) + QLatin1Char(' ') + breakName;
}

} // namespace

class TestDetectBreaks : public QObject
{
    Q_OBJECT

private slots:
    void japaneseTextByLineBreakAndLength_data();
    void japaneseTextByLineBreakAndLength();
};

void TestDetectBreaks::japaneseTextByLineBreakAndLength_data()
{
    QTest::addColumn<QByteArray>("sample");
    QTest::addColumn<QString>("expected");

    struct Encoding
    {
        const char *codec;
        int code;
    };
    const Encoding encodings[] = {{"EUC-JP", CodeSet::EucJp},
                                  {"Shift-JIS", CodeSet::ShiftJis},
                                  {"UTF-8", CodeSet::Utf8},
                                  {"ISO-2022-JP", CodeSet::Iso2022Jp}};
    struct Break
    {
        const char *name;
        const char *text;
        int kind;
    };
    const Break breaks[]
        = {{"LF", "\n", LineBreak::Lf}, {"CRLF", "\r\n", LineBreak::CrLf}, {"CR", "\r", LineBreak::Cr}};
    // Long enough to pass detectsize in every encoding.
    const int longLines = 80;
    for (const Encoding &encoding : encodings) {
        for (const Break &lineBreak : breaks) {
            const struct
            {
                const char *name;
                int count;
            } lengths[] = {{"one line", 1}, {"two lines", 2}, {"long", longLines}};
            for (const auto &length : lengths) {
                const QByteArray sample
                    = encoded(encoding.codec, lines(length.count, QLatin1String(lineBreak.text)));
                QVERIFY(length.count < longLines || sample.size() > DetectSize);
                QTest::addRow("%s, %s, %s", encoding.codec, lineBreak.name, length.name)
                    << sample << describe(encoding.code, lineBreak.kind);
            }
        }
    }

    // A line without its break counts as CRLF.
    const QString memo = memoLines().first();
    QTest::newRow("EUC-JP, no break") << encoded("EUC-JP", memo) << describe(CodeSet::EucJp, LineBreak::CrLf);
    QTest::newRow("Shift-JIS, no break")
        << encoded("Shift-JIS", memo) << describe(CodeSet::ShiftJis, LineBreak::CrLf);
    // A sample smaller than the file can end inside a character.
    const QByteArray euc = encoded("EUC-JP", lines(2, QStringLiteral("\r\n")));
    QTest::newRow("EUC-JP, CRLF, sample cut inside a character")
        << euc.left(euc.indexOf("\r\n") + 2 + 5) << describe(CodeSet::EucJp, LineBreak::CrLf);
    // Half-width katakana in Shift-JIS pairs up like EUC-JP kanji: without
    // hiragana or katakana it stays Shift-JIS.
    QTest::newRow("Shift-JIS half-width katakana in pairs, CRLF")
        << encoded("Shift-JIS", QString::fromUtf8("ｶﾀｶﾅ ﾃｷｽﾄ\r\nｹﾞｰﾑ\r\n"))
        << describe(CodeSet::ShiftJis, LineBreak::CrLf);
    // Its comma 0xA4 leads a pair like an EUC-JP hiragana, but the run is odd.
    QTest::newRow("Shift-JIS half-width katakana with a comma, odd run, CR")
        << encoded("Shift-JIS", QString::fromUtf8("ｶﾀ､ｶﾅ\r")) << describe(CodeSet::ShiftJis, LineBreak::Cr);
    QTest::newRow("EUC-JP half-width katakana and kana, CRLF")
        << encoded("EUC-JP", QString::fromUtf8("ｶﾀｶﾅの行\r\n")) << describe(CodeSet::EucJp, LineBreak::CrLf);
    // Bytes EUC-JP never holds keep a kana-looking sample Shift-JIS.
    QTest::newRow("Shift-JIS half-width with a full-width kana, CRLF")
        << encoded("Shift-JIS", QString::fromUtf8("ｶﾀｶﾅとﾃｷｽﾄ\r\n"))
        << describe(CodeSet::ShiftJis, LineBreak::CrLf);
}

void TestDetectBreaks::japaneseTextByLineBreakAndLength()
{
    QFETCH(QByteArray, sample);
    QFETCH(QString, expected);
    int lineBreak = -1;
    bool bom = true;
    const int code = autoDetectCode(reinterpret_cast<const uchar *>(sample.constData()), uint(sample.size()),
                                    &lineBreak, &bom, DetectSize);
    QCOMPARE(describe(code, lineBreak), expected);
    QCOMPARE(bom, false);
}

QTEST_GUILESS_MAIN(TestDetectBreaks)
#include "tst_detectbreaks.moc"
