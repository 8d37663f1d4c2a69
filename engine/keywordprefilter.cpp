// The text every match of keyword 1 contains, and its byte forms in each
// encoding, so that lines without it are never decoded.
#include "keywordprefilter.h"

#include <QVector>
#include <QtEndian>

#include "engine/caseclasses.h"
#include "engine/codecsequences.h"
#include "engine/literalset.h"
#include "platform/wholeword.h"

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

namespace {

// The longest run of chars with a safe byte form in form: its bytes, and
// whether an ASCII letter of it is compared without case; empty when none.
QByteArray longestSafeRun(const QVector<uint> &chars, Qt::CaseSensitivity cs, TextDecoder::Form form,
                          bool *bestCaseless)
{
    QByteArray best, run;
    bool runCaseless = false;
    int bestLen = 0, runLen = 0;
    *bestCaseless = false;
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
                *bestCaseless = runCaseless;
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
    return best;
}

} // namespace

// The longest run of characters with a safe byte form in one encoding. The
// multi-byte codecs' tables cost milliseconds to learn, so each form is
// encoded when a loader first meets a file in it.
void KeywordPrefilter::build(TextDecoder::Form form) const
{
    bool caseless = false;
    const QByteArray best = longestSafeRun(chars, cs, form, &caseless);
    if (!best.isEmpty())
        finders[form].reset(new ByteFinder(best, caseless));
}

// One needle per alternative, or no set when one of them has no safe bytes.
void KeywordPrefilter::buildSet(TextDecoder::Form form) const
{
    QVector<LiteralSet::Needle> needles;
    for (const QVector<uint> &alternative : alternatives) {
        LiteralSet::Needle needle;
        needle.bytes = longestSafeRun(alternative, cs, form, &needle.caseless);
        if (needle.bytes.isEmpty())
            return;
        needles.append(needle);
    }
    sets[form] = LiteralSet::make(needles);
}

void KeywordPrefilter::setAlternatives(const QStringList &literals)
{
    alternatives.clear();
    if (literals.size() < 2 || !LiteralSet::available())
        return;
    for (const QString &literal : literals) {
        if (literal.isEmpty() || literal.contains(QLatin1Char('\n')) || literal.contains(QLatin1Char('\r'))) {
            alternatives.clear();
            return;
        }
        alternatives.append(literal.toUcs4());
    }
}

const LiteralSet *KeywordPrefilter::literalSet(TextDecoder::Form form) const
{
    if (form == TextDecoder::Generic || alternatives.isEmpty())
        return nullptr;
    std::call_once(setBuilt[form], [this, form] { buildSet(form); });
    return sets[form].get();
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
    for (int form = TextDecoder::Utf8; form <= TextDecoder::Utf32BE; ++form) {
        finder(TextDecoder::Form(form));
        literalSet(TextDecoder::Form(form));
    }
}

bool KeywordPrefilter::isPlainPattern(const QString &pattern)
{
    static const QString operators = QStringLiteral("\\^$.*+?()[]{}|");
    for (QChar c : pattern)
        if (operators.contains(c))
            return false;
    return true;
}

namespace {

// The last position of the escape that starts at i. An escape is no plain
// character; the name, code or number after it ("\\p{Han}", "\\pL",
// "\\k<name>", "\\g-1", "\\x{3042}", "\\x41", "\\cA", "\\12") goes with it.
int escapeEnd(const QString &pattern, int i)
{
    const int n = pattern.size();
    if (++i >= n)
        return i;
    const QChar e = pattern.at(i);
    if (e.isDigit()) {
        while (i + 1 < n && pattern.at(i + 1).isDigit())
            ++i;
        return i;
    }
    if (!QStringLiteral("pPkgxoNc").contains(e) || i + 1 >= n)
        return i;
    const QChar open = pattern.at(i + 1);
    const int pair = QStringLiteral("{<'").indexOf(open);
    if (pair >= 0) {
        const int close = pattern.indexOf(QStringLiteral("}>'").at(pair), i + 2);
        return close < 0 ? n - 1 : close;
    }
    if (e == QLatin1Char('p') || e == QLatin1Char('P') || e == QLatin1Char('c'))
        return i + 1;
    if (e == QLatin1Char('x')) {
        const QString hex = QStringLiteral("0123456789abcdefABCDEF");
        for (int k = 0; k < 2 && i + 1 < n && hex.contains(pattern.at(i + 1)); ++k)
            ++i;
        return i;
    }
    if (e == QLatin1Char('g') && (open == QLatin1Char('-') || open == QLatin1Char('+')))
        ++i;
    while (i + 1 < n && pattern.at(i + 1).isDigit())
        ++i;
    return i;
}

// Whether a pattern changes its own reading: inline options ("(?i)",
// "(?x)", "(?-i:", "(?^)") or quoted text ("\\Q…\\E"). No literal is read
// from such a pattern.
bool changesItsReading(const QString &pattern)
{
    const int n = pattern.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 < n && pattern.at(i + 1) == QLatin1Char('Q'))
                return true;
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = KeywordPrefilter::classEnd(pattern, i);
            if (end < 0)
                return true;
            i = end;
        } else if (c == QLatin1Char('(') && i + 2 < n && pattern.at(i + 1) == QLatin1Char('?')) {
            const QChar f = pattern.at(i + 2);
            if (f.isLetter() || f == QLatin1Char('-') || f == QLatin1Char('^'))
                return true;
        }
    }
    return false;
}

// The longest run of plain characters a pattern's matches all contain, as
// regexpLiteral reads it: one step per character or construct.
class LiteralRuns
{
public:
    explicit LiteralRuns(const QString &pattern)
        : pattern(pattern)
    {
    }

    // The longest run, or empty when the pattern is malformed.
    QString longest()
    {
        for (int i = 0; i < pattern.size(); ++i) {
            i = step(i);
            if (i < 0)
                return QString();
        }
        if (depth != 0)
            return QString();
        endRun();
        return best;
    }

private:
    void endRun()
    {
        if (run.size() > best.size())
            best = run;
        run.clear();
    }

    // Reads the character or construct at i; the last position it took,
    // or -1 for a malformed pattern.
    int step(int i)
    {
        static const QString operators = QStringLiteral("\\^$.*+?()[]{}|");
        const QChar c = pattern.at(i);
        if (depth > 0 || operators.contains(c)) {
            endRun();
            return construct(c, i);
        }
        const QChar next = i + 1 < pattern.size() ? pattern.at(i + 1) : QChar();
        if (next == QLatin1Char('*') || next == QLatin1Char('?') || next == QLatin1Char('{')) {
            // The character may be absent.
            endRun();
            return i;
        }
        run += c;
        if (next == QLatin1Char('+'))
            endRun();
        return i;
    }

    // An escape, a class, a quantifier's bounds (no text), a group (nothing
    // inside counts) or another operator.
    int construct(QChar c, int i)
    {
        if (c == QLatin1Char('\\'))
            return escapeEnd(pattern, i);
        if (c == QLatin1Char('['))
            return KeywordPrefilter::classEnd(pattern, i);
        if (c == QLatin1Char('{'))
            return pattern.indexOf(QLatin1Char('}'), i + 1);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            return -1;
        return i;
    }

    const QString &pattern;
    QString best, run;
    int depth = 0;
};

// The alternatives of pattern at its top level (outside groups and
// classes), or one text when it has none; empty when malformed.
QStringList topAlternatives(const QString &pattern)
{
    QStringList out;
    int depth = 0, from = 0;
    const int n = pattern.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            i = escapeEnd(pattern, i);
        } else if (c == QLatin1Char('[')) {
            i = KeywordPrefilter::classEnd(pattern, i);
            if (i < 0)
                return {};
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0)
                return {};
        } else if (c == QLatin1Char('|') && depth == 0) {
            out.append(pattern.mid(from, i - from));
            from = i + 1;
        }
    }
    if (depth != 0)
        return {};
    out.append(pattern.mid(from));
    return out;
}

// What a pattern that is one plain or capturing group holds, or a null
// string.
QString groupBody(const QString &pattern)
{
    if (!pattern.startsWith(QLatin1Char('(')) || !pattern.endsWith(QLatin1Char(')')))
        return QString();
    const int open = pattern.startsWith(QLatin1String("(?:")) ? 3 : 1;
    if (open == 1 && pattern.size() > 1 && pattern.at(1) == QLatin1Char('?'))
        return QString();
    const QString body = pattern.mid(open, pattern.size() - open - 1);
    // "(a)|(b)" starts and ends alike without being one group.
    const QStringList parts = topAlternatives(body);
    if (parts.isEmpty())
        return QString();
    int depth = 0;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == QLatin1Char('\\'))
            i = escapeEnd(body, i);
        else if (c == QLatin1Char('['))
            i = KeywordPrefilter::classEnd(body, i);
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            return QString();
    }
    return body;
}

} // namespace

int KeywordPrefilter::classEnd(const QString &pattern, int i)
{
    const int n = pattern.size();
    int j = i + 1;
    if (j < n && pattern.at(j) == QLatin1Char('^'))
        ++j;
    if (j < n && pattern.at(j) == QLatin1Char(']'))
        ++j;
    while (j < n && pattern.at(j) != QLatin1Char(']')) {
        const QChar c = pattern.at(j);
        if (c == QLatin1Char('\\')) {
            j += 2;
        } else if (c == QLatin1Char('[') && j + 1 < n && QStringLiteral(":.=").contains(pattern.at(j + 1))) {
            // A POSIX class "[:alpha:]" inside the class.
            const QString close = pattern.at(j + 1) + QStringLiteral("]");
            const int e = pattern.indexOf(close, j + 2);
            j = e < 0 ? j + 1 : e + 2;
        } else {
            ++j;
        }
    }
    return j < n ? j : -1;
}

QString KeywordPrefilter::regexpLiteral(const QString &pattern)
{
    // Every match of a whole-word pattern is a match of the pattern within.
    const QString inner = WholeWord::unwrap(pattern);
    if (!inner.isEmpty())
        return regexpLiteral(inner);
    if (pattern.contains(QLatin1Char('|')) || changesItsReading(pattern))
        return QString();
    return LiteralRuns(pattern).longest();
}

QStringList KeywordPrefilter::alternativeLiterals(const QString &pattern)
{
    const QString inner = WholeWord::unwrap(pattern);
    if (!inner.isEmpty())
        return alternativeLiterals(inner);
    if (changesItsReading(pattern))
        return {};
    const QStringList branches = topAlternatives(pattern);
    if (branches.size() < 2) {
        // One group around the whole alternation: "(a|b)", "(?:a|b)".
        const QString body = groupBody(pattern);
        return body.isNull() ? QStringList() : alternativeLiterals(body);
    }
    QStringList literals;
    for (const QString &branch : branches) {
        // Text inside a group of the branch never counts, so an alternation
        // nested there is no matter.
        const QString literal = isPlainPattern(branch) ? branch : LiteralRuns(branch).longest();
        if (literal.isEmpty())
            return {};
        literals.append(literal);
    }
    return literals;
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
