#include <QtTest>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCodec>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/encodingdetection.h"
#include "engine/encodingtraits.h"
#include "engine/iso2022decoder.h"
#include "engine/searchtypes.h"
#include "engine/textdecoder.h"

namespace {

// The flag column's value for "the caller's flag must come back as it was".
const int Untouched = -1;

// Samples are written as hex because many hold zero bytes: "00610062" becomes four bytes, while a
// plain string literal would end at its first zero.
QByteArray hex(const char *bytes)
{
    return QByteArray::fromHex(bytes);
}

QByteArray repeated(const QByteArray &unit, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

// Encodes text without the byte-order mark Qt's Unicode codecs would add.
QByteArray encoded(const char *codecName, const QString &text)
{
    // codecForName returns null for a name Qt does not know. qFatal then ends the whole run, so
    // the codec is not null below.
    QTextCodec *codec = QTextCodec::codecForName(codecName);
    if (!codec)
        qFatal("codec %s missing", codecName);
    // The state is local, so each call starts the codec afresh and nothing carries over from one
    // sample to the next.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->fromUnicode(text.constData(), text.size(), &state);
}

// Names are compared exactly, so a caller must use these spellings; another name yields an empty
// array, which adds no mark. Note that the UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark
// FF FE.
QByteArray mark(const char *codecName)
{
    const QByteArray name(codecName);
    if (name == "UTF-8")
        return hex("EFBBBF");
    if (name == "UTF-16BE")
        return hex("FEFF");
    if (name == "UTF-16LE")
        return hex("FFFE");
    if (name == "UTF-32BE")
        return hex("0000FEFF");
    if (name == "UTF-32LE")
        return hex("FFFE0000");
    return QByteArray();
}

// Three lines of mixed Japanese and ASCII, as a source comment or a
// document would hold them.
QString japaneseLines(const QString &lineBreak)
{
    return QString::fromUtf8("検索ツールは Shift-JIS と UTF-8 のファイルを読みます。") + lineBreak
           + QString::fromUtf8("文字コードを自動で判定します (ISO-2022-JP, EUC-JP)。") + lineBreak
           + QString::fromUtf8("半角と全角が混じった行: abc ＡＢＣ 123") + lineBreak;
}

QString describe(int code)
{
    if (code >= 0 && code < 9)
        return QStringLiteral("%1 (%2)").arg(code).arg(QLatin1String(EncodingTraits::of(code).codecName));
    return QString::number(code);
}

// The position in this table is the line break number that the rows expect.
const char *const lineBreakNames[3] = {"CR", "LF", "CRLF"};

QString describeLineBreak(int lineBreak)
{
    // A value outside the table, such as the starting 99 that the checks use, is printed as a
    // number, which shows that the detector never set it.
    if (lineBreak >= 0 && lineBreak < 3)
        return QLatin1String(lineBreakNames[lineBreak]);
    return QString::number(lineBreak);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // Opening with WriteOnly empties an existing file, so rows may reuse a path. The file is
    // closed and flushed when it goes out of scope on return, before the caller reads it back.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestEncoding : public QObject
{
    Q_OBJECT

private slots:
    void codeNamesMatchCodecs();

    void byteOrderMarks_data();
    void byteOrderMarks() { checkDetection(); }
    void lineBreaks_data();
    void lineBreaks() { checkDetection(); }
    void widePasses_data();
    void widePasses() { checkDetection(); }
    void narrowRules_data();
    void narrowRules() { checkDetection(); }
    void wideLineBreaksWereCountedInBytes_data();
    void wideLineBreaksWereCountedInBytes() { checkDetection(); }

    void japaneseTextInEveryEncoding_data();
    void japaneseTextInEveryEncoding();
    void sameResultsOnManyThreads();
    void byteBreaksCountedAsTheTextHasThem();
    void iso2022DecodingAgreesWithTheCodec();
    void wideDecodingAgreesWithTheCodecs_data();
    void wideDecodingAgreesWithTheCodecs();
    void pastAsciiAgreesWithTheSampleRules_data();
    void pastAsciiAgreesWithTheSampleRules();

    void implausibleValues_data();
    void implausibleValues();

    void binarySamples_data();
    void binarySamples();
    void utf32FileIsReadAsText_data();
    void utf32FileIsReadAsText();

    void fileSample_data();
    void fileSample();
    void unopenableFileGivesFallbacks_data();
    void unopenableFileGivesFallbacks();

private:
    static void addDetectionColumns();
    static void checkDetection();
    // Created with the test object and removed with it. Tests use different file names, so one
    // does not read what another left behind.
    QTemporaryDir dir;
};

void TestEncoding::codeNamesMatchCodecs()
{
    QCOMPARE(QByteArray(EncodingTraits::of(0).codecName), QByteArray("Default"));
    for (int code = 1; code < 9; ++code)
        QVERIFY2(QTextCodec::codecForName(EncodingTraits::of(code).codecName) != nullptr,
                 EncodingTraits::of(code).codecName);
}

void TestEncoding::addDetectionColumns()
{
    // Rows must stream their values in this order and with these exact types, because Qt Test
    // checks each value against its column.
    QTest::addColumn<QByteArray>("sample");
    QTest::addColumn<int>("detectsize");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("lineBreak");
    QTest::addColumn<int>("bom"); // 0, 1 or Untouched
}

// Runs one row twice, with the caller's flag false and true, so a detector
// that forgets to set or to clear the flag fails either way.
void TestEncoding::checkDetection()
{
    QFETCH(QByteArray, sample);
    QFETCH(int, detectsize);
    QFETCH(int, code);
    QFETCH(int, lineBreak);
    QFETCH(int, bom);
    for (const bool initialBom : {false, true}) {
        // No row expects 99, so a detector that leaves the line break unset fails the comparison.
        int gotLineBreak = 99;
        bool gotBom = initialBom;
        const int got = autoDetectCode(reinterpret_cast<const uchar *>(sample.constData()),
                                       uint(sample.size()), &gotLineBreak, &gotBom, detectsize);
        QCOMPARE(describe(got), describe(code));
        QCOMPARE(describeLineBreak(gotLineBreak), describeLineBreak(lineBreak));
        // For a row with 0, the pass that starts with true shows that the flag gets cleared; for
        // 1, the pass that starts with false shows that it gets set. With Untouched, both starting
        // values must survive.
        QCOMPARE(gotBom, bom == Untouched ? initialBom : bom == 1);
    }
}

void TestEncoding::byteOrderMarks_data()
{
    addDetectionColumns();
    QTest::newRow("UTF-8 mark") << hex("EFBBBF410A") << 2048 << 4 << 1 << 1;
    // 82 A0 is a Shift-JIS character and is not valid UTF-8, yet the mark alone must settle the
    // answer.
    QTest::newRow("UTF-8 mark before Shift-JIS bytes") << hex("EFBBBF82A00D0A") << 2048 << 4 << 2 << 1;
    QTest::newRow("UTF-32BE mark") << hex("0000FEFF00000041") << 2048 << 7 << 2 << 1;
    // The four-byte mark has to be tried before the two-byte one, or this sample would come out as
    // code 6.
    QTest::newRow("UTF-32LE mark, not the UTF-16LE mark it begins with")
        << hex("FFFE000041000000") << 2048 << 8 << 2 << 1;
    QTest::newRow("UTF-16BE mark") << hex("FEFF00410042") << 2048 << 5 << 2 << 1;
    QTest::newRow("UTF-16LE mark") << hex("FFFE41004200") << 2048 << 6 << 2 << 1;
    // After the mark come 41 00 00 00 42 00, whose first four bytes would read as U+0041 in
    // UTF-32LE. The mark must win over such scoring.
    QTest::newRow("UTF-16LE mark before text that scores as UTF-32")
        << hex("FFFE410000004200") << 2048 << 6 << 2 << 1;
    QTest::newRow("no mark clears the flag") << QByteArray("abc\r\n") << 2048 << 1 << 2 << 0;

    // Fewer than 5 bytes: Shift-JIS and CRLF whatever the content, flag kept.
    QTest::newRow("4 bytes holding a UTF-8 mark") << hex("EFBBBF41") << 2048 << 1 << 2 << Untouched;
    QTest::newRow("4 line feeds") << QByteArray("\n\n\n\n") << 2048 << 1 << 2 << Untouched;
    // The hex escape ends at the dollar sign, so the sample is the four bytes 1B 24 42 21, one
    // short of the size at which detection starts.
    QTest::newRow("4 bytes holding an escape") << QByteArray("\x1b$B!") << 2048 << 1 << 2 << Untouched;
    QTest::newRow("empty") << QByteArray() << 2048 << 1 << 2 << Untouched;
    // Three LF and no CR give LF, and plain ASCII with LF is then expected as UTF-8.
    QTest::newRow("5 bytes are detected") << QByteArray("ab\n\n\n") << 2048 << 4 << 1 << 0;

    // The escape test comes after the marks and before the wide passes.
    QTest::newRow("ASCII with an escape") << QByteArray("ab\x1b(Bcd\r\n") << 2048 << 3 << 2 << 0;
    // The sample has an escape and no byte of 0x80 or above, so it is expected as ISO-2022-JP
    // although its zero bytes also fit UTF-16LE.
    QTest::newRow("escape in UTF-16LE ASCII") << hex("1B00610062006300") << 2048 << 3 << 2 << 0;
    // The bytes 82 and A0 rule out the seven-bit ISO-2022-JP. What remains is short and CRLF,
    // which gives Shift-JIS.
    QTest::newRow("escape beside a high byte is not ISO-2022-JP")
        << hex("1B244282A00D0A") << 2048 << 1 << 2 << 0;
}

void TestEncoding::lineBreaks_data()
{
    addDetectionColumns();
    // Pure ASCII: the line break also decides between UTF-8 and Shift-JIS.
    const QByteArray cr10 = repeated("\r", 10), cr20 = repeated("\r", 20), cr21 = repeated("\r", 21);
    const QByteArray lf10 = repeated("\n", 10), lf20 = repeated("\n", 20), lf21 = repeated("\n", 21);
    QTest::newRow("10 CR and 10 LF give CRLF") << "x" + cr10 + lf10 << 2048 << 1 << 2 << 0;
    QTest::newRow("20 CR and 10 LF give CRLF") << "x" + cr20 + lf10 << 2048 << 1 << 2 << 0;
    QTest::newRow("21 CR and 10 LF give CR") << "x" + cr21 + lf10 << 2048 << 1 << 0 << 0;
    QTest::newRow("20 LF and 10 CR give CRLF") << "x" + lf20 + cr10 << 2048 << 1 << 2 << 0;
    QTest::newRow("21 LF and 10 CR give LF") << "x" + lf21 + cr10 << 2048 << 4 << 1 << 0;
    QTest::newRow("no line break counts as CRLF") << QByteArray("abcdef") << 2048 << 1 << 2 << 0;
    QTest::newRow("ASCII with LF is UTF-8") << QByteArray("int a;\nint b;\n") << 2048 << 4 << 1 << 0;
    QTest::newRow("ASCII with CRLF is Shift-JIS")
        << QByteArray("int a;\r\nint b;\r\n") << 2048 << 1 << 2 << 0;
    QTest::newRow("ASCII with CR is Shift-JIS") << QByteArray("int a;\rint b;\r") << 2048 << 1 << 0 << 0;
    QTest::newRow("line break counted before a mark returns")
        << hex("EFBBBF") + repeated("a\r", 5) << 2048 << 4 << 0 << 1;
}

void TestEncoding::widePasses_data()
{
    addDetectionColumns();
    QTest::newRow("UTF-16LE ASCII") << hex("610062000D000A00") << 2048 << 6 << 2 << 0;
    QTest::newRow("UTF-16BE ASCII") << hex("00610062000A000A") << 2048 << 5 << 1 << 0;
    // As little-endian pairs this is 0xA000, 0x0061 and 0xD801. The zero in the very first byte
    // must not cost the sample its UTF-16LE answer.
    QTest::newRow("first pair starts no zero run") << hex("00A0610001D8") << 2048 << 6 << 2 << 0;
    QTest::newRow("UTF-32LE ASCII") << hex("6100000062000000") << 2048 << 8 << 2 << 0;
    QTest::newRow("UTF-32BE ASCII") << hex("0000006100000062") << 2048 << 7 << 2 << 0;
    // The two units are 61 00 00 00 and 00 30 00 00. Side by side they form four zero bytes in a
    // row, the pattern that the binary tests further down also use.
    QTest::newRow("UTF-32LE a and U+3000") << hex("6100000000300000") << 2048 << 8 << 2 << 0;
    // U+3042 is not below 0x80, so the line feed U+000A is the single unit that qualifies. It also
    // makes the line break LF.
    QTest::newRow("UTF-32LE needs only one unit below 0x80")
        << hex("423000000A000000") << 2048 << 8 << 1 << 0;

    // Each of these would be taken for UTF-16 or UTF-32 if the rule named
    // were missing; all passes fail and the narrow rules answer.
    QTest::newRow("implausible pair abandons UTF-16LE") << hex("61006200E5AA6300") << 2048 << 1 << 2 << 0;
    QTest::newRow("implausible pair abandons UTF-16BE") << hex("00610062AAE50063") << 2048 << 1 << 2 << 0;
    QTest::newRow("zero pair abandons UTF-16LE") << hex("6100620000006300") << 2048 << 1 << 2 << 0;
    QTest::newRow("zero-run penalty rejects UTF-16LE") << hex("610000A000A000A000A0") << 2048 << 1 << 2 << 0;
    QTest::newRow("zero-run penalty rejects UTF-16BE") << hex("0061A000A000A000A000") << 2048 << 1 << 2 << 0;
    // This is valid UTF-16LE: the letter a followed by U+1F600 twice, each as D83D DE00. The row
    // pins that the penalty for high surrogates still rejects so short a sample.
    QTest::newRow("high surrogates are penalised") << hex("61003DD800DE3DD800DE") << 2048 << 1 << 2 << 0;
    // The bytes 41 42 are the letters AB, but as a little-endian pair they are the unit 0x4241.
    // Such pairs count against UTF-16, since they look like plain single-byte text.
    QTest::newRow("printable byte pairs are penalised") << hex("61004142414201D801D8") << 2048 << 1 << 2 << 0;
    // The second unit is 0x00110000, the first value past U+10FFFF.
    QTest::newRow("value above U+10FFFF abandons UTF-32LE") << hex("6100000000001100") << 2048 << 1 << 2 << 0;
    // Both units, U+3042 and U+3044, are plausible characters, so only the missing unit below 0x80
    // stands against UTF-32LE.
    QTest::newRow("UTF-32LE without a unit below 0x80") << hex("4230000044300000") << 2048 << 1 << 2 << 0;
}

void TestEncoding::narrowRules_data()
{
    addDetectionColumns();
    const QByteArray sjis = encoded("Shift-JIS", japaneseLines("\r\n"));
    const QByteArray sjisLf = encoded("Shift-JIS", japaneseLines("\n"));
    const QByteArray euc = encoded("EUC-JP", japaneseLines("\r\n"));
    const QByteArray eucLf = encoded("EUC-JP", japaneseLines("\n"));
    const QByteArray utf8 = encoded("UTF-8", japaneseLines("\r\n"));
    const QByteArray utf8Short = encoded("UTF-8", QString::fromUtf8("検索します\r\n"));
    const int big = 1 << 20;

    // Quick Shift-JIS rule: short, not LF, no byte 0x80, 0xFD, 0xFE or 0xFF.
    QTest::newRow("quick rule: Shift-JIS of detectsize bytes") << sjis << int(sjis.size()) << 1 << 2 << 0;
    QTest::newRow("quick rule: not EUC-JP kana of detectsize bytes") << euc << int(euc.size()) << 2 << 2 << 0;
    QTest::newRow("quick rule: EUC-JP one byte over detectsize") << euc << int(euc.size()) - 1 << 2 << 2 << 0;
    QTest::newRow("quick rule: not short well-formed UTF-8 without byte 0x80")
        << utf8Short << big << 4 << 2 << 0;
    QTest::newRow("quick rule: UTF-8 holding byte 0x80") << utf8 << big << 4 << 2 << 0;
    QTest::newRow("quick rule: not with LF") << eucLf << big << 2 << 1 << 0;
    QTest::newRow("quick rule: not with byte 0xFD") << euc + '\xfd' << big << 2 << 2 << 0;
    QTest::newRow("quick rule: not with byte 0xFE") << euc + '\xfe' << big << 2 << 2 << 0;
    QTest::newRow("quick rule: not with byte 0xFF") << euc + '\xff' << big << 2 << 2 << 0;

    // EUC-JP rule: no byte in 0x7F-0x8D or 0x90-0xA0 (0x8E and 0x8F are the
    // single shifts). A failing sample is invalid UTF-8 and CRLF: Shift-JIS.
    QTest::newRow("EUC-JP") << euc << 0 << 2 << 2 << 0;
    QTest::newRow("EUC-JP with LF") << eucLf << 0 << 2 << 1 << 0;
    QTest::newRow("EUC-JP half-width katakana")
        << encoded("EUC-JP", QString::fromUtf8("ｶﾀｶﾅの行\r\n")) << 0 << 2 << 2 << 0;
    QTest::newRow("EUC-JP with byte 0x8F") << euc + '\x8f' << 0 << 2 << 2 << 0;
    QTest::newRow("EUC-JP with byte 0xA1") << euc + '\xa1' << 0 << 2 << 2 << 0;
    QTest::newRow("EUC-JP fails on byte 0x7F") << euc + '\x7f' << 0 << 1 << 2 << 0;
    QTest::newRow("EUC-JP fails on byte 0x8D") << euc + '\x8d' << 0 << 1 << 2 << 0;
    QTest::newRow("EUC-JP fails on byte 0x90") << euc + '\x90' << 0 << 1 << 2 << 0;
    QTest::newRow("EUC-JP fails on byte 0xA0") << euc + '\xa0' << 0 << 1 << 2 << 0;

    // UTF-8 check, and the line break deciding when it fails.
    QTest::newRow("UTF-8 with CRLF") << utf8 << 0 << 4 << 2 << 0;
    QTest::newRow("UTF-8 cut off inside a character") << utf8 + hex("E381") << 0 << 4 << 2 << 0;
    QTest::newRow("UTF-8 five- and six-byte forms") << hex("F888808080FC84808080800D0A") << 0 << 4 << 2 << 0;
    QTest::newRow("UTF-8 leads C0 and C1") << hex("C080C1BF0D0A") << 0 << 4 << 2 << 0;
    QTest::newRow("invalid UTF-8 with CRLF is Shift-JIS") << sjis << 0 << 1 << 2 << 0;
    QTest::newRow("invalid UTF-8 and invalid Shift-JIS with LF is UTF-8")
        << QByteArray("abc\x80\n\n\n") << 0 << 4 << 1 << 0;
    // Regression: Shift-JIS with LF line ends was decoded as UTF-8.
    QTest::newRow("Shift-JIS with LF is Shift-JIS") << sjisLf << 0 << 1 << 1 << 0;
    QTest::newRow("Shift-JIS with LF cut after a lead byte") << sjisLf + '\x82' << 0 << 1 << 1 << 0;
    QTest::newRow("Shift-JIS lead with a bad trail byte and LF is UTF-8")
        << sjisLf + hex("823F") << 0 << 4 << 1 << 0;
    QTest::newRow("UTF-8 missing a continuation byte") << utf8 + hex("E381410D0A") << 0 << 1 << 2 << 0;
    QTest::newRow("UTF-8 stray continuation byte") << hex("41800D0A0D0A") << 0 << 1 << 2 << 0;
    QTest::newRow("UTF-8 lead byte 0xFE") << utf8 + hex("FE") << 0 << 1 << 2 << 0;
    QTest::newRow("UTF-8 lead byte 0xFF") << utf8 + hex("FF") << 0 << 1 << 2 << 0;
}

// 上 (U+4E0A), 不 (U+4E0D) and 」 (U+300D) hold a 0x0A or 0x0D byte in every
// UTF-16 and UTF-32 form. Counted as bytes they outvote the real line breaks:
// a UTF-16BE LF file full of 不 was taken for CRLF, a UTF-16LE CRLF file for
// CR, and a save then rewrote every line break.
void TestEncoding::wideLineBreaksWereCountedInBytes_data()
{
    addDetectionColumns();
    struct Wide
    {
        const char *codec;
        int code;
    };
    const Wide wides[] = {{"UTF-16BE", CodeSet::Utf16Be},
                          {"UTF-16LE", CodeSet::Utf16Le},
                          {"UTF-32BE", CodeSet::Utf32Be},
                          {"UTF-32LE", CodeSet::Utf32Le}};
    struct Break
    {
        const char *name;
        const char *text;
        int kind;
    };
    const Break breaks[]
        = {{"CR", "\r", LineBreak::Cr}, {"LF", "\n", LineBreak::Lf}, {"CRLF", "\r\n", LineBreak::CrLf}};
    struct Text
    {
        const char *name;
        const char *line;
    };
    const Text texts[] = {{"CR-like bytes", "「不」は不要 ok"}, {"LF-like bytes", "上の上 ok 上上"}};
    for (const Wide &w : wides) {
        for (const Break &b : breaks) {
            for (const Text &t : texts) {
                QString text;
                for (int i = 0; i < 12; ++i)
                    text += QString::fromUtf8(t.line) + QLatin1String(b.text);
                const QByteArray body = encoded(w.codec, text);
                QTest::addRow("%s %s, %s", w.codec, b.name, t.name) << body << 2048 << w.code << b.kind << 0;
                QTest::addRow("%s BOM %s, %s", w.codec, b.name, t.name)
                    << mark(w.codec) + body << 2048 << w.code << b.kind << 1;
            }
        }
    }
}

void TestEncoding::japaneseTextInEveryEncoding_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("lineBreak");
    QTest::addColumn<bool>("bom");

    struct Variant
    {
        const char *codec;
        int code;
        bool canMark;
    };
    const Variant variants[] = {
        {"Shift-JIS", 1, false}, {"EUC-JP", 2, false},  {"ISO 2022-JP", 3, false}, {"UTF-8", 4, true},
        {"UTF-16BE", 5, true},   {"UTF-16LE", 6, true}, {"UTF-32BE", 7, true},     {"UTF-32LE", 8, true},
    };
    // Long enough that the quick Shift-JIS rule (2048 bytes) stays out.
    for (const char *lineBreak : {"\r\n", "\n"}) {
        const bool lf = QByteArray(lineBreak) == "\n";
        QString text;
        for (int i = 0; i < 20; ++i)
            text += japaneseLines(QLatin1String(lineBreak));
        for (const Variant &v : variants) {
            const QByteArray body = encoded(v.codec, text);
            const int code = v.code;
            const char *lbName = lf ? "LF" : "CRLF";
            QTest::addRow("%s %s", v.codec, lbName) << body << code << (lf ? 1 : 2) << false;
            if (v.canMark)
                QTest::addRow("%s %s with mark", v.codec, lbName)
                    << mark(v.codec) + body << v.code << (lf ? 1 : 2) << true;
        }
    }
}

// One text through the detector, the binary test and the file wrapper.
void TestEncoding::japaneseTextInEveryEncoding()
{
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    QFETCH(int, lineBreak);
    QFETCH(bool, bom);
    // At 2048 bytes or fewer the quick rule could answer Shift-JIS, and the row would no longer
    // test what its name says.
    QVERIFY(content.size() > 2048);
    const ScanSettings settings;
    // Takes only the first codechksize bytes, the share of a file that the wrapper looks at too.
    // The cut may fall inside a character.
    const QByteArray sample = content.left(settings.codechksize);
    const uchar *bytes = reinterpret_cast<const uchar *>(sample.constData());

    int gotLineBreak = 99;
    // Starting from the opposite of the expected value makes a flag that was never written fail.
    bool gotBom = !bom;
    QCOMPARE(describe(autoDetectCode(bytes, uint(sample.size()), &gotLineBreak, &gotBom,
                                     settings.newfile_detectsize)),
             describe(code));
    QCOMPARE(describeLineBreak(gotLineBreak), describeLineBreak(lineBreak));
    QCOMPARE(gotBom, bom);
    // UTF-16 and UTF-32 text is full of zero bytes, so this guards against wide text being dropped
    // as binary.
    QVERIFY(!isBinarySample(bytes, uint(sample.size()), settings.newfile_detectsize));

    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sentence.txt"));
    QVERIFY(writeFile(path, content));
    // Reset both results, or values left from the direct call above could hide a wrapper that does
    // not set them.
    gotLineBreak = 99;
    gotBom = !bom;
    QCOMPARE(describe(getFileCodeSet(path, &gotLineBreak, &gotBom, settings)), describe(code));
    QCOMPARE(describeLineBreak(gotLineBreak), describeLineBreak(lineBreak));
    QCOMPARE(gotBom, bom);
}

// The pool threads of a search detect many files at once; detection keeps no
// state, so every thread must see what a single thread sees.
// The line-count mode counts breaks in the raw bytes, a block at a time: a
// CRLF is one break also when a block ends between its two bytes, a lone CR
// is one, and the count is that of the prepared text.
void TestEncoding::byteBreaksCountedAsTheTextHasThem()
{
    QTextCodec *latin = QTextCodec::codecForName("ISO-8859-1");
    QRandomGenerator random{5};
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes;
        // Now and then a long run of breaks alone, longer than the blocks
        // the count adds up at once.
        const bool longRun = round % 100 == 0;
        const int length = longRun ? int(random.bounded(5000, 20000)) : int(random.bounded(70));
        for (int i = 0; i < length; ++i)
            bytes += longRun ? "\r\n"[random.bounded(2)] : "a\r\n"[random.bounded(3)];
        const QString text = TextDecoder::decode(latin, bytes.constData(), bytes.size());
        QCOMPARE(TextDecoder::countByteBreaks(bytes.constData(), bytes.size()), qint64(text.count('\n')));
    }
}

// ISO-2022-JP is decoded without the codec up to the first thing it does not
// copy, and the codec reads on from there. Random runs of escape sequences
// (known and not), kanji pairs (assigned and not), ASCII, line breaks, SO
// and SI, high bytes and cut sequences, read whole and in random pieces,
// must give the codec's text.
void TestEncoding::iso2022DecodingAgreesWithTheCodec()
{
    QTextCodec *codec = TextDecoder::codecOf(CodeSet::Iso2022Jp);
    QVERIFY(codec);
    QVERIFY(Iso2022Decoder(codec).usable());
    const QVector<QByteArray> pieces = {"\x1b$B",
                                        "\x1b$B",
                                        "\x1b(B",
                                        "\x1b$@",
                                        "\x1b(J",
                                        "\x1b(I",
                                        "\x1b$(D",
                                        "\x1bX",
                                        "\x1b",
                                        "\x1b$",
                                        "\x24\x22",
                                        "\x30\x21",
                                        "\x21\x41",
                                        "\x2d\x21",
                                        "\x74\x27",
                                        "\x24",
                                        "\x24 ",
                                        "a",
                                        "xyz",
                                        "\n",
                                        "\r",
                                        "\r\n",
                                        "\x0e",
                                        "\x0f",
                                        "\x80",
                                        "\xa4\xa2",
                                        "\x7f",
                                        "\t",
                                        QByteArray(1, '\0')};
    // Mostly the text real files hold, so that the decoder gets far.
    const QVector<QByteArray> common = {"\x1b$B", "\x1b(B", "\x24\x22", "\x30\x21", "a", "xyz", "\n"};
    QRandomGenerator random{3};
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes;
        for (int n = int(random.bounded(14)); n > 0; --n)
            bytes += random.bounded(4) ? common.at(int(random.bounded(common.size())))
                                       : pieces.at(int(random.bounded(pieces.size())));
        QTextCodec::ConverterState whole;
        QString expected = codec->toUnicode(bytes.constData(), bytes.size(), &whole);
        QString prepared = expected;
        TextDecoder::prepareText(prepared);
        QCOMPARE(TextDecoder::decode(codec, bytes.constData(), bytes.size()), prepared);

        // In pieces, as a large file is read.
        Iso2022Decoder pieceByPiece(codec);
        QTextCodec::ConverterState state;
        bool byCodec = false;
        QString got;
        for (qsizetype at = 0; at < bytes.size() || at == 0;) {
            const qsizetype take = qMin<qsizetype>(bytes.size() - at, random.bounded(1, 6));
            const bool final = at + take == bytes.size();
            if (byCodec) {
                got += codec->toUnicode(bytes.constData() + at, int(take), &state);
            } else if (!pieceByPiece.decode(bytes.constData() + at, take, final, &got)) {
                const QByteArray rest = pieceByPiece.handOver(&state);
                got += codec->toUnicode(rest.constData(), rest.size(), &state);
                byCodec = true;
            }
            at += take;
            if (take == 0)
                break;
        }
        QCOMPARE(got, expected);
    }
}

// UTF-16 and UTF-32 text is decoded without the codec where that gives the
// same text: random runs of every kind of unit, marks at the start and
// inside, surrogates with and without partners, values no code point has
// and a cut last unit, each read as the start of a file and as a later
// block, must come out as the codec reads them.
void TestEncoding::wideDecodingAgreesWithTheCodecs_data()
{
    QTest::addColumn<QByteArray>("codecName");
    QTest::addColumn<int>("unitBytes");
    QTest::addColumn<bool>("bigEndian");
    QTest::newRow("UTF-16LE") << QByteArray("UTF-16LE") << 2 << false;
    QTest::newRow("UTF-16BE") << QByteArray("UTF-16BE") << 2 << true;
    QTest::newRow("UTF-32LE") << QByteArray("UTF-32LE") << 4 << false;
    QTest::newRow("UTF-32BE") << QByteArray("UTF-32BE") << 4 << true;
}

void TestEncoding::wideDecodingAgreesWithTheCodecs()
{
    QFETCH(QByteArray, codecName);
    QFETCH(int, unitBytes);
    QFETCH(bool, bigEndian);
    QTextCodec *codec = QTextCodec::codecForName(codecName);
    QVERIFY(codec);
    const QVector<uint> kinds = {'a', '\r', '\n', 0x3042, 0x6F22, 0xFEFF, 0xFFFE, 0xD83D, 0xDE00, 0xFFFF};
    const QVector<uint> wideOnly = {0x1F600, 0x20BB7, 0x110000, 0xFFFFFFFF, 0xFFFE0000};
    const auto unitBytesOf = [&](uint value) {
        QByteArray out;
        for (int k = 0; k < unitBytes; ++k) {
            const int shift = 8 * (bigEndian ? unitBytes - 1 - k : k);
            out += char((value >> shift) & 0xFF);
        }
        return out;
    };
    QRandomGenerator random{11};
    for (int round = 0; round < 600; ++round) {
        QByteArray bytes;
        const int length = int(random.bounded(12));
        for (int i = 0; i < length; ++i) {
            uint value = kinds.at(int(random.bounded(kinds.size())));
            if (unitBytes == 4 && random.bounded(6) == 0)
                value = wideOnly.at(int(random.bounded(wideOnly.size())));
            bytes += unitBytesOf(value);
        }
        if (random.bounded(4) == 0)
            bytes += char(0x41); // a cut last unit
        for (bool atStart : {true, false}) {
            QTextCodec::ConverterState state(atStart ? QTextCodec::DefaultConversion
                                                     : QTextCodec::IgnoreHeader);
            QString expected = codec->toUnicode(bytes.constData(), bytes.size(), &state);
            TextDecoder::prepareText(expected);
            const QString got = TextDecoder::decode(codec, bytes.constData(), bytes.size(), atStart);
            if (got != expected)
                QFAIL(qPrintable(
                    QStringLiteral("%1 at start %2: %3 gave %4, the codec %5")
                        .arg(QString::fromLatin1(codecName))
                        .arg(atStart)
                        .arg(QString::fromLatin1(bytes.toHex(' ')))
                        .arg(QString::fromLatin1(
                            QByteArray(reinterpret_cast<const char *>(got.utf16()), got.size() * 2)
                                .toHex(' ')))
                        .arg(QString::fromLatin1(
                            QByteArray(reinterpret_cast<const char *>(expected.utf16()), expected.size() * 2)
                                .toHex(' ')))));
        }
    }
}

// The scan for the first deciding byte goes through whole words, and a plain
// sample is judged without the full rules: both must give what a byte by
// byte reading and the rules give, wherever the deciding byte falls
// against the word edges and the sample's end.
void TestEncoding::pastAsciiAgreesWithTheSampleRules_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("headLength");
    QTest::addColumn<int>("decidingAt"); // -1: plain to the end
    QTest::addColumn<int>("deciding");
    QTest::newRow("tiny plain sample") << 3 << 4096 << -1 << 0;
    QTest::newRow("plain, shorter than the sample") << 1000 << 4096 << -1 << 0;
    QTest::newRow("plain, longer than the sample") << 20000 << 4096 << -1 << 0;
    QTest::newRow("high byte in the sample") << 20000 << 4096 << 17 << 0xE3;
    QTest::newRow("ESC in the sample, last byte") << 20000 << 4096 << 4095 << 0x1B;
    QTest::newRow("high byte just past the sample") << 20000 << 4096 << 4096 << 0x82;
    QTest::newRow("ESC in a word's last byte") << 20000 << 4096 << 8191 << 0x1B;
    QTest::newRow("high byte in the unaligned tail") << 9000 << 4096 << 8999 << 0xA4;
    QTest::newRow("odd sample length") << 5000 << 1001 << 1003 << 0x8F;
}

void TestEncoding::pastAsciiAgreesWithTheSampleRules()
{
    QFETCH(int, size);
    QFETCH(int, headLength);
    QFETCH(int, decidingAt);
    QFETCH(int, deciding);
    const char *const breaks[] = {"\n", "\r\n", "\r"};
    for (int seed = 0; seed < 12; ++seed) {
        QRandomGenerator random{quint32(seed)};
        QByteArray text;
        while (text.size() < size) {
            text += QByteArray(int(random.bounded(1, 60)), char('a' + random.bounded(26)));
            // Mostly one kind of break, so that every answer comes up.
            text += breaks[random.bounded(8) == 0 ? random.bounded(3) : seed % 3];
        }
        text.truncate(size);
        if (decidingAt >= 0) {
            text[decidingAt] = char(deciding);
            // A Japanese-looking pair after a high byte, as real files have.
            if (deciding != 0x1B && decidingAt + 1 < size)
                text[decidingAt + 1] = char(0xA2);
        }
        const uchar *data = reinterpret_cast<const uchar *>(text.constData());
        const auto naiveFrom = [&](qsizetype from) -> qsizetype {
            for (qsizetype i = from; i < size; ++i)
                if (data[i] >= 0x80 || data[i] == 0x1B)
                    return i;
            return -1;
        };
        const qsizetype naive = naiveFrom(0);
        for (qsizetype from : {0, 1, 7, 15, 16, 4097})
            QCOMPARE(firstDecidingByte(data, qMin<qsizetype>(from, size), size),
                     naiveFrom(qMin<qsizetype>(from, size)));

        // The rules, written out: the sample decides unless it is plain and
        // a deciding byte comes after it, then the stretch around that byte.
        const uint head = uint(qMin(size, headLength));
        int expectedBreak = LineBreak::CrLf, gotBreak = LineBreak::CrLf;
        bool expectedBom = false, gotBom = false;
        int expected;
        if (naive >= qsizetype(head)) {
            const qsizetype from = qMax<qsizetype>(0, naive - headLength);
            const qsizetype end = qMin<qsizetype>(size, naive + headLength);
            expected = autoDetectCode(data + from, uint(end - from), &expectedBreak, &expectedBom, 2048);
        } else {
            expected = autoDetectCode(data, head, &expectedBreak, &expectedBom, 2048);
        }
        const int got = autoDetectCodePastAscii(data, size, uint(headLength), &gotBreak, &gotBom, 2048);
        QCOMPARE(describe(got), describe(expected));
        QCOMPARE(describeLineBreak(gotBreak), describeLineBreak(expectedBreak));
        QCOMPARE(gotBom, expectedBom);
    }
}

void TestEncoding::sameResultsOnManyThreads()
{
    QVERIFY(dir.isValid());
    const ScanSettings settings;
    QString text;
    for (int i = 0; i < 20; ++i)
        text += japaneseLines(QStringLiteral("\r\n"));
    QStringList paths;
    QVector<int> expected;
    for (const char *codec :
         {"Shift-JIS", "EUC-JP", "ISO 2022-JP", "UTF-8", "UTF-16BE", "UTF-16LE", "UTF-32BE", "UTF-32LE"}) {
        const QString path = dir.filePath(QStringLiteral("threads-%1.txt").arg(QLatin1String(codec)));
        QVERIFY(writeFile(path, encoded(codec, text)));
        int lineBreak = 2;
        bool bom = false;
        paths << path;
        expected << getFileCodeSet(path, &lineBreak, &bom, settings);
    }
    QCOMPARE(expected, QVector<int>({1, 2, 3, 4, 5, 6, 7, 8}));

    // Plain threads rather than a pool: their start and join are visible to
    // the thread sanitizer, which cannot see inside an uninstrumented Qt.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                const int i = (t + round) % paths.size();
                int lineBreak = 2;
                bool bom = false;
                if (getFileCodeSet(paths.at(i), &lineBreak, &bom, settings) != expected.at(i)
                    || lineBreak != 2)
                    ++mismatches;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(mismatches.load(), 0);
}

// Rows mostly come in pairs on both sides of a range's edge: U+083F is fine and U+0840 is not,
// U+08FF is not and U+0900 is fine. The u suffix is needed because the column holds uint.
void TestEncoding::implausibleValues_data()
{
    QTest::addColumn<uint>("value");
    QTest::addColumn<bool>("implausible");
    QTest::newRow("U+0000") << 0x0000u << false;
    QTest::newRow("U+083F, end of the first range") << 0x083Fu << false;
    QTest::newRow("U+0840") << 0x0840u << true;
    QTest::newRow("U+08FF") << 0x08FFu << true;
    QTest::newRow("U+0900") << 0x0900u << false;
    QTest::newRow("U+1C7F") << 0x1C7Fu << false;
    QTest::newRow("U+1C80") << 0x1C80u << true;
    QTest::newRow("U+1CCF") << 0x1CCFu << true;
    QTest::newRow("U+1CD0") << 0x1CD0u << false;
    QTest::newRow("U+2FDF") << 0x2FDFu << false;
    QTest::newRow("U+2FE0") << 0x2FE0u << true;
    QTest::newRow("U+2FEF") << 0x2FEFu << true;
    QTest::newRow("U+2FF0") << 0x2FF0u << false;
    QTest::newRow("U+3000") << 0x3000u << false;
    QTest::newRow("U+A9DF") << 0xA9DFu << false;
    QTest::newRow("U+A9E0") << 0xA9E0u << true;
    QTest::newRow("U+AAE0") << 0xAAE0u << true;
    QTest::newRow("U+ABBF") << 0xABBFu << true;
    QTest::newRow("U+ABC0") << 0xABC0u << false;
    // A surrogate is no character by itself, but UTF-16 text is read in single units, so it must
    // not count as implausible here.
    QTest::newRow("U+D800 high surrogate") << 0xD800u << false;
    QTest::newRow("U+FFFF") << 0xFFFFu << false;
    QTest::newRow("U+101FF") << 0x101FFu << false;
    QTest::newRow("U+10200") << 0x10200u << true;
    QTest::newRow("U+1027E") << 0x1027Eu << true;
    QTest::newRow("U+1027F") << 0x1027Fu << false;
    QTest::newRow("U+108FE") << 0x108FEu << true;
    QTest::newRow("U+108FF") << 0x108FFu << false;
    QTest::newRow("U+11FFF") << 0x11FFFu << false;
    QTest::newRow("U+1F0FE") << 0x1F0FEu << true;
    QTest::newRow("U+20000") << 0x20000u << false;
    QTest::newRow("U+2A6E0") << 0x2A6E0u << true;
    QTest::newRow("U+2FA1F") << 0x2FA1Fu << false;
    QTest::newRow("U+2FA20") << 0x2FA20u << true;
    QTest::newRow("U+E007F") << 0xE007Fu << false;
    QTest::newRow("U+E0080") << 0xE0080u << true;
    QTest::newRow("U+E00FF") << 0xE00FFu << true;
    QTest::newRow("U+E0100") << 0xE0100u << false;
    QTest::newRow("U+E01F0") << 0xE01F0u << true;
    QTest::newRow("U+EFFFF") << 0xEFFFFu << true;
    QTest::newRow("U+F0000") << 0xF0000u << false;
    QTest::newRow("U+10FFFF, the last code point") << 0x10FFFFu << false;
    // One past the last code point; from here up no value can be a character.
    QTest::newRow("0x110000") << 0x110000u << true;
    QTest::newRow("0xFFFFFFFF") << 0xFFFFFFFFu << true;
}

void TestEncoding::implausibleValues()
{
    QFETCH(uint, value);
    QFETCH(bool, implausible);
    QCOMPARE(isImplausible(value), implausible);
}

void TestEncoding::binarySamples_data()
{
    QTest::addColumn<QByteArray>("sample");
    QTest::addColumn<bool>("zeroRun");
    QTest::addColumn<bool>("binary");
    QTest::newRow("three zero bytes") << hex("000000") << false << false;
    QTest::newRow("four zero bytes") << hex("00000000") << true << true;
    QTest::newRow("zero run at the end") << QByteArray("text") + hex("00000000") << true << true;
    QTest::newRow("zero runs of three only") << hex("41000000420000004300") << false << false;
    QTest::newRow("executable header") << hex("7F454C4602010100000000000000000003003E00") << true << true;
    QTest::newRow("UTF-16LE mark before zero characters") << hex("FFFE41000000000042000A00") << true << true;
    QTest::newRow("UTF-8 mark before a zero run") << hex("EFBBBF610000000062") << true << true;
    QTest::newRow("UTF-32LE a and U+3000") << hex("6100000000300000") << true << false;
    QTest::newRow("UTF-32LE a and U+3000 with mark") << hex("FFFE00006100000000300000") << true << false;
    QTest::newRow("UTF-32BE U+3000 and a") << hex("0000300000000061") << true << false;
    QTest::newRow("UTF-32BE U+3000 and a with mark") << hex("0000FEFF0000300000000061") << true << false;
    QTest::newRow("UTF-32LE with an implausible unit") << hex("610000000000110061000000") << true << true;
    QTest::newRow("plain text") << QByteArray("no zero byte here\n") << false << false;
}

void TestEncoding::binarySamples()
{
    QFETCH(QByteArray, sample);
    QFETCH(bool, zeroRun);
    QFETCH(bool, binary);
    const uchar *bytes = reinterpret_cast<const uchar *>(sample.constData());
    QCOMPARE(hasZeroRun(bytes, uint(sample.size())), zeroRun);
    QCOMPARE(isBinarySample(bytes, uint(sample.size()), 2048), binary);
}

void TestEncoding::utf32FileIsReadAsText_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("bom");
    const QString text = QString::fromUtf8("a　b 全角スペースの後\r\n");
    QTest::newRow("UTF-32LE") << encoded("UTF-32LE", text) << 8 << false;
    QTest::newRow("UTF-32LE with mark") << mark("UTF-32LE") + encoded("UTF-32LE", text) << 8 << true;
    QTest::newRow("UTF-32BE") << encoded("UTF-32BE", text) << 7 << false;
    QTest::newRow("UTF-32BE with mark") << mark("UTF-32BE") + encoded("UTF-32BE", text) << 7 << true;
    QTest::newRow("binary stays binary") << hex("7F454C4602010100000000000000000003003E00") << -2 << false;
}

void TestEncoding::utf32FileIsReadAsText()
{
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    QFETCH(bool, bom);
    QVERIFY(content.contains(QByteArray(4, '\0')));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wide.txt"));
    QVERIFY(writeFile(path, content));
    int lineBreak = 2;
    bool gotBom = false;
    QCOMPARE(describe(getFileCodeSet(path, &lineBreak, &gotBom, ScanSettings())), describe(code));
    QCOMPARE(gotBom, bom);
}

void TestEncoding::fileSample_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("codechksize");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("lineBreak");
    // One line is 13 bytes, so eight make 104. A codechksize of 104 therefore ends the sample
    // exactly before whatever a row appends.
    const QByteArray text = repeated("line of text\n", 8); // 104 bytes
    QTest::newRow("empty file") << QByteArray() << 4096 << 1 << 2;
    QTest::newRow("zero run inside the sample") << text + hex("00000000") << 4096 << -2 << 2;
    QTest::newRow("zero run past the sample") << text + hex("00000000") << 104 << 4 << 1;
    QTest::newRow("escape inside the sample") << text + "\x1b$B" << 4096 << 3 << 1;
    QTest::newRow("escape past the sample") << text + "\x1b$B" << 104 << 4 << 1;
    // The sample is just the word "line". Below 5 bytes the answer is Shift-JIS and CRLF, even
    // though the whole file uses LF.
    QTest::newRow("sample shorter than 5 bytes") << text << 4 << 1 << 2;
    QTest::newRow("Shift-JIS file") << encoded("Shift-JIS", japaneseLines("\r\n")) << 4096 << 1 << 2;
}

void TestEncoding::fileSample()
{
    QFETCH(QByteArray, content);
    QFETCH(int, codechksize);
    QFETCH(int, code);
    QFETCH(int, lineBreak);
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sample.txt"));
    QVERIFY(writeFile(path, content));
    ScanSettings settings;
    settings.codechksize = codechksize;
    // The binary row expects 2, so it passes whether the wrapper leaves this value alone or writes
    // CRLF.
    int gotLineBreak = 2;
    bool bom = false;
    QCOMPARE(describe(getFileCodeSet(path, &gotLineBreak, &bom, settings)), describe(code));
    QCOMPARE(describeLineBreak(gotLineBreak), describeLineBreak(lineBreak));
    QCOMPARE(bom, false);
}

void TestEncoding::unopenableFileGivesFallbacks_data()
{
    QTest::addColumn<QString>("path");
    QVERIFY(dir.isValid());
    QTest::newRow("missing file") << dir.filePath(QStringLiteral("missing.txt"));
    // The folder exists but cannot be opened as a file, so it must end in the same fallbacks as a
    // missing path.
    QTest::newRow("folder") << dir.path();
}

void TestEncoding::unopenableFileGivesFallbacks()
{
    QFETCH(QString, path);
    ScanSettings settings;
    // All three fallbacks differ from what the results start with or would be for an empty file
    // (1, 2 and false), so a match shows they came from the settings.
    settings.newfile_codeset = 6;
    settings.newfile_lb = 0;
    settings.newfile_bom = true;
    int lineBreak = 2;
    bool bom = false;
    QCOMPARE(getFileCodeSet(path, &lineBreak, &bom, settings), 6);
    QCOMPARE(lineBreak, 0);
    QCOMPARE(bom, true);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestEncoding)

#include "tst_encoding.moc"
