#ifndef SEARCHLOG_H
#define SEARCHLOG_H

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class QTextCodec;

// One search log: the inputs of a search and the text of its results, as
// the window writes it after each search and loads it back. The file holds
// 15 header lines (a 9-character label, then the value) and the result text
// as its body, in UTF-8 with the platform's text line ends. A value type
// without widgets; every function is safe on any thread.
struct SearchLog
{
    QString version;
    QString keyword1;
    bool ignoreCase = false;
    bool wholeWord = false;
    bool regexp = false;
    // The fold bits of the search's flag word (SearchFlag::FoldKana,
    // FoldWidth, Romaji), written after the regexp flag as " flg=0x..." only when one
    // is on, so a log without folds is written as it always was and an old
    // log reads with none.
    int folds = 0;
    bool subdir = false;
    bool keyword2Condition = false; // the keyword-2 group box was on
    QString keyword2;
    int plusline = 0;
    QString pathList; // the "pathlist:" value: see pathListValue()
    QString mask;
    QString ext;            // the mask's suffix: the result view's highlighting
    bool exclusive = false; // the keyword-3 (exclusion) group box was on
    QString keyword3;
    QString body; // the result view's text, no line end after its last line

    static const int headerLines = 15;

    // The "pathlist:" value of a list of search paths: duplicates dropped,
    // then every non-empty path with a "/" appended unless it ends with one,
    // joined with ", ". "\" is a character of a name here: it is kept,
    // written "\\", and a ", " inside a name is written "\, ", so that every
    // name comes back as it was (pathListEntries).
    static QString pathListValue(const QStringList &paths);
    // The paths of a "pathlist:" value, split at each ", " (empty parts
    // kept) and the escapes undone. Logs written before names kept their
    // "\" hold none, and read as they always did.
    static QStringList pathListEntries(const QString &pathListValue);
    // The lines of the path field for a "pathlist:" value: a file list
    // ("@" + path) loses its final "/" and ends the list.
    static QStringList pathFieldLines(const QString &pathListValue);
    // The suffix of the first " "-separated part of a mask ("*.cpp *.h" -> "cpp").
    static QString maskSuffix(const QString &mask);

    // The 15 header lines, each followed by "\n".
    QString headerText() const;
    // The whole log as it goes to disk (line ends as "\n"; a device opened
    // in text mode writes the platform's).
    QByteArray toBytes() const;
    // The back menu's entry: keyword 1, a separator, the first search path
    // (as pathListEntries gives it) followed directly by the mask.
    QString menuText() const;

    // Takes header line index (0 to 14, without its line end): a value is
    // everything from the tenth character on, a flag the tenth character
    // compared with "1". The separator (14) is not taken.
    void setHeaderLine(int index, const QString &line);
    // The codec of a log judged from its first bytes: UTF-8 when they are
    // valid UTF-8 (an incomplete sequence at the end of the sample aside),
    // else the encoding the detector reads in them, so that a log written
    // under another locale keeps its Japanese text. detectSize is the
    // detector's size limit of its quick Shift-JIS rule.
    static QTextCodec *codecFor(const char *sample, qsizetype size, int detectSize);

    // Names of the history logs: the finish time as "yyyyMMdd-hhmmss.log",
    // or "yyyyMMdd-hhmmss-N.log" (N from 2) for the N-th in the same second.
    static QString historyLogName(const QDateTime &finishTime, int n);
    static bool isHistoryLogName(const QString &name);
    // Orders two history log names by the time and number they hold; true
    // when a is newer than b.
    static bool newerName(const QString &a, const QString &b);

    // Writes bytes to path through a temporary file renamed into place, so
    // a failed write leaves the old file as it was. False when nothing was
    // written.
    static bool writeLog(const QString &path, const QByteArray &bytes);
};

#endif
