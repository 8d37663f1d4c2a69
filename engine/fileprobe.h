#ifndef FILEPROBE_H
#define FILEPROBE_H

#include <QString>
#include <QtGlobal>

#include "engine/scansettings.h"

// Bytes of a file a loader reads at a time: a file up to this size is read
// whole, a larger one in windows of whole lines, so that a loader holds a few
// windows and their decoded text at most, whatever the file's size. The
// encoding is decided on the first window.
constexpr int scanWindow = 1 << 20;

// The file probe: decides whether a file is searched and in which encoding,
// as the loader does. Returns 0 when the file cannot be opened, -2 when it is
// larger than bigsize MiB or binary (a zero run in its first codechksize
// bytes that the detector does not read as UTF-32), else the code set 1 to 8
// that autoDetectCodePastAscii gives for its first window. Reads only
// settings; safe on any thread.
int getFileCode(const QString &path, const ScanSettings &settings);

// The number of bytes the binary test and the detector's sample examine for
// a file of fileSize bytes.
uint probeLength(qint64 fileSize, const ScanSettings &settings);

#endif
