// A regular expression over whole blocks of lines, nominating candidate
// lines for the per-line judgement.
#include "blockregexp.h"

#include "engine/linematcher.h"

namespace {

// Whether the group opened by "(?" before at leaves a block's matches as a
// line's: a plain, named or branch-reset group, a comment, a named back
// reference, or options other than the multi-line one.
bool harmlessGroup(const QString &pattern, int at)
{
    const int n = pattern.size();
    if (at >= n)
        return false;
    const QChar c = pattern.at(at);
    const QChar next = at + 1 < n ? pattern.at(at + 1) : QChar();
    if (c == QLatin1Char(':') || c == QLatin1Char('|') || c == QLatin1Char('#') || c == QLatin1Char('\''))
        return true;
    if (c == QLatin1Char('<'))
        return next.isLetter() || next == QLatin1Char('_');
    if (c == QLatin1Char('P'))
        return next == QLatin1Char('<') || next == QLatin1Char('=');
    // Options such as "(?i)" or "(?x-s:": any that names the multi-line mode
    // or resets them all ("(?^)") could turn it off.
    static const QString options = QStringLiteral("isxnJU-");
    int k = at;
    while (k < n && options.contains(pattern.at(k)))
        ++k;
    return k > at && k < n && (pattern.at(k) == QLatin1Char(')') || pattern.at(k) == QLatin1Char(':'));
}

} // namespace

BlockRegexp::BlockRegexp(const QString &pattern, Qt::CaseSensitivity cs)
    : rx(LineMatcher::compile(pattern, cs, QRegularExpression::MultilineOption))
{
}

bool BlockRegexp::keepsLineMeaning(const QString &pattern)
{
    static const QString edges = QStringLiteral("AzZGK");
    static const QString quantifiers = QStringLiteral("*+?}");
    const int n = pattern.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        const QChar next = i + 1 < n ? pattern.at(i + 1) : QChar();
        if (c == QLatin1Char('\\')) {
            if (next.isNull() || edges.contains(next))
                return false;
            // "\g<1>" and "\g'name'" call a group; "\g1" and "\g{-1}" refer back.
            if (next == QLatin1Char('g') && i + 2 < n
                && (pattern.at(i + 2) == QLatin1Char('<') || pattern.at(i + 2) == QLatin1Char('\'')))
                return false;
            ++i;
            // A name or code in braces ("\p{Han}", "\x{3042}") goes with the
            // escape: its "}" is no quantifier's.
            if (i + 1 < n && pattern.at(i + 1) == QLatin1Char('{')
                && QStringLiteral("pPxoNgk").contains(next)) {
                const int close = pattern.indexOf(QLatin1Char('}'), i + 2);
                if (close < 0)
                    return false;
                i = close;
            }
        } else if (quantifiers.contains(c) && next == QLatin1Char('+')) {
            return false;
        } else if (c == QLatin1Char('(') && next == QLatin1Char('*')) {
            return false;
        } else if (c == QLatin1Char('(') && next == QLatin1Char('?') && !harmlessGroup(pattern, i + 2)) {
            return false;
        }
    }
    return true;
}

BlockRegexp::Outcome BlockRegexp::find(const QString &subject, qsizetype from, qsizetype *start,
                                       qsizetype *end) const
{
    const QRegularExpressionMatch m
        = rx.match(subject, int(from), QRegularExpression::NormalMatch, LineMatcher::checked);
    if (m.hasMatch()) {
        *start = m.capturedStart();
        *end = m.capturedEnd();
        return Found;
    }
    // An engine error (the step limit) leaves the match invalid; a plain
    // failure to match does not.
    return m.isValid() ? None : Failed;
}
