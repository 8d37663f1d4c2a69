#ifndef TEXTDECODER_H
#define TEXTDECODER_H

#include <QByteArray>
#include <QString>

class QTextCodec;

// Decodes file bytes as a QTextStream would with the stream's codec set from
// the code set, replaced by the codec of a byte-order mark at the start: the
// file converted with one converter state (an incomplete sequence at the end
// is dropped). The text is then made ready for matching: every line break
// (CRLF, a lone CR, LF) becomes one line feed, and a surrogate without its
// partner (malformed UTF-16 or UTF-32) becomes "?", as a round trip through
// UTF-8 writes it. Safe on any thread.
class TextDecoder
{
public:
    // The byte layout of a codec, as far as the raw-byte search cares.
    enum Form { Generic, Utf8, ShiftJis, EucJp, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

    // The codec that reads bytes of code set code (1 to 8; 0 or an unknown
    // name gives the locale's codec, the stream's default).
    static QTextCodec *codecFor(int code, const char *data, qsizetype size);
    // The codec of code set code itself, without the byte-order mark test:
    // the locale's for CodeSet::Default, null for a number that names no
    // code set or a codec this Qt lacks.
    static QTextCodec *codecOf(int code);
    static Form formOf(const QTextCodec *codec);
    // True for the ISO-2022-JP codec of the code sets.
    static bool isIso2022(const QTextCodec *codec);
    // True for forms in which every 0x0A byte decodes to a line feed and
    // every 0x0D byte to a carriage return of its own, whatever surrounds
    // them, and the decoder starts afresh after a line feed: lines can be
    // cut in the raw bytes and decoded one by one.
    static bool linesCutInBytes(Form form);
    // Bytes per code unit of a form (1 for the byte forms).
    static int unitSize(Form form);

    // The text of whole lines of a file, ready for matching. atStart: data
    // begins the file (a byte-order mark there is dropped).
    static QString decode(QTextCodec *codec, const char *data, qsizetype size, bool atStart = true);
    // The text of the bytes of a wide form (UTF-16, UTF-32) as the form's
    // codec gives it with a fresh converter state (atStart: DefaultConversion,
    // else IgnoreHeader), an incomplete last unit dropped, not yet prepared.
    // False, text untouched, for what only the codec reads exactly: a
    // swapped byte-order mark at the start, a UTF-32 value that is a
    // surrogate or beyond U+10FFFF.
    static bool decodeWide(Form form, const char *data, qsizetype size, bool atStart, QString *text);
    // Makes decoded text ready for matching (see above), in place.
    static void prepareText(QString &text);
    // Replaces every surrogate without its partner by "?", in place.
    static void replaceLoneSurrogates(QString &text);
    // One line of a form whose lines are cut in the bytes: data..data+size
    // holds the line and, unless it is the last line, its 0x0A. atStart: the
    // line begins the file (a byte-order mark there is dropped).
    static QString decodeLine(QTextCodec *codec, const char *data, qsizetype size, bool atStart);
    // True when a carriage return occurs other than right before a line
    // feed: such a return ends a line of its own, which the lines cut at
    // 0x0A bytes would miss.
    static bool hasLoneCr(Form form, const char *data, qsizetype size);
    // Number of line breaks (CRLF, a lone CR, LF) in whole lines of a
    // file; a file has one line more than it has breaks.
    static qint64 countBreaks(QTextCodec *codec, const char *data, qsizetype size, bool atStart = true);
    // The same on raw bytes of a form whose lines are cut in the bytes.
    static qint64 countByteBreaks(const char *data, qsizetype size);
};

#endif
