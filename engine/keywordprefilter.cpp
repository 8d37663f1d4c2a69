#include "keywordprefilter.h"

#include <QVector>
#include <QtEndian>

#include "engine/caseclasses.h"
#include "engine/codecsequences.h"

namespace {

// The unique bytes of one code point in a form, or empty.
QByteArray unitBytes(uint c, TextDecoder::Form form)
{
    QByteArray out;
    switch (form) {
    case TextDecoder::Utf8:
        return QString::fromUcs4(&c, 1).toUtf8();
    case TextDecoder::ShiftJis:
        return CodecSequences::forShiftJis().uniqueBytes(c);
    case TextDecoder::EucJp:
        return CodecSequences::forEucJp().uniqueBytes(c);
    case TextDecoder::Utf16LE:
    case TextDecoder::Utf16BE: {
        const QString s = QString::fromUcs4(&c, 1);
        for (QChar ch : s) {
            const ushort u = ch.unicode();
            if (form == TextDecoder::Utf16LE) {
                out += char(u & 0xFF);
                out += char(u >> 8);
            } else {
                out += char(u >> 8);
                out += char(u & 0xFF);
            }
        }
        return out;
    }
    case TextDecoder::Utf32LE:
    case TextDecoder::Utf32BE:
        for (int i = 0; i < 4; ++i) {
            const int shift = form == TextDecoder::Utf32LE ? 8 * i : 8 * (3 - i);
            out += char((c >> shift) & 0xFF);
        }
        return out;
    case TextDecoder::Generic:
        break;
    }
    return out;
}

// The bytes of one keyword character, or empty when a byte search for it is
// not safe; *caseless is set when its ASCII letter byte must be compared
// without case.
QByteArray charBytes(uint c, Qt::CaseSensitivity cs, TextDecoder::Form form, bool *caseless)
{
    *caseless = false;
    if (c == QChar::ReplacementCharacter || (c >= 0xD800 && c <= 0xDFFF))
        return QByteArray();
    if (cs == Qt::CaseSensitive)
        return unitBytes(c, form);
    switch (CaseClasses::classify(c)) {
    case CaseClasses::Exact:
        return unitBytes(c, form);
    case CaseClasses::AsciiPair: {
        const uint lower = QChar::toLower(c);
        const uint upper = QChar::toUpper(c);
        const QByteArray lo = unitBytes(lower, form);
        const QByteArray up = unitBytes(upper, form);
        // Both forms must be the same bytes apart from the letter's case.
        if (lo.isEmpty() || lo.size() != up.size() || lo.toLower() != up.toLower())
            return QByteArray();
        *caseless = true;
        return lo;
    }
    case CaseClasses::Other:
        break;
    }
    return QByteArray();
}

} // namespace

KeywordPrefilter::KeywordPrefilter(const QString &literal, Qt::CaseSensitivity cs)
{
    if (literal.contains(QLatin1Char('\n')) || literal.contains(QLatin1Char('\r'))) {
        impossible = true;
        return;
    }
    if (literal.isEmpty())
        return;
    const QVector<uint> chars = literal.toUcs4();
    const TextDecoder::Form forms[] = {TextDecoder::Utf8, TextDecoder::ShiftJis, TextDecoder::EucJp,
                                       TextDecoder::Utf16LE, TextDecoder::Utf16BE,
                                       TextDecoder::Utf32LE, TextDecoder::Utf32BE};
    for (TextDecoder::Form form : forms) {
        // The longest run of characters with a safe byte form.
        QByteArray best, run;
        bool bestCaseless = false, runCaseless = false;
        int bestLen = 0, runLen = 0;
        for (int i = 0; i <= chars.size(); ++i) {
            bool caseless = false;
            const QByteArray bytes = i < chars.size() ? charBytes(chars.at(i), cs, form, &caseless) : QByteArray();
            if (bytes.isEmpty()) {
                if (runLen > bestLen) {
                    best = run;
                    bestLen = runLen;
                    bestCaseless = runCaseless;
                }
                run.clear();
                runLen = 0;
                runCaseless = false;
                continue;
            }
            run += bytes;
            ++runLen;
            runCaseless = runCaseless || caseless;
        }
        if (bestLen > 0)
            finders[form].reset(new ByteFinder(best, bestCaseless));
    }
}

const ByteFinder *KeywordPrefilter::finder(TextDecoder::Form form) const
{
    return finders[form].get();
}

bool KeywordPrefilter::isPlainPattern(const QString &pattern)
{
    static const QString operators = QStringLiteral("\\^$.*+?()[]{}|");
    for (QChar c : pattern)
        if (operators.contains(c))
            return false;
    return true;
}

QString KeywordPrefilter::requiredLiteral(const QString &keyword1, bool useRegexp)
{
    if (!useRegexp)
        return keyword1;
    if (isPlainPattern(keyword1))
        return keyword1;
    // The whole-word form of a plain word: "\b" + word + "\b".
    const QString edge = QStringLiteral("\\b");
    if (keyword1.size() > 4 && keyword1.startsWith(edge) && keyword1.endsWith(edge)) {
        const QString inner = keyword1.mid(2, keyword1.size() - 4);
        if (isPlainPattern(inner))
            return inner;
    }
    return QString();
}
