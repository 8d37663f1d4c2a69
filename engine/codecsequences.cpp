#include "codecsequences.h"

#include <QTextCodec>
#include <QVector>

#include "engine/encodingdetection.h"

namespace {

QByteArray bytesOf(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), int(bytes.size()));
}

} // namespace

CodecSequences::CodecSequences(QTextCodec *codec, bool threeByte)
{
    if (!codec)
        return;
    // Every candidate sequence, each followed by a line feed: the decoder
    // emits a line feed for every 0x0A byte and starts afresh after it, so
    // one conversion of the joined buffer decodes each sequence on its own.
    QVector<QByteArray> sequences;
    sequences.reserve(256 + 128 * 256 + (threeByte ? 128 * 128 : 0));
    for (int a = 0; a < 256; ++a)
        if (a != '\n')
            sequences.append(QByteArray(1, char(a)));
    for (int a = 0x80; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            if (b != '\n')
                sequences.append(bytesOf({char(a), char(b)}));
    if (threeByte)
        for (int b = 0x80; b < 256; ++b)
            for (int c = 0x80; c < 256; ++c)
                sequences.append(bytesOf({char(0x8F), char(b), char(c)}));
    QByteArray joined;
    for (const QByteArray &s : sequences) {
        joined += s;
        joined += '\n';
    }
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString decoded = codec->toUnicode(joined.constData(), joined.size(), &state);
    const QVector<QStringRef> parts = decoded.splitRef(QLatin1Char('\n'));
    if (parts.size() != sequences.size() + 1) {
        // The codec did not keep the line feeds apart: trust no sequence.
        unique.clear();
        return;
    }
    // The single bytes come first; what each decodes to alone.
    QHash<uint, char> singleByteOf;
    for (int i = 0; i < 255; ++i) {
        const QVector<uint> ucs = parts.at(i).toString().toUcs4();
        if (ucs.size() == 1)
            singleByteOf.insert(ucs.at(0), sequences.at(i).at(0));
    }
    for (int i = 0; i < sequences.size(); ++i) {
        const QVector<uint> ucs = parts.at(i).toString().toUcs4();
        const QByteArray &bytes = sequences.at(i);
        if (ucs.size() == 1) {
            add(ucs.at(0), bytes);
            continue;
        }
        // Several characters (an invalid lead byte and what follows, or two
        // single-byte characters): each must be what one of the bytes
        // decodes to alone, which that byte's own entry records; anything
        // else is a character without a unique form.
        for (uint c : ucs) {
            const auto single = singleByteOf.constFind(c);
            if (single != singleByteOf.constEnd() && bytes.contains(single.value()))
                add(c, QByteArray(1, single.value()));
            else
                add(c, QByteArray());
        }
    }
}

void CodecSequences::add(uint codePoint, const QByteArray &bytes)
{
    if (codePoint == QChar::ReplacementCharacter || ambiguous.contains(codePoint))
        return;
    const auto it = unique.constFind(codePoint);
    if (bytes.isEmpty() || (it != unique.constEnd() && it.value() != bytes)) {
        unique.remove(codePoint);
        ambiguous.insert(codePoint);
        return;
    }
    unique.insert(codePoint, bytes);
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
