#ifndef SEARCHLOGREADER_H
#define SEARCHLOGREADER_H

#include <QFile>
#include <QString>
#include <QVector>
#include <memory>

#include "engine/searchlog.h"

class QTextDecoder;

// Reads a search log a piece at a time, so that a large log can be shown
// while it is read: open() reads the header, nextLines() hands out the body
// line by line. The encoding is chosen from the file's first piece: UTF-8
// when it is valid UTF-8, else what the detector reads there. One reader
// belongs to one thread at a time.
class SearchLogReader
{
public:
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
    qint64 bytesRead() const { return file.pos(); }
    qint64 size() const { return file.size(); }

private:
    // Decodes the next piece of the file into pending; false at the end.
    bool readPiece();
    // Takes the next whole line out of pending; false when none is there yet.
    bool takeLine(QString *line);

    int detectSize;
    QFile file;
    std::unique_ptr<QTextDecoder> decoder;
    QString pending; // decoded text not handed out yet
    int pendingPos = 0;
    bool fileDone = false;
    bool ended = false;
    SearchLog log;
};

#endif
