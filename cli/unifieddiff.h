#ifndef UNIFIEDDIFF_H
#define UNIFIEDDIFF_H

#include <QString>
#include <QStringList>

// A unified diff of a file whose lines were changed in place (as a replace
// changes them: as many lines after as before), with three lines of context
// and the file's encoding after its name in the header. Stateless.
class UnifiedDiff
{
public:
    // oldLines/newLines: the file split at its breaks; a file that ends
    // with a break has an empty last element. Empty when nothing differs.
    static QStringList lines(const QString &path, const QString &encoding, const QStringList &oldLines,
                             const QStringList &newLines);
};

#endif
