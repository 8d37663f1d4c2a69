#ifndef ENCODINGDETECTION_H
#define ENCODINGDETECTION_H

#include <QString>
#include <QtGlobal>

#include "engine/scansettings.h"
#include "engine/searchtypes.h"

// Code sets are CodeSet values (their traits in engine/encodingtraits.h);
// -2 marks a binary file. Line breaks: 0 CR, 1 LF, 2 CRLF.

// True when value is not a code point that real text is expected to hold.
bool isImplausible(uint value);

// Guesses the encoding of sample (length bytes) and returns 1 to 8.
// Writes the line-break kind to *lineBreak, counted on the detected
// encoding's code units (a UTF-16 LF is the unit 0x000A, never a byte).
// Sets *bom to true when a byte-order mark is found and to false otherwise,
// except for a sample of fewer than 5 bytes, where *bom is left untouched. detectsize is the size
// limit of the quick Shift-JIS rule (newfile/detectsize). Keeps no state and
// allocates nothing: safe on any thread.
int autoDetectCode(const uchar *sample, uint length, int *lineBreak, bool *bom, int detectsize);

// The detector on a file's bytes rather than on its first ones alone: data
// holds the file's first size bytes, of which the first headLength (the
// codechksize sample) are the usual sample. When that sample holds no byte
// above 0x7F, no ESC and no zero byte, it says nothing about the encoding;
// the detector then runs on the stretch that decides: the headLength bytes
// before the first byte above 0x7F or ESC and the headLength bytes from it
// (fewer at the ends of data). The stretch depends only on the bytes around
// that first byte, so a caller that reads a file in windows can hand over
// just those. When data is ASCII to its end, or the sample decides, this is
// autoDetectCode on the sample. Same outputs and thread safety as
// autoDetectCode.
int autoDetectCodePastAscii(const uchar *data, qsizetype size, uint headLength, int *lineBreak, bool *bom,
                            int detectsize);

// True when length > 3 and the sample holds four zero bytes in a row.
// Position of the first byte from `from` on that lets a sample decide the
// encoding (above 0x7F, or ESC), -1 when there is none.
qsizetype firstDecidingByte(const uchar *data, qsizetype from, qsizetype size);

bool hasZeroRun(const uchar *sample, uint length);

// The binary test of a file's first bytes: a sample holding four zero bytes
// in a row is binary unless the detector reads it as UTF-32, whose text is
// full of such runs. Safe on any thread.
bool isBinarySample(const uchar *sample, uint length, int detectsize);

// Reads the first min(size, codechksize) bytes of the file at path and
// detects their encoding: 1 to 8, or -2 for a binary file. A file that cannot
// be opened gives newfile_codeset, newfile_lb and newfile_bom. Callers pass
// *lineBreak and *bom initialised. Safe on any thread.
int getFileCodeSet(const QString &path, int *lineBreak, bool *bom, const ScanSettings &settings);

#endif
