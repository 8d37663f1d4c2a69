#ifndef SEARCHREPORT_H
#define SEARCHREPORT_H

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// What the window appends after a normal search, from the end banner down to
// the empty line that closes the summary.
struct SearchSummary
{
    bool aborted = false;
    bool showKeyword2 = false; // the keyword-2 condition was in force
    QString keyword2;
    int plusline = 0;          // keyword 2 must occur within this many lines
    bool showKeyword3 = false; // the exclusion keyword was in force
    QString keyword3;
    int hitFiles = 0;
    int filesScanned = 0;
    int hitLines = 0;
    qint64 elapsedMs = 0;
    // A stop cuts the display short: the lines and files in the view, or -1
    // when everything found was shown.
    int shownHitLines = -1;
    int shownHitFiles = -1;
    int binaryFiles = 0; // skipped as binary: counted, listed with the skipped entries
};

// The result texts written both by the main window and by the headless front
// end, kept in one place so the two never drift apart. Stateless; callable
// from any thread. Numbers marked as localised use the default QLocale.
class SearchReport
{
public:
    // The search path list from the path field's text: split at "\n", empty
    // parts skipped, "/" appended unless a part begins with "@" or already
    // ends with "/", the list ends after a part beginning with "@", and
    // duplicates are dropped (the first occurrence stays).
    static QStringList pathList(const QString &pathText);
    static QStringList pathList(const QStringList &parts);

    static QString endBanner(bool aborted);
    static QString keyword2Condition(const QString &keyword2, int plusline);
    static QString keyword3Condition(const QString &keyword3);
    static QString fileSummary(int hitFiles, int filesScanned);
    static QString lineSummary(int hitLines);
    // The counts with how many of them a stop left in view, when fewer.
    static QString fileSummary(int hitFiles, int filesScanned, int shownFiles);
    static QString lineSummary(int hitLines, int shownLines);
    // "バイナリファイル N 件をスキップしました".
    static QString binarySummary(int binaryFiles);
    static QString runTime(qint64 elapsedMs);

    // Banner, condition lines, the two counts, the count of binary files
    // skipped (when there were any), the run time and an empty line.
    static QStringList summaryLines(const SearchSummary &summary);

    // Heading followed by the lines; nothing at all when there are no lines.
    static QStringList skippedBlock(const QVector<QString> &warnings);
    static QStringList readErrorBlock(const QVector<QString> &errors);

    // A mask that holds ";" or "," and selected no file was most likely
    // meant as a list: the hint "マスクはスペースで区切ります", else nothing.
    static QString maskHint(const QString &mask, int filesSelected);

    // The skipped entry of a binary file, and how many of the skipped
    // entries are binary files.
    static QString binaryFileEntry(const QString &path);
    static int binaryFileCount(const QVector<QString> &warnings);

    // Text of the thread-count label: a heading line, then one line per
    // worker thread in the table's iteration order, each ending with "\n".
    static QString threadCountText(const QHash<int, int> &threadCounts);
};

#endif
