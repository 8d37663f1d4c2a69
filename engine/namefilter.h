#ifndef NAMEFILTER_H
#define NAMEFILTER_H

#include <QList>
#include <QRegExp>
#include <QString>
#include <QStringList>

// Which names a walk takes: the file mask (space-separated wildcards, "^"
// negates the whole mask, "*.*" also takes names without a dot) and the
// exclusion lists of the settings (folder names, substrings of file names).
// A filter of ignore files would join here. Its patterns keep match state,
// so every walker thread builds its own filter from the same texts.
class NameFilter
{
public:
    NameFilter(const QString &mask, const QStringList &excludedFolders, const QStringList &excludedFiles);

    // A folder name listed as an exclusion.
    bool folderExcluded(const QString &name) const;
    // A file name that holds one of the file exclusions.
    bool fileExcluded(const QString &name) const;
    // The bare name passes the mask.
    bool maskPasses(const QString &name) const;

private:
    QList<QRegExp> patterns;
    bool negated = false;
    bool takesAll = false; // a plain "*" pattern without negation
    QStringList excludedFolders;
    QStringList excludedFiles;
};

#endif
