#ifndef BREAKCOUNTER_H
#define BREAKCOUNTER_H

#include <QtGlobal>

#include "platform/simdwidth.h"

// Counts the line breaks of raw bytes in a form whose lines are cut in the
// bytes: a line feed, a CRLF and a carriage return of its own are one break
// each. The line count and the line numbers of a search count every byte of
// a file before its last hit, so the count runs a vector's width at a time,
// as wide as width allows on this processor. Any thread.
class BreakCounter
{
public:
    static qint64 count(const char *data, qsizetype size, SimdWidth::Width width = SimdWidth::Avx2);
};

#endif
