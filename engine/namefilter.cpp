// The file mask and the exclusion lists, applied to the names a walk lists.
#include "namefilter.h"

NameFilter::NameFilter(const QString &mask, const QStringList &excludedFolders,
                       const QStringList &excludedFiles)
    : excludedFolders(excludedFolders)
    , excludedFiles(excludedFiles)
{
    QString text = mask;
    negated = text.contains(QLatin1Char('^'));
    if (negated)
        text.remove(QLatin1Char('^'));
    QStringList masks = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (text.contains(QLatin1String("*.*"))) {
        QString widened = text;
        widened.replace(QLatin1String("*.*"), QLatin1String("*"));
        masks += widened.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    }
    takesAll = !negated && masks.contains(QStringLiteral("*"));
    for (const QString &pattern : qAsConst(masks))
        patterns.append(QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard));
}

bool NameFilter::folderExcluded(const QString &name) const
{
    return excludedFolders.contains(name, Qt::CaseSensitive);
}

bool NameFilter::fileExcluded(const QString &name) const
{
    for (const QString &entry : excludedFiles)
        if (!entry.isEmpty() && name.contains(entry, Qt::CaseSensitive))
            return true;
    return false;
}

bool NameFilter::maskPasses(const QString &name) const
{
    if (patterns.isEmpty())
        return false;
    if (takesAll)
        return true;
    bool any = false;
    for (const QRegExp &pattern : patterns) {
        if (pattern.exactMatch(name)) {
            any = true;
            break;
        }
    }
    return negated ? !any : any;
}
