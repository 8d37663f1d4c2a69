#ifndef CODECSEQUENCES_H
#define CODECSEQUENCES_H

#include <QByteArray>
#include <QHash>
#include <QSet>

class QTextCodec;

// Which byte sequences a multi-byte codec (Shift-JIS, EUC-JP) decodes to each
// character, learnt by decoding every sequence of one to three bytes with
// the codec itself, so that the table follows whatever mapping the codec
// uses (UNICODEMAP_JP). A character that more than one sequence produces
// (the code page's duplicate codes) has no unique form, and a byte search
// for it could miss text. Built once per codec; immutable, any thread.
class CodecSequences
{
public:
    static const CodecSequences &forShiftJis();
    static const CodecSequences &forEucJp();

    // The only byte sequence that decodes to codePoint, or empty.
    QByteArray uniqueBytes(uint codePoint) const { return unique.value(codePoint); }

private:
    CodecSequences(QTextCodec *codec, bool threeByte);
    void add(uint codePoint, const QByteArray &bytes);

    QHash<uint, QByteArray> unique;
    QSet<uint> ambiguous;
};

#endif
