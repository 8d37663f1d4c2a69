#include "wholeword.h"

#include "platform/wordbreak.h"

namespace {

const QLatin1String head("\\b(?:");
const QLatin1String tail(")\\b");

} // namespace

QString WholeWord::wrap(const QString &pattern)
{
    return head + pattern + tail;
}

QString WholeWord::unwrap(const QString &wrapped)
{
    if (wrapped.size() < head.size() + tail.size() || !wrapped.startsWith(head) || !wrapped.endsWith(tail))
        return QString();
    // A text like "\b(?:a)|(?:b)\b" starts and ends the same way without
    // being one group: the group opened first must close at the end.
    int depth = 1;
    const int end = wrapped.size() - tail.size();
    for (int i = head.size(); i < end; ++i) {
        const QChar c = wrapped.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            // A class up to its closing bracket, which may come first.
            int j = i + 1;
            if (j < end && wrapped.at(j) == QLatin1Char('^'))
                ++j;
            if (j < end && wrapped.at(j) == QLatin1Char(']'))
                ++j;
            while (j < end && wrapped.at(j) != QLatin1Char(']'))
                j += wrapped.at(j) == QLatin1Char('\\') ? 2 : 1;
            i = j;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            return QString();
        }
    }
    if (depth != 1)
        return QString();
    return wrapped.mid(head.size(), end - head.size());
}

QString WholeWord::candidates(const QString &pattern)
{
    const QString japanese = WordBreak::japaneseClass();
    const QString edge = QStringLiteral("(?:\\b|(?<=%1)|(?=%1))").arg(japanese);
    // The start is checked by WordBreak, so that the expression keeps the
    // engine's search for its first character.
    return QStringLiteral("(?:") + pattern + QStringLiteral(")") + edge;
}

QString WholeWord::candidatesOfWrapped(const QString &wrapped)
{
    const QString inner = unwrap(wrapped);
    return inner.isNull() ? wrapped : candidates(inner);
}
