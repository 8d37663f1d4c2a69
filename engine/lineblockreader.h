#ifndef LINEBLOCKREADER_H
#define LINEBLOCKREADER_H

#include <QByteArray>
#include <QString>
#include <QTextCodec>

#include <memory>

#include "engine/searchtypes.h"

class Iso2022Decoder;
class QIODevice;

// Reads a file too large to be held whole in windows of a fixed size and
// hands it out in blocks of whole lines, so that a loader holds at most a
// few windows of any file. In the forms whose lines can be cut in the bytes
// the blocks stay raw bytes; the other forms are decoded with one converter
// state for the whole file (ISO-2022-JP keeps its shift state across
// windows) and handed out as prepared text. A line longer than a window is
// handed out in parts. Used by one loader thread.
class LineBlockReader
{
public:
    enum Kind {
        Bytes,    // whole lines, raw; the last block holds the text after the last break
        Text,     // whole lines, decoded and prepared (TextDecoder::prepareText)
        LongPart, // a part of a line longer than a window, prepared, without its break
    };
    struct Block
    {
        Kind kind = Bytes;
        QTextCodec *codec = nullptr; // the codec the block is read in
        // Bytes: the block's bytes, in the reader's buffer until the next
        // call of next() (raw data: a copy of the array shares it too).
        QByteArray bytes;
        QString text;
        bool atStart = false;  // Bytes: the block begins the file
        bool last = false;     // Bytes and Text: the file's last block
        bool lineEnds = false; // LongPart: the line's last part
        qint64 breaks = 0;     // counting breaks: the line breaks the block holds
                               // (LongPart: its line's own)
        qint64 offset = -1;    // Bytes, and LongPart in those forms: the file offset of its first byte
    };

    // file is open and positioned after head, the file's first bytes; the
    // codec was chosen on them. A file that grows past limit bytes while it
    // is read ends the blocks with overLimit() set. countingBreaks: fill in
    // Block::breaks (the line-count mode). When head is plain ASCII (see
    // autoDetectCodePastAscii, with sampleLength and detectsize), the
    // encoding is decided again at the first byte above 0x7F or ESC further
    // on; the lines before it read the same in every candidate encoding.
    LineBlockReader(QIODevice &file, const QByteArray &head, QTextCodec *codec, qint64 limit, int window,
                    bool countingBreaks, uint sampleLength, int detectsize);
    ~LineBlockReader();

    // The next block, or false after the last one.
    bool next(Block &block);
    bool overLimit() const { return tooLarge; }
    // After a plain ASCII head: the code set and line break decided further
    // on, or CodeSet::Unknown while the head's reading holds.
    int decidedCodeSet() const { return laterCodeSet; }
    int decidedLineBreak() const { return laterLineBreak; }

private:
    bool readMore();
    qint64 readWindow(char *data);
    char *roomForWindow();
    void dropBuffer();
    const char *pendingData() const { return buffer.constData() + pendingFrom; }
    qsizetype pendingSize() const { return buffer.size() - pendingFrom; }
    bool nextBytes(Block &block);
    bool nextText(Block &block);
    QString decodeLongPart(const char *data, qsizetype size);
    QString decodeNext(const char *data, qsizetype size, bool final);
    void consume(qsizetype n);
    void decide(qsizetype at);

    QIODevice &file;
    QTextCodec *codec;
    const qint64 limit;
    const int window;
    const bool countingBreaks;
    const uint sampleLength;
    const int detectsize;
    bool cutInBytes;
    // The file is plain ASCII so far and its encoding still open; plainTail
    // holds the last sampleLength bytes handed out.
    bool undecided = false;
    QByteArray plainTail;
    int laterCodeSet = CodeSet::Unknown;
    int laterLineBreak = LineBreak::CrLf;
    // Read and not handed out yet: bytes in the forms cut in the bytes (in
    // the others only the head, until the first block), buffer's from
    // pendingFrom on; decoded text in the other forms. The buffer holds the
    // caller's head until the first read (ownBuffer false), then room for the
    // pending bytes and a window, reused for the whole file.
    QByteArray buffer;
    qsizetype pendingFrom = 0;
    bool ownBuffer = false;
    qint64 handedOut = 0; // the bytes before the pending ones
    QString pendingText;
    QByteArray chunk;                 // the last window read (decoded forms)
    QTextCodec::ConverterState state; // the whole file's (decoded forms)
    // The wide forms are decoded without the codec while every window holds
    // whole units (TextDecoder::decodeWide); readBefore: some bytes were.
    bool wideByUnits = false;
    bool readBefore = false;
    // ISO-2022-JP is read by its own decoder until that hands over.
    std::unique_ptr<Iso2022Decoder> jis;
    // The long line's (forms cut in the bytes).
    std::unique_ptr<QTextCodec::ConverterState> longState;
    qint64 total = 0;
    bool eof = false;
    bool done = false;
    bool tooLarge = false;
    bool inLong = false;
    bool atStart = true;
};

#endif
