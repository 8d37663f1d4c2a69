#include "findregexp.h"

#include "platform/wholeword.h"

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

QRegExp makeFindRegExp(const QString &text, const FindOptions &options)
{
    if (text.isEmpty())
        return QRegExp();
    QString pattern = options.regularExpression ? text : escapeRegExp(text);
    if (options.wholeWord)
        pattern = WholeWord::wrap(pattern);
    return QRegExp(pattern, options.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive, QRegExp::RegExp);
}
