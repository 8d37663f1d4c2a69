#ifndef CODECSEQUENCES_H
#define CODECSEQUENCES_H

#include <QByteArray>
#include <QString>
#include <QVector>

class QTextCodec;

// Which byte sequences a multi-byte codec (Shift-JIS, EUC-JP) decodes to a
// character, learnt by decoding every sequence of one to three bytes with
// the codec itself, so that the answer follows whatever mapping the codec
// uses (UNICODEMAP_JP). A character that more than one sequence produces
// (the code page's duplicate codes) has no unique form, and a byte search
// for it could miss text. Built once per codec; immutable, any thread.
class CodecSequences
{
public:
    static const CodecSequences &forShiftJis();
    static const CodecSequences &forEucJp();

    // The only byte sequence that decodes to codePoint, or empty.
    QByteArray uniqueBytes(uint codePoint) const;

private:
    CodecSequences(QTextCodec *codec, bool threeByte);

    QByteArray joined;          // every sequence, each followed by 0x0A
    QVector<int> sequenceStart; // offset of sequence i in joined (and one past the last)
    QString decoded;            // joined decoded in one go
    QVector<int> partStart;     // offset of the decoding of sequence i in decoded
    bool usable = false;
};

#endif
