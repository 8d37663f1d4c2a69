/*
 * Turns keyword text into the pattern that marks it in the views, escaping special characters
 * unless regular expressions are switched on.
 */
#include "findregexp.h"

#include "settings/configstore.h"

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

QRegExp makeFindRegExp(const QString &text)
{
    if (text.isEmpty())
        return QRegExp();
    const ConfigStore &store = ConfigStore::instance();
    QString pattern = text;
    // With its bar made literal, foo|bar is one pattern, and the \b pair below encloses the whole
    // of it.
    if (store.regexp)
        pattern.replace(QLatin1Char('|'), QLatin1String("\\|"));
    else
        pattern = escapeRegExp(pattern);
    if (store.wordFlag)
        pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
    return QRegExp(pattern, store.caseinsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive, QRegExp::RegExp);
}
