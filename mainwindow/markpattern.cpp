#include "markpattern.h"

#include "engine/searchtypes.h"
#include "views/findregexp.h"

QRegExp MarkPattern::keyword1(const QString &text, int flags)
{
    return build(text, flags, flags & SearchFlag::WholeWord);
}

QRegExp MarkPattern::keyword2(const QString &text, int flags)
{
    return build(text, flags, false);
}

QRegExp MarkPattern::build(const QString &text, int flags, bool wholeWord)
{
    // An empty pattern makes the highlighter drop the rule.
    if (text.isEmpty())
        return QRegExp();
    QString pattern = (flags & SearchFlag::Regexp) ? text : escapeRegExp(text);
    if (wholeWord)
        pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
    const Qt::CaseSensitivity cs =
        (flags & SearchFlag::IgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return QRegExp(pattern, cs, QRegExp::RegExp);
}
