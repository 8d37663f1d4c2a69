#ifndef LINECOUNTGROUPS_H
#define LINECOUNTGROUPS_H

#include <QString>
#include <QStringList>

// The line-count mode's output: one line per counted file, grouped by folder
// in arrival order, each group closed by a separator and its subtotal, and a
// closing block at the end. A folder whose files do not arrive one after the
// other gets one group per run of its files.
//
// Each returned string is one append to the result view; a subtotal carries
// a trailing "\n" and so shows as its line followed by an empty one. Not
// thread-safe: the caller serialises add() and finish().
class LineCountGroups
{
public:
    // Lines to append for one counted file (a group close first when the
    // file's folder differs from the previous file's).
    QStringList add(const QString &filename, int cnt);

    // Closing lines: the last group's separator and subtotal and the
    // completed banner, or the abort banner alone; then the final total line.
    QStringList finish(bool aborted) const;

    void clear();

    qint64 totalLines() const { return m_totalLines; }
    int fileCount() const { return m_fileCount; }

    static QString fileLine(const QString &filename, int cnt);
    static QString subtotalLine(qint64 lines);
    // The separator that closes a folder's group.
    static QString groupEnd();

private:
    QString m_lastDir;
    qint64 m_dirLines = 0;
    qint64 m_totalLines = 0;
    int m_fileCount = 0;
};

#endif
