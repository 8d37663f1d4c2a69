#ifndef FILEPROBE_H
#define FILEPROBE_H

#include <QString>
#include <QtGlobal>

#include "engine/scansettings.h"

// The file probe: decides whether a file is searched and in which encoding.
// Returns 0 when the file cannot be opened, -2 when it is larger than
// bigsize MiB or binary (a zero run in its first codechksize bytes that the
// detector does not read as UTF-32), else the detected code set 1 to 8.
// Reads only settings; safe on any thread.
int getFileCode(const QString &path, const ScanSettings &settings);

// The same decision on bytes already read: fileSize is the file's size, head
// holds its first min(fileSize, codechksize) bytes. The loader reads a file
// once and probes the start of that read with this.
int probeFileHead(qint64 fileSize, const uchar *head, uint length, const ScanSettings &settings);

// The number of bytes the probe examines for a file of fileSize bytes.
uint probeLength(qint64 fileSize, const ScanSettings &settings);

#endif
