#ifndef LINEWRITER_H
#define LINEWRITER_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

class QTextCodec;

// A file's bytes rebuilt from its lines, one line at a time, each followed
// by its own break. The load compares this with the file, so a file that
// loads without loss is exactly what a save of the unedited lines writes.
// Holds only the codec it is given; any thread, one writer per thread.
class LineWriter
{
public:
    LineWriter(QTextCodec *codec, int codeSet);

    // mark, then each line encoded on its own, followed by breaks[i]
    // (LineBreak values); breaks has one entry fewer than lines.
    QByteArray write(const QByteArray &mark, const QStringList &lines, const QVector<qint8> &breaks) const;

    // Encodes one line, without a header and without its line break,
    // starting from a fresh state: a line's bytes then depend on nothing but
    // the line. invalidChars, when given, receives the encoder's count of
    // characters it could not encode.
    // In Shift-JIS, EUC-JP and ISO-2022-JP each JIS variant character is
    // written as its JIS code: one of the two Unicode forms the code
    // decodes to (TextFold) stands in for the other where the encoder lacks
    // that one.
    static QByteArray encodeLine(QTextCodec *codec, int codeSet, const QString &line, int *invalidChars);
    // line as encodeLine writes it: each variant character the encoder
    // lacks replaced by its partner when the encoder writes that exactly.
    static QString withJisForms(QTextCodec *codec, int codeSet, const QString &line);

private:
    QTextCodec *codec;
    int codeSet;
    QByteArray breakBytes[3]; // indexed by LineBreak
};

#endif
