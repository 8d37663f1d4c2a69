#include "keywordprefilter.h"

#include <QVector>
#include <QtEndian>

#include "engine/caseclasses.h"
#include "engine/codecsequences.h"
#include "engine/wholeword.h"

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
    : cs(cs)
{
    if (literal.contains(QLatin1Char('\n')) || literal.contains(QLatin1Char('\r'))) {
        impossible = true;
        return;
    }
    chars = literal.toUcs4();
}

// The longest run of characters with a safe byte form in one encoding. The
// multi-byte codecs' tables cost milliseconds to learn, so each form is
// encoded when a loader first meets a file in it.
void KeywordPrefilter::build(TextDecoder::Form form) const
{
    QByteArray best, run;
    bool bestCaseless = false, runCaseless = false;
    int bestLen = 0, runLen = 0;
    for (int i = 0; i <= chars.size(); ++i) {
        bool caseless = false;
        // In the wide forms a "?" may also be read from a surrogate without
        // its partner, which has other bytes.
        const bool readFromOthers = i < chars.size() && chars.at(i) == '?' && TextDecoder::unitSize(form) > 1;
        const QByteArray bytes = i < chars.size() && !readFromOthers
                                     ? charBytes(chars.at(i), cs, form, &caseless)
                                     : QByteArray();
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

const ByteFinder *KeywordPrefilter::finder(TextDecoder::Form form) const
{
    if (form == TextDecoder::Generic || impossible || chars.isEmpty())
        return nullptr;
    std::call_once(built[form], [this, form] { build(form); });
    return finders[form].get();
}

void KeywordPrefilter::prepareAll() const
{
    for (int form = TextDecoder::Utf8; form <= TextDecoder::Utf32BE; ++form)
        finder(TextDecoder::Form(form));
}

bool KeywordPrefilter::isPlainPattern(const QString &pattern)
{
    static const QString operators = QStringLiteral("\\^$.*+?()[]{}|");
    for (QChar c : pattern)
        if (operators.contains(c))
            return false;
    return true;
}

QString KeywordPrefilter::regexpLiteral(const QString &pattern)
{
    // Every match of a whole-word pattern is a match of the pattern within.
    const QString inner = WholeWord::unwrap(pattern);
    if (!inner.isEmpty())
        return regexpLiteral(inner);
    if (pattern.contains(QLatin1Char('|')))
        return QString();
    static const QString operators = QStringLiteral("\\^$.*+?()[]{}|");
    auto isHex = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
               || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
               || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    };
    QString best, run;
    auto endRun = [&] {
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    int depth = 0;
    const int n = pattern.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            // An escape is no plain character; a code or a back reference
            // takes the digits after it as well.
            endRun();
            if (++i < n) {
                const QChar e = pattern.at(i);
                if (e == QLatin1Char('x') || e.isDigit())
                    while (i + 1 < n && isHex(pattern.at(i + 1)))
                        ++i;
            }
            continue;
        }
        if (c == QLatin1Char('[')) {
            // A class up to its closing bracket; a "]" right after the
            // opening (or after "^") belongs to the class.
            endRun();
            int j = i + 1;
            if (j < n && pattern.at(j) == QLatin1Char('^'))
                ++j;
            if (j < n && pattern.at(j) == QLatin1Char(']'))
                ++j;
            while (j < n && pattern.at(j) != QLatin1Char(']')) {
                if (pattern.at(j) == QLatin1Char('\\'))
                    ++j;
                ++j;
            }
            if (j >= n)
                return QString();
            i = j;
            continue;
        }
        if (c == QLatin1Char('{')) {
            // A quantifier's bounds are no text.
            endRun();
            const int close = pattern.indexOf(QLatin1Char('}'), i + 1);
            if (close < 0)
                return QString();
            i = close;
            continue;
        }
        if (c == QLatin1Char('(')) {
            endRun();
            ++depth;
            continue;
        }
        if (c == QLatin1Char(')')) {
            endRun();
            if (--depth < 0)
                return QString();
            continue;
        }
        if (depth > 0 || operators.contains(c)) {
            endRun();
            continue;
        }
        const QChar next = i + 1 < n ? pattern.at(i + 1) : QChar();
        if (next == QLatin1Char('*') || next == QLatin1Char('?') || next == QLatin1Char('{')) {
            // The character may be absent.
            endRun();
            continue;
        }
        run += c;
        if (next == QLatin1Char('+'))
            endRun();
    }
    if (depth != 0)
        return QString();
    endRun();
    return best;
}

QString KeywordPrefilter::requiredLiteral(const QString &keyword1, bool useRegexp)
{
    if (!useRegexp)
        return keyword1;
    if (isPlainPattern(keyword1))
        return keyword1;
    // The whole-word form of a plain word.
    const QString inner = WholeWord::unwrap(keyword1);
    return !inner.isEmpty() && isPlainPattern(inner) ? inner : QString();
}
