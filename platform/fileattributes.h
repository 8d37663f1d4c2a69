#ifndef FILEATTRIBUTES_H
#define FILEATTRIBUTES_H

#include <QString>
#include <QtGlobal>

// A file's attributes as the preview keeps them across a save: here the
// permission bits, read, write and execute for owner, group and others, in
// the octal layout of a POSIX mode (0644, 0444, ...). Any thread.

// What getFileAttributes answers for a file it cannot examine.
constexpr quint32 InvalidFileAttributes = 0xFFFFFFFFu;

// The permission bits of the file at path, or InvalidFileAttributes when it
// does not exist.
quint32 getFileAttributes(const QString &path);

// Sets the permission bits of the file at path to attributes & 0777; false
// when the file does not exist, attributes is InvalidFileAttributes or the
// change is refused.
bool setFileAttributes(const QString &path, quint32 attributes);

#endif
