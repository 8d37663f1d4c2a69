#include "findregexp.h"

#include <algorithm>

#include "platform/wholeword.h"
#include "platform/wordbreak.h"

QString escapeRegExp(const QString &text)
{
    static const QString specials = QStringLiteral("()[]{}^.$*+?|");
    QString escaped;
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

int FindRegExp::indexIn(const QString &given, int from, int *length) const
{
    *length = 0;
    if (source.isEmpty() || from > given.size())
        return -1;
    QVector<int> map;
    const QString text = fold ? fold(given, &map) : given;
    if (!map.isEmpty())
        from = int(std::lower_bound(map.cbegin(), map.cend(), from) - map.cbegin());
    const QRegularExpressionMatch m
        = words ? words->firstWholeWord(rx, text, from, QRegularExpression::NoMatchOption)
                : rx.match(text, from);
    if (!m.hasMatch())
        return -1;
    if (map.isEmpty()) {
        *length = m.capturedLength();
        return m.capturedStart();
    }
    *length = map.at(m.capturedEnd()) - map.at(m.capturedStart());
    return map.at(m.capturedStart());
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
