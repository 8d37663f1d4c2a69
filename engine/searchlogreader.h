#ifndef SEARCHLOGREADER_H
#define SEARCHLOGREADER_H

#include <QString>
#include <QVector>
#include <memory>

#include "engine/searchlog.h"
#include "platform/fileopen.h"

class QTextDecoder;

// Reads a search log a piece at a time, so that a large log can be shown
// while it is read: open() reads the header, nextLines() hands out the body
// line by line. The encoding is chosen from the file's first piece: UTF-8
// when it is valid UTF-8, else what the detector reads there. The file is
// opened as the program's own files are (OwnFileRead::open): a fifo or a
// device in its place is refused with a report. Work and memory are linear
// in the file and bounded per line: a line longer than lineLimit
// characters is handed out as its first lineLimit characters and a mark
// saying how many were left out. One reader belongs to the main thread.
class SearchLogReader
{
public:
    static constexpr int lineLimit = 64 * 1024;

    explicit SearchLogReader(int detectSize);
    ~SearchLogReader();

    // Opens path and reads its header; false when it cannot be opened.
    bool open(const QString &path);
    // The header values; the body is left empty.
    const SearchLog &header() const { return log; }
    // Appends the next at most maxLines body lines to *lines (fewer only at
    // the end). The body's lines are its text split at "\n", so an empty
    // body is one empty line.
    void nextLines(int maxLines, QVector<QString> *lines);
    bool atEnd() const { return ended; }
    // Bytes of the file read so far, and its size.
    qint64 bytesRead() const { return bytesSoFar; }
    qint64 size() const { return source.openedSize(); }
    // Characters decoded so far that a line search looked at: each once,
    // whatever the lengths of the lines (for tests of the reader's work).
    qint64 charactersScanned() const { return scanned; }

    // The mark that ends a line cut at lineLimit, cut characters left out.
    static QString cutMark(qint64 cut);

private:
    // Decodes the next piece of the file onto pending; false at the end.
    bool readPiece();
    // Takes the next whole line out of pending; false when none is there yet.
    bool takeLine(QString *line);
    // The line that ends at the end of the file.
    QString lastLine();
    // Keeps the first lineLimit characters of the line at pendingPos and
    // counts the rest from now on.
    void startCut();
    // Counts the characters of pending from pendingPos to stop as cut.
    void countCut(int stop);

    int detectSize;
    FileOpen source;
    qint64 bytesSoFar = 0;
    std::unique_ptr<QTextDecoder> decoder;
    QString pending; // decoded text not handed out yet
    int pendingPos = 0;
    int scanFrom = 0; // pending before this holds no line feed past pendingPos
    qint64 scanned = 0;
    bool cutting = false; // the current line is past lineLimit
    QString kept;         // its first lineLimit characters
    qint64 cutCount = 0;  // and the characters left out so far
    bool fileDone = false;
    bool ended = false;
    SearchLog log;
};

#endif
