#ifndef BYTEFINDER_H
#define BYTEFINDER_H

#include <QByteArray>
#include <QtGlobal>

// Finds a byte string in raw file bytes, either exactly or with the ASCII
// letters of both sides compared without case. Immutable after
// construction; one finder is shared by every loader thread.
class ByteFinder
{
public:
    ByteFinder(const QByteArray &needle, bool asciiCaseless);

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
    // sixteen positions at a time.
    int partner = 0;
    uchar partnerLower = 0, partnerUpper = 0;
};

#endif
