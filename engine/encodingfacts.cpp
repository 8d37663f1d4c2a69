#include "encodingfacts.h"

#include "engine/encodingdetection.h"

QString EncodingFacts::codeSetLabel(int codeSet, bool bom)
{
    if (codeSet <= CodeSet::Default || codeSet > CodeSet::Utf32Le)
        return QString::number(codeSet);
    // codeNames holds the codec's name, which spells this one with a space.
    QString name = codeSet == CodeSet::Iso2022Jp ? QStringLiteral("ISO-2022-JP")
                                                 : QString::fromLatin1(codeNames[codeSet]);
    if (bom && codeSet >= CodeSet::Utf8)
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
