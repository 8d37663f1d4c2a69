#include "encodingfacts.h"

#include "engine/encodingtraits.h"

QString EncodingFacts::codeSetLabel(int codeSet, bool bom)
{
    if (!EncodingTraits::isFileCodeSet(codeSet))
        return QString::number(codeSet);
    const EncodingTraits &traits = EncodingTraits::of(codeSet);
    QString name = QString::fromLatin1(traits.label);
    if (bom && traits.hasMark())
        name += QStringLiteral(" BOM");
    return name;
}

QString EncodingFacts::lineBreakLabel(int lineBreak)
{
    switch (lineBreak) {
    case LineBreak::Cr:
        return QStringLiteral("CR");
    case LineBreak::Lf:
        return QStringLiteral("LF");
    default:
        return QStringLiteral("CRLF");
    }
}

QString EncodingFacts::text() const
{
    QString out = codeSetLabel(codeSet, bom);
    if (chosen)
        out += QStringLiteral(" (指定)");
    out += QStringLiteral(" · ");
    out += mixedLineBreaks ? QStringLiteral("混在") : lineBreakLabel(lineBreak);
    if (lossy)
        out += QStringLiteral(" · 破損あり");
    return out;
}
