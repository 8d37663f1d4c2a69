#ifndef RESULTLINE_H
#define RESULTLINE_H

#include <QByteArray>
#include <QString>

// One line of the result text, which the window, the logs, the preview and
// the editor launch read back:
//   - a file line: "::" + the file's path;
//   - a hit line: two spaces, the 1-based line number, ":", the 1-based
//     display column, ":", then the line's text; both numbers right-aligned
//     in a field of 5 characters filled with spaces (wider for longer
//     numbers).
// Paths are always in the shown form of NativePath: bytes that are not
// UTF-8, control characters, the line separators and backslashes are
// escaped ("\xHH", "\\"), so a name can never start a line of its own, and
// nativePath() gives back the exact bytes of the file's name.
//
// Value type; any thread.
class ResultLine
{
public:
    enum Kind {
        Other, // a summary, banner or message line
        File,
        Hit,
    };

    Kind kind = Other;
    QString path;   // File: the path in shown form
    int line = 0;   // Hit: line number
    int column = 0; // Hit: display column
    QString text;   // Hit: the line's text

    // The formats the engine writes.
    static QString fileLine(const QString &shownPath);
    static QString hitLine(int line, qint64 column, const QString &text);

    // Reads one line of result text back. A line that is not exactly in
    // one of the two formats is Other.
    static ResultLine parse(const QString &line);

    // File: the system's bytes of the path, for opening the file.
    QByteArray nativePath() const;
};

#endif
