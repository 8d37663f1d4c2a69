#ifndef INICOPY_H
#define INICOPY_H

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "platform/ownfileread.h"

// An ini file of the program's own, for QSettings to work on without
// opening it: the file's bytes are read through OwnFileRead into a scratch
// copy, QSettings reads (and writes) the copy, and commit() puts a changed
// copy in the file's place. A refused file (a fifo, a device, too large)
// reads as empty and is never written. Main thread only.
class IniCopy
{
public:
    explicit IniCopy(const QString &path);

    // The file to give QSettings; empty when no scratch copy could be made
    // (QSettings then reads nothing).
    const QString &path() const { return copy; }
    OwnFileRead::Status status() const { return readStatus; }
    // Writes the copy over the file when QSettings changed it and the file
    // was not refused; call once the QSettings on path() is gone. True when
    // the file holds the copy's bytes.
    bool commit();

private:
    QString file;
    QTemporaryDir scratch;
    QString copy;
    QByteArray original;
    OwnFileRead::Status readStatus = OwnFileRead::Missing;
};

#endif
