#ifndef FILERECORD_H
#define FILERECORD_H

#include <QtGlobal>

#include "engine/encodingfacts.h"
#include "platform/fileopen.h"

// What a reader learnt of one of the user's files when it read it: the
// file's identity and state on disk at the open (from the open descriptor's
// fstat, so a file renamed or replaced later is told apart) and how its text
// was read. The search fills one per file it reads, the preview one per file
// it loads; the preview's save, the replace and the export compare it with
// the file as it is now before they trust what they read. Plain value; safe
// on any thread.
struct FileRecord
{
    qint64 size = -1;       // bytes at the open; -1: not known
    qint64 modifiedNs = 0;  // modification time, nanoseconds since the epoch
    quint64 device = 0;     // st_dev
    quint64 inode = 0;      // st_ino
    EncodingFacts encoding; // code set, byte-order mark, line-break kind

    // The identity part, from the fstat of an open file; the encoding is
    // the reader's to fill.
    static FileRecord ofOpen(const FileOpen &open)
    {
        FileRecord record;
        record.size = open.openedSize();
        record.modifiedNs = open.openedModifiedNs();
        record.device = open.openedDevice();
        record.inode = open.openedInode();
        return record;
    }

    bool known() const { return size >= 0; }
    // The same file in the same state: identity, size and time agree. (A
    // writer that keeps size and time needs a byte comparison to be caught.)
    bool sameStateAs(const FileRecord &other) const
    {
        return size == other.size && modifiedNs == other.modifiedNs && device == other.device
               && inode == other.inode;
    }
};

#endif
