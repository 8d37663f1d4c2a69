#ifndef ISO2022DECODER_H
#define ISO2022DECODER_H

#include <QByteArray>
#include <QString>
#include <QTextCodec>
#include <QVector>

// Decodes ISO-2022-JP text as its codec does, without the codec, for the
// text most files hold: ASCII and JIS X 0208 (ESC ( B, ESC $ B) with line
// breaks. The codec's converter reads such text a character at a time and
// was the slowest step of a search; this decoder looks each character up in
// a table learnt from the codec itself, so both give the same text. At
// anything else (another character set, a byte no character has, a cut
// sequence at the end) it stops and hands over to the codec, which reads
// the rest in the state this decoder reached. One object reads one file on
// one thread; the table is shared, built once.
class Iso2022Decoder
{
public:
    explicit Iso2022Decoder(QTextCodec *codec);

    // Whether the codec's text can be copied at all (the table could be
    // learnt from it).
    bool usable() const;
    // Appends the text of the file's next bytes to text; final: no bytes
    // follow. False when the codec must read on from some point: text holds
    // what came before it, handOver() the rest.
    bool decode(const char *data, qsizetype size, bool final, QString *text);
    // Brings state, fresh, to where this decoder stands and returns the
    // bytes the codec must read next, before any others.
    QByteArray handOver(QTextCodec::ConverterState *state);

private:
    qsizetype readOne(const uchar *p, qsizetype i, qsizetype size, const QVector<ushort> &units,
                      ushort **out);

    QTextCodec *codec;
    bool kanji = false; // JIS X 0208 designated, else ASCII
    // The last bytes read were an escape sequence: the codec takes a second
    // one right after it for an error.
    bool afterEscape = false;
    QByteArray held; // bytes not yet decoded: a cut sequence, or the rest after a stop
};

#endif
