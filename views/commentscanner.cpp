#include "commentscanner.h"

namespace {

const QChar doubleQuote = QLatin1Char('"');
const QChar apostrophe = QLatin1Char('\'');

// Lines longer than this give their tables back after highlighting.
const size_t keptTableSize = 1 << 16;

void fillTables(const QString &text, QChar quote, std::vector<int> &next, std::vector<int> &close)
{
    const int n = text.size();
    next.assign(size_t(n) + 1, -1);
    close.assign(size_t(n) + 1, -1);
    const QChar *d = text.constData();
    for (int p = n - 1; p >= 0; --p) {
        const bool isQuote = d[p] == quote;
        next[size_t(p)] = isQuote ? p : next[size_t(p) + 1];
        const bool closes = isQuote && (p == 0 || (p >= 2 && d[p - 1] != QLatin1Char('\\')));
        close[size_t(p)] = closes ? p : close[size_t(p) + 1];
    }
}

int lookUp(const std::vector<int> &table, int from)
{
    if (from >= int(table.size()))
        return -1;
    return table[size_t(qMax(from, 0))];
}

// The text a case-sensitive pattern matches when it matches nothing else:
// ordinary characters and escaped punctuation only. Empty otherwise.
QString literalOf(const QRegExp *rx)
{
    if (!rx || rx->isEmpty() || rx->patternSyntax() != QRegExp::RegExp
        || rx->caseSensitivity() != Qt::CaseSensitive)
        return QString();
    static const QString specials = QStringLiteral(".^$*+?()[]{}|\\");
    const QString pattern = rx->pattern();
    QString literal;
    for (int i = 0; i < pattern.size(); ++i) {
        QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= pattern.size())
                return QString();
            c = pattern.at(++i);
            if (c.isLetterOrNumber() || c.unicode() >= 0x80)
                return QString(); // \b, \d, \x41, ...
        } else if (specials.contains(c)) {
            return QString();
        }
        literal += c;
    }
    return literal;
}

} // namespace

void CommentScanner::setPatterns(const QRegExp *singleLine, const QRegExp *multiStart,
                                 const QRegExp *multiEnd, bool commentHasApostrophe)
{
    single.pattern = singleLine;
    opening.match.pattern = multiStart;
    closing.match.pattern = multiEnd;
    for (Match *m : {&single, &opening.match, &closing.match})
        m->literal = literalOf(m->pattern);
    apostrophes = !commentHasApostrophe;
}

void CommentScanner::start(const QString &line)
{
    text = &line;
    length = line.size();
    fillTables(line, doubleQuote, nextDouble, closeDouble);
    if (apostrophes) {
        fillTables(line, apostrophe, nextApostrophe, closeApostrophe);
    } else {
        nextApostrophe.clear();
        closeApostrophe.clear();
    }
    single.searchedFrom = -1;
    for (Delimiter *d : {&opening, &closing}) {
        d->match.searchedFrom = -1;
        d->lastLength = -1;
        d->askedFrom = -1;
    }
}

void CommentScanner::release()
{
    text = nullptr;
    for (std::vector<int> *table : {&nextDouble, &closeDouble, &nextApostrophe, &closeApostrophe}) {
        if (table->capacity() > keptTableSize)
            std::vector<int>().swap(*table);
    }
}

int CommentScanner::nextQuote(QChar quote, int from) const
{
    return lookUp(quote == doubleQuote ? nextDouble : nextApostrophe, from);
}

int CommentScanner::closingQuote(QChar quote, int from) const
{
    return lookUp(quote == doubleQuote ? closeDouble : closeApostrophe, from);
}

int CommentScanner::Match::find(const QString &text, int from)
{
    if (searchedFrom < 0 || from < searchedFrom || (at >= 0 && at < from)) {
        if (literal.isEmpty()) {
            at = pattern->indexIn(text, from);
            length = pattern->matchedLength();
        } else {
            at = from <= text.size() ? text.indexOf(literal, from) : -1;
            length = at >= 0 ? literal.size() : -1;
        }
        searchedFrom = from;
    }
    return at;
}

void CommentScanner::literalAt(int p, int &q, int &k) const
{
    q = lookUp(nextDouble, p);
    if (q >= 0) {
        k = lookUp(closeDouble, q + 1);
        return;
    }
    if (!apostrophes) {
        k = -1;
        return;
    }
    q = lookUp(nextApostrophe, p);
    k = q >= 0 ? lookUp(closeApostrophe, q + 1) : -1;
}

// Whether position lies strictly inside one of the literals met walking the
// line from `from`: each literal runs from an opening to its closing quote,
// and the walk goes on after the closing quote. An unclosed literal ends the
// walk. literalStart is the opening quote of the literal that holds it.
bool CommentScanner::insideLiteral(int from, int position, int &literalStart) const
{
    int p = from;
    while (p < length) {
        int q;
        int k;
        literalAt(p, q, k);
        if (q < 0 || k < 0 || q >= position)
            return false;
        if (position < k) {
            literalStart = q;
            return true;
        }
        p = k + 1;
    }
    return false;
}

int CommentScanner::singleLineComment(int from)
{
    if (!single.pattern || single.pattern->isEmpty())
        return -1;
    const int c = single.find(*text, from);
    if (c < 0)
        return c;
    int literalStart;
    return insideLiteral(from, c, literalStart) ? -1 : c;
}

int CommentScanner::commentStart(int from)
{
    return findDelimiter(from, opening);
}

int CommentScanner::commentEnd(int from)
{
    return findDelimiter(from, closing);
}

// Walks the literals from `from` on: a delimiter inside a literal, or after
// a literal, is looked for again after that literal; a single-line comment
// before the delimiter ends the search.
int CommentScanner::findDelimiter(int from, Delimiter &delimiter)
{
    // The same question as last time (the comment loop asks twice for the
    // close after an opening): the answer and its length still stand.
    if (delimiter.askedFrom == from && from >= 0)
        return delimiter.answer;
    const bool withSingle = single.pattern && !single.pattern->isEmpty();
    // A comment marker found inside a literal stays inside it for every
    // later step of the same walk up to that literal.
    int knownInside = -1;
    int knownUntil = -1;
    int answer = -1;
    int p = from;
    for (;;) {
        const int m = delimiter.match.find(*text, p);
        delimiter.lastLength = m >= 0 ? delimiter.match.length : -1;
        if (m < 0)
            break;
        const int c = withSingle ? single.find(*text, p) : -1;
        if (c >= 0 && c < m) {
            bool inside = c == knownInside && p <= knownUntil;
            if (!inside) {
                int literalStart = -1;
                inside = insideLiteral(p, c, literalStart);
                if (inside) {
                    knownInside = c;
                    knownUntil = literalStart;
                }
            }
            if (!inside)
                break; // a single-line comment comes first
        }
        int q;
        int k;
        literalAt(p, q, k);
        if (q >= 0 && k >= 0 && ((q < m && m < k) || k < m)) {
            p = k + 1;
            continue;
        }
        answer = m;
        break;
    }
    delimiter.askedFrom = from;
    delimiter.answer = answer;
    return answer;
}
