// The byte sequences of a multi-byte codec that decode to each character,
// learnt from the codec itself.
#include "codecsequences.h"

#include <QTextCodec>

#include <algorithm>

#include "engine/searchtypes.h"
#include "engine/textdecoder.h"

CodecSequences::CodecSequences(QTextCodec *codec, bool threeByte)
{
    if (!codec)
        return;
    // The decoder emits a line feed for every 0x0A byte and starts afresh
    // after it, so one conversion of the joined buffer decodes each
    // sequence on its own.
    auto add = [this](std::initializer_list<int> bytes) {
        sequenceStart.append(joined.size());
        for (int b : bytes)
            joined += char(b);
        joined += '\n';
    };
    joined.reserve(1 << 19);
    for (int a = 0; a < 256; ++a)
        if (a != '\n')
            add({a});
    for (int a = 0x80; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            if (b != '\n')
                add({a, b});
    if (threeByte)
        for (int b = 0x80; b < 256; ++b)
            for (int c = 0x80; c < 256; ++c)
                add({0x8F, b, c});
    sequenceStart.append(joined.size());

    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    decoded = codec->toUnicode(joined.constData(), joined.size(), &state);
    partStart.reserve(sequenceStart.size());
    partStart.append(0);
    for (int i = 0; i < decoded.size(); ++i)
        if (decoded.at(i) == QLatin1Char('\n'))
            partStart.append(i + 1);
    // Each sequence must have kept its line feed; otherwise trust none.
    usable = partStart.size() == sequenceStart.size();
}

QByteArray CodecSequences::uniqueBytes(uint codePoint) const
{
    if (!usable || codePoint == QChar::ReplacementCharacter || codePoint == '\n')
        return QByteArray();
    const QString wanted = QString::fromUcs4(&codePoint, 1);
    // The sequences whose decoding contains the character, in order: each
    // occurrence in the joined decoding lies inside one sequence's part,
    // since the character is not the line feed that ends every part. One
    // scan of the joined text instead of a look at every sequence.
    // (A code point that converts to no text at all, as U+FEFF does, is
    // contained in every part.)
    QVector<int> holders;
    if (wanted.isEmpty())
        for (int i = 0; i + 1 < partStart.size(); ++i)
            holders.append(i);
    for (int at = wanted.isEmpty() ? -1 : decoded.indexOf(wanted); at >= 0;
         at = decoded.indexOf(wanted, at + wanted.size())) {
        const int i
            = int(std::upper_bound(partStart.cbegin(), partStart.cend(), at) - partStart.cbegin()) - 1;
        if (holders.isEmpty() || holders.constLast() != i)
            holders.append(i);
    }
    auto partOf = [this](int i) {
        return decoded.midRef(partStart.at(i), partStart.at(i + 1) - partStart.at(i) - 1);
    };
    // The single bytes come first: which one decodes to the character alone.
    int singleByte = -1;
    for (int i : qAsConst(holders))
        if (i < 255 && partOf(i) == wanted)
            singleByte = uchar(joined.at(sequenceStart.at(i)));
    QByteArray found;
    for (int i : qAsConst(holders)) {
        const QStringRef part = partOf(i);
        const QByteArray bytes
            = joined.mid(sequenceStart.at(i), sequenceStart.at(i + 1) - sequenceStart.at(i) - 1);
        QByteArray source;
        if (part == wanted) {
            source = bytes;
        } else if (singleByte >= 0 && bytes.contains(char(singleByte))) {
            // Several characters, one of them this one: an invalid lead
            // byte and the byte after it, which decodes so on its own.
            source = QByteArray(1, char(singleByte));
        } else {
            return QByteArray();
        }
        if (!found.isEmpty() && found != source)
            return QByteArray();
        found = source;
    }
    return found;
}

const CodecSequences &CodecSequences::forShiftJis()
{
    static const CodecSequences table(TextDecoder::codecOf(CodeSet::ShiftJis), false);
    return table;
}

const CodecSequences &CodecSequences::forEucJp()
{
    static const CodecSequences table(TextDecoder::codecOf(CodeSet::EucJp), true);
    return table;
}
