#include "romajiexpansion.h"

#include "engine/migemoquery.h"

RomajiExpansion::RomajiExpansion(const QString &romaji)
    : rx(MigemoQuery::expression(romaji))
{
    if (rx.isNull())
        result = Failed;
    else if (rx.isEmpty() || rx == romaji || rx == MigemoQuery::literal(romaji))
        result = AsTyped;
    else
        result = Expanded;
}

QString RomajiExpansion::shortened(int maxLength) const
{
    if (rx.size() <= maxLength)
        return rx;
    // A surrogate pair is not split.
    int cut = maxLength - 1;
    if (cut > 0 && rx.at(cut - 1).isHighSurrogate())
        --cut;
    return rx.left(cut) + QChar(0x2026);
}
