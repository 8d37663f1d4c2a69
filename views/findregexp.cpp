#include "findregexp.h"

#include <algorithm>

#include "platform/wholeword.h"
#include "platform/wordbreak.h"

QString escapeRegExp(const QString &text)
{
    static const QString specials = QStringLiteral("()[]{}^.$*+?|");
    QString escaped;
    // A character becomes two at most: "a.b" turns into "a\.b".
    escaped.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (specials.contains(c))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

FindRegExp::FindRegExp(const QString &pattern, Qt::CaseSensitivity cs, bool wholeWord)
    : source(pattern)
    , cs(cs)
    , wholeWord(wholeWord && !WholeWord::unwrap(pattern).isNull())
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (cs == Qt::CaseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    rx = QRegularExpression(this->wholeWord ? WholeWord::candidatesOfWrapped(pattern) : pattern, options);
    if (this->wholeWord)
        words = std::make_shared<WordBreak>();
}

void FindRegExp::setFold(const Fold &f, int key)
{
    fold = f;
    foldKey = key;
}

FindRegExp FindRegExp::atLineEnd() const
{
    FindRegExp anchored(source + QLatin1Char('$'), cs, wholeWord);
    anchored.setFold(fold, foldKey);
    return anchored;
}

namespace {

// Whether text is valid UTF-16: every surrogate in a pair.
bool isValidUtf16(const QString &text)
{
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (!c.isHighSurrogate() || i + 1 >= n || !text.at(i + 1).isLowSurrogate())
            return false;
        ++i;
    }
    return true;
}

} // namespace

FindRegExp::Subject FindRegExp::subject(const QString &given) const
{
    Subject s;
    s.text = fold ? fold(given, &s.map) : given;
    return s;
}

// from and the match are positions in the original text.
int FindRegExp::matchIn(const Subject &s, int from, int *length) const
{
    *length = 0;
    if (!s.map.isEmpty())
        from = int(std::lower_bound(s.map.cbegin(), s.map.cend(), from) - s.map.cbegin());
    const QRegularExpressionMatch m
        = words ? words->firstWholeWord(rx, s.text, from, s.options)
                : rx.match(s.text, from, QRegularExpression::NormalMatch, s.options);
    if (!m.hasMatch())
        return -1;
    if (s.map.isEmpty()) {
        *length = m.capturedLength();
        return m.capturedStart();
    }
    *length = s.map.at(m.capturedEnd()) - s.map.at(m.capturedStart());
    return s.map.at(m.capturedStart());
}

int FindRegExp::indexIn(const QString &given, int from, int *length) const
{
    *length = 0;
    if (source.isEmpty() || from > given.size())
        return -1;
    return matchIn(subject(given), from, length);
}

void FindRegExp::forEachMatch(const QString &given,
                              const std::function<void(int start, int length)> &paint) const
{
    if (source.isEmpty())
        return;
    Subject s = subject(given);
    // Checked here once; a text that is not valid is left to the engine's
    // own check at every match, which finds no match in it.
    if (isValidUtf16(s.text))
        s.options |= QRegularExpression::DontCheckSubjectStringMatchOption;
    int n = 0;
    for (int i = matchIn(s, 0, &n); i >= 0; i = matchIn(s, i + qMax(n, 1), &n)) {
        paint(i, n);
        if (i + n >= given.length())
            break;
    }
}

FindRegExp::Prepared FindRegExp::prepare(const QString &given, bool knownValid) const
{
    Subject s = subject(given);
    // As in forEachMatch(): a text that is not valid is left to the engine's
    // check at every match, which finds no match in it.
    if ((knownValid && !fold) || isValidUtf16(s.text))
        s.options |= QRegularExpression::DontCheckSubjectStringMatchOption;
    return Prepared(*this, std::move(s), given.size());
}

FindRegExp::Prepared::Prepared(const FindRegExp &expr, Subject subject, int size)
    : expr(&expr)
    , s(std::move(subject))
    , size(size)
{
}

int FindRegExp::Prepared::indexIn(int from, int *length) const
{
    *length = 0;
    if (expr->source.isEmpty() || from > size)
        return -1;
    return expr->matchIn(s, from, length);
}

FindRegExp makeFindRegExp(const QString &text, const FindOptions &options)
{
    if (text.isEmpty())
        return FindRegExp();
    QString pattern = options.regularExpression
                          ? text
                          : escapeRegExp(QString(text).replace(QLatin1Char('\\'), QLatin1String("\\\\")));
    if (options.wholeWord)
        pattern = WholeWord::wrap(pattern);
    return FindRegExp(pattern, options.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive,
                      options.wholeWord);
}
