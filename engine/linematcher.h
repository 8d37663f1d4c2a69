#ifndef LINEMATCHER_H
#define LINEMATCHER_H

#include <QRegExp>
#include <QString>
#include <QStringList>

class ByteFinder;
class QTextCodec;

// The line matcher of one loader thread: applies keyword 1, keyword 2 and
// keyword 3 to the lines of one file at a time and formats the hit lines.
// It owns its regular expressions, which are never shared between threads.
// Lines that cannot hold keyword 1 and lie outside every keyword-2 window
// are skipped without being built; every line it reports, and every line
// number, is the one a line-by-line scan of the decoded text gives.
class LineMatcher
{
public:
    struct Config
    {
        QString keyword1, keyword2, keyword3; // keyword1 already wrapped for a whole-word regexp
        bool hasKeyword2 = false, hasKeyword3 = false;
        bool useRegexp = false, wholeWord = false;
        Qt::CaseSensitivity cs = Qt::CaseSensitive;
        int plusline = 0;
        int tabcolm = 4;
    };

    explicit LineMatcher(const Config &config);

    // Hit lines of a decoded text (carriage returns already removed), or
    // null when there are none; the caller owns the list.
    QStringList *matchText(const QString &text);
    // The same on the raw bytes of a file whose lines can be cut at 0x0A,
    // looking for candidate lines with finder and decoding only those and
    // the lines of keyword-2 windows.
    QStringList *matchBytes(const QByteArray &bytes, QTextCodec *codec, const ByteFinder &finder);

    // The 1-based display column of position pos in line: a character above
    // U+007F takes two columns, a tab runs to the next multiple of tabcolm.
    static int displayColumn(const QString &line, int pos, int tabcolm);
    // "  %1:%2:" + text, both numbers right-aligned in 5 characters.
    static QString hitLine(int lineNo, int column, const QString &text);

private:
    template <class Source>
    QStringList *run(Source &source);
    int keyword1Pos(const QString &line);
    bool holdsKeyword2(const QString &line);
    bool holdsKeyword3(const QString &line);

    Config cfg;
    QRegExp rx1, rx2, rx3;
    QRegExp wordEdge;      // "\b", to split a line into words and gaps
    bool literalRegexp;    // keyword 1 is a regexp without operators, or a whole-word one
};

#endif
