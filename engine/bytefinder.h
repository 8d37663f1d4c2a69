#ifndef BYTEFINDER_H
#define BYTEFINDER_H

#include <QByteArray>
#include <QtGlobal>

#include "platform/simdwidth.h"

// Finds a byte string in raw file bytes, either exactly or with the ASCII
// letters of both sides compared without case. Immutable after
// construction; one finder is shared by every loader thread. The scan
// tests two needle bytes at many start positions at once, as many as the
// widest vector width up to width allows on this processor.
class ByteFinder
{
public:
    ByteFinder(const QByteArray &needle, bool asciiCaseless, SimdWidth::Width width = SimdWidth::Avx2);

    // Offset of the first occurrence at or after from, or -1.
    qsizetype find(const char *data, qsizetype size, qsizetype from) const;
    const QByteArray &needle() const { return pattern; }

private:
    template <bool folding>
    qsizetype findByPairs(const uchar *base, qsizetype size, qsizetype from) const;

    QByteArray pattern; // folded to lower case when caseless
    bool caseless;
    int anchor = 0; // the needle byte located first with memchr
    uchar anchorLower = 0, anchorUpper = 0;
    // A second needle byte, away from the anchor, tested together with it
    // at many positions at once.
    int partner = 0;
    uchar partnerLower = 0;
    SimdWidth::Width width;
};

#endif
