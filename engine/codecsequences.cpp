#include "codecsequences.h"

#include <QTextCodec>

#include "engine/encodingdetection.h"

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
    const int count = sequenceStart.size() - 1;
    // The single bytes come first: which one decodes to the character alone.
    int singleByte = -1;
    for (int i = 0; i < 255; ++i) {
        const QStringRef part = decoded.midRef(partStart.at(i), partStart.at(i + 1) - partStart.at(i) - 1);
        if (part == wanted)
            singleByte = uchar(joined.at(sequenceStart.at(i)));
    }
    QByteArray found;
    for (int i = 0; i < count; ++i) {
        const QStringRef part = decoded.midRef(partStart.at(i), partStart.at(i + 1) - partStart.at(i) - 1);
        if (!part.contains(wanted))
            continue;
        const QByteArray bytes = joined.mid(sequenceStart.at(i), sequenceStart.at(i + 1) - sequenceStart.at(i) - 1);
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
    static const CodecSequences table(QTextCodec::codecForName(codeNames[1]), false);
    return table;
}

const CodecSequences &CodecSequences::forEucJp()
{
    static const CodecSequences table(QTextCodec::codecForName(codeNames[2]), true);
    return table;
}
