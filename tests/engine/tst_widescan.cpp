// The loops that run a vector's width at a time (the literal search, the
// line-break count, the preparation of decoded text) give what a reading one
// byte or unit at a time gives, at every width this processor runs: at every
// alignment of the data, with hits and breaks at the first and last byte and
// across the edges of the vectors and of the rounds they are summed in.
#include <QtTest>

#include <QRandomGenerator>
#include <QTextCodec>

#include "engine/breakcounter.h"
#include "engine/bytefinder.h"
#include "engine/textdecoder.h"
#include "platform/simdwidth.h"

Q_DECLARE_METATYPE(SimdWidth::Width)

namespace {

const char *widthName(SimdWidth::Width width)
{
    switch (width) {
    case SimdWidth::Scalar:
        return "bytes";
    case SimdWidth::Sse2:
        return "16 bytes";
    case SimdWidth::Avx2:
        return "32 bytes";
    }
    return "?";
}

void skipUnlessRun(SimdWidth::Width width)
{
    if (SimdWidth::atMost(width) != width)
        QSKIP("this processor does not run that width");
}

// The first start at or after from where needle lies in hay, the ASCII
// letters compared without case when caseless.
qsizetype plainFind(const QByteArray &hay, const QByteArray &needle, qsizetype from, bool caseless)
{
    const auto fold = [caseless](char c) { return caseless && c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    for (qsizetype at = from; at + needle.size() <= hay.size(); ++at) {
        qsizetype i = 0;
        while (i < needle.size() && fold(hay.at(at + i)) == fold(needle.at(i)))
            ++i;
        if (i == needle.size())
            return at;
    }
    return -1;
}

// The breaks as the decoded text has them: every one a line feed there.
qint64 textBreaks(const QByteArray &bytes)
{
    QTextCodec *latin = QTextCodec::codecForName("ISO-8859-1");
    return TextDecoder::decode(latin, bytes.constData(), bytes.size()).count(QLatin1Char('\n'));
}

// Decoded text made ready for matching the slow way: each CRLF and each
// lone CR a LF, then each surrogate without its partner a "?".
QString preparedCharByChar(const QString &text)
{
    QString breaks;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('\r')) {
            breaks += text.at(i);
            continue;
        }
        breaks += QLatin1Char('\n');
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
    }
    QString out;
    for (int i = 0; i < breaks.size(); ++i) {
        const QChar c = breaks.at(i);
        if (c.isHighSurrogate() && i + 1 < breaks.size() && breaks.at(i + 1).isLowSurrogate()) {
            out += c;
            out += breaks.at(++i);
        } else {
            out += c.isSurrogate() ? QChar(QLatin1Char('?')) : c;
        }
    }
    return out;
}

} // namespace

class TestWideScan : public QObject
{
    Q_OBJECT

private slots:
    // Haystacks of the needle's own bytes in both cases, so that candidates
    // and near misses abound, long enough for several rounds of the widest
    // loop, copied to each alignment and searched from many starts.
    void finderAgreesWithAPlainSearch_data()
    {
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<bool>("caseless");
        QTest::addColumn<SimdWidth::Width>("width");
        const struct
        {
            const char *name;
            QByteArray needle;
            bool caseless;
        } needles[] = {
            {"two bytes", "ab", false},
            {"identifier", "sched_setattr", false},
            {"needle longer than a vector", QByteArray(40, 'x') + "y" + QByteArray(30, 'x'), false},
            {"caseless word", "FileName", true},
            {"caseless, letters at both ends only", "a--_z", true},
            {"caseless, digits at both ends", "1a_B2", true},
            {"Shift-JIS bytes", "\x83\x74\x83\x40\x83\x43", false},
            {"caseless around high bytes",
             "\xe3\x83"
             "A\xe3",
             true},
            // 0x40 ORed with the case bit is 0x60: neither may stand for the
            // other.
            {"caseless, @ and `", "@x`", true},
        };
        for (const auto &n : needles)
            for (const SimdWidth::Width width : {SimdWidth::Scalar, SimdWidth::Sse2, SimdWidth::Avx2})
                QTest::addRow("%s, %s", n.name, widthName(width)) << n.needle << n.caseless << width;
    }
    void finderAgreesWithAPlainSearch()
    {
        QFETCH(QByteArray, needle);
        QFETCH(bool, caseless);
        QFETCH(SimdWidth::Width, width);
        skipUnlessRun(width);
        const ByteFinder finder(needle, caseless, width);
        const QByteArray alphabet = needle + needle.toUpper() + "\n @`";
        QRandomGenerator random(11);
        for (int round = 0; round < 300; ++round) {
            QByteArray hay;
            const int size = int(random.bounded(300));
            for (int i = 0; i < size; ++i)
                hay += alphabet.at(int(random.bounded(alphabet.size())));
            // The needle at the first byte, ending at the last, or anywhere,
            // in a mixed case when allowed.
            if (size >= needle.size() && round % 4 != 3) {
                const int last = size - needle.size();
                const int at = round % 4 == 0 ? 0 : round % 4 == 1 ? last : int(random.bounded(last + 1));
                for (int i = 0; i < needle.size(); ++i) {
                    const char c = needle.at(i);
                    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                    hay[at + i] = caseless && letter && random.bounded(2) ? char(c ^ 0x20) : c;
                }
            }
            const int align = round % 32;
            const QByteArray placed = QByteArray(align, '\0') + hay;
            const char *data = placed.constData() + align;
            for (qsizetype from = 0; from <= hay.size(); from += 1 + from / 16)
                QCOMPARE(finder.find(data, hay.size(), from), plainFind(hay, needle, from, caseless));
        }
    }

    void breaksCountedAsTheTextHasThem_data()
    {
        QTest::addColumn<SimdWidth::Width>("width");
        for (const SimdWidth::Width width : {SimdWidth::Scalar, SimdWidth::Sse2, SimdWidth::Avx2})
            QTest::newRow(widthName(width)) << width;
    }
    // A CRLF is one break, also when a vector, a round or the loops' end
    // falls between its two bytes; a lone CR is one. Runs of breaks alone
    // fill every lane of a batch, which must not overflow.
    void breaksCountedAsTheTextHasThem()
    {
        QFETCH(SimdWidth::Width, width);
        skipUnlessRun(width);
        QRandomGenerator random(5);
        for (int round = 0; round < 600; ++round) {
            const bool longRun = round % 50 == 0;
            const int length = longRun ? int(random.bounded(9000, 40000)) : int(random.bounded(300));
            const char *bytes = longRun ? (round % 100 == 0 ? "\n" : "\r\n") : "a\r\n";
            const int choices = int(strlen(bytes));
            QByteArray data(round % 32, '\0');
            for (int i = 0; i < length; ++i)
                data += bytes[random.bounded(choices)];
            const QByteArray text = data.mid(round % 32);
            QCOMPARE(BreakCounter::count(data.constData() + round % 32, text.size(), width),
                     textBreaks(text));
        }
        for (const char *only : {"\n", "\r", "\r\n"}) {
            const QByteArray run = QByteArray(only).repeated(50000);
            QCOMPARE(BreakCounter::count(run.constData(), run.size(), width), qint64(50000));
        }
    }

    // Runs of breaks and surrogates in every mix, pairs split by a vector's
    // edge, and a mid-string copy (the search's blocks are such copies).
    void decodedTextPreparedAsReadCharByChar()
    {
        const QChar units[] = {QLatin1Char('a'), QLatin1Char('\r'), QLatin1Char('\n'), QChar(0x3042),
                               QChar(0xD83D),    QChar(0xDE00),     QChar(0xDBFF),     QChar(0xDC00)};
        QRandomGenerator random(9);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            const int length = int(random.bounded(round % 10 == 0 ? 2000 : 40));
            for (int i = 0; i < length; ++i)
                text += units[random.bounded(round % 3 == 0 ? 3 : 8)];
            QString prepared = text.mid(round % 8);
            const QString expected = preparedCharByChar(prepared);
            TextDecoder::prepareText(prepared);
            QCOMPARE(prepared, expected);
        }
        QString fixture = QStringLiteral("a\r\nb\rc\n\r\r\n");
        fixture += QChar(0xD800);
        fixture += QStringLiteral("xyzuvw");
        fixture += QChar(0xD83D);
        fixture += QChar(0xDE00);
        fixture += QChar(0xDC00);
        TextDecoder::prepareText(fixture);
        QCOMPARE(fixture, QStringLiteral("a\nb\nc\n\n\n?xyzuvw\U0001F600?"));
    }
};

QTEST_GUILESS_MAIN(TestWideScan)
#include "tst_widescan.moc"
