#ifndef SIGNALSPOOL_H
#define SIGNALSPOOL_H

#include <QAtomicInt>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <mutex>

#include "engine/filematches.h"
#include "engine/resultbudget.h"
#include "engine/scansettings.h"

class QThread;
class TextGrepCore;

// Collects what a search reports. The spool lives on a thread of its own,
// owns the engine and the engine's thread, receives every engine signal as a
// queued call and keeps the results in buffers that the front end polls
// through the locked accessors below (any thread). Only the end of a search
// and the line counts travel on as signals.
class SignalSpool : public QObject
{
    Q_OBJECT
public:
    SignalSpool();
    ~SignalSpool() override;

    // The settings copy handed to the engine of the next scan(); call before
    // invoking scan.
    void setScanSettings(const ScanSettings &settings);
    // Whether the found files are kept as values (takeMatches) or only as
    // lines of result text; call before the spool's thread starts.
    void setKeepMatches(bool keep) { keepMatches = keep; }
    // How much result text the engine's loaders may hold ahead (bytes as
    // ResultBudget counts them, 0: no bound), and whether what this spool
    // buffers counts until a reader takes it (a reader that takes as the
    // search runs, the CLI) or only until the spool has it (a reader that
    // takes most of it after the end, the window). Call before scan.
    void setResultBound(qint64 bytes, bool untilTaken);

    // Accessors, any thread.
    void abortSearch();
    int dirQueueCount();
    int fileQueueCount();
    int resultCount();
    // Moves the oldest lines of the result text (at most max when max >= 1,
    // else all) to the end of out; returns their number.
    int takeResults(QVector<QString> *out, int max);
    // With keepMatches: moves the files not yet begun by takeResults to the
    // end of out as values, oldest first; returns their number (0 without).
    // A reader takes the results one way or the other.
    int takeMatches(QVector<FileMatches> *out);
    int copyErrors(QVector<QString> *out);
    int copyWarnings(QVector<QString> *out);
    QString currentFile();
    int filesScanned();
    int hitFiles();
    int hitLines();
    QHash<int, int> threadCounts();
    // Moves the line counts signalled so far to the end of out, oldest
    // first; returns their number.
    int takeLineCounts(QVector<QPair<QString, int>> *out);

public slots:
    // Spool thread (invoked queued).
    void scan(QStringList pathlist, QString mask, QString keyword1, QString keyword2, QString keyword3,
              int plusline, int flg, bool fnameflg, bool subdir, bool linecount);

signals:
    void finished(bool);
    // Line counts wait to be taken (takeLineCounts): emitted once for the
    // counts that arrive until they are taken, not once per count, so that
    // a front end on another thread gets one queued call for many files.
    void lineCountsWaiting();
    void lcntFinished(bool);
    // The hand-off to the current engine, queued to its thread (only the
    // spool emits them).
    void engineScanQueued(QStringList pathlist, QString mask, QString keyword1, QString keyword2,
                          QString keyword3, int plusline, int flg, bool fnameflg, bool subdir, bool linecount,
                          QPrivateSignal);
    void engineAbortQueued(QPrivateSignal);

private slots:
    // Spool thread: the engine's signals, queued; each keeps what it heard
    // for the accessors above.
    // A worker's running count of entries listed or files taken, by thread.
    void slotThreadCount(int threadid, int cnt);
    // The search's end: passed on as finished(), then the engine is stopped
    // and deleted (its count of scanned files kept).
    void onfinished(bool sw);
    // The entry a worker is at, shown as the current file.
    void progressFileReport(QString filename);
    // A found file's matches: the spool owns and keeps them (under
    // resultMutex) until they are taken as text or as values.
    void onFoundFile(FileMatches *file);
    // The latest lengths of the file and folder queues.
    void onFileSemaphoreCount(int cnt);
    void onDirSemaphoreCount(int cnt);
    // A file or folder not read, and one skipped on purpose.
    void onErrorMsg(QString errmsg);
    void onWarningMsg(QString errmsg);
    // A file's line count, kept until the session takes it.
    void onLinecntAt(QString filename, int linecnt);

private:
    void stopEngine();
    void resetBuffers();
    TextGrepCore *startEngine();
    void abortEngine();
    void dropTaken();
    void takeFoundLines(QVector<QString> *out, int n);

    ScanSettings settings;          // spool thread; set before scan
    bool boundUntilTaken = false;   // set before scan, read-only after
    ResultBudget budget;            // its own mutex; shared with the engine, which it outlives
    bool keepMatches = false;       // set before the spool's thread starts, read-only after
    TextGrepCore *engine = nullptr; // guarded by engineMutex
    // An abort asked for before the first scan has published its engine:
    // that scan ends at once, or its engine is aborted as soon as it is
    // published. Both guarded by engineMutex.
    bool abortPending = false;
    bool scanStarted = false;
    QThread *engineThread = nullptr; // guarded by engineMutex
    int fileQueueCount_ = 0;         // guarded by fileCountMutex
    int dirQueueCount_ = 0;          // guarded by dirCountMutex
    int filesScanned_ = 0;           // guarded by engineMutex; the count of the last engine
    int hitFiles_ = 0;               // guarded by resultMutex
    int hitLines_ = 0;               // guarded by resultMutex
    // Standard mutexes, visible to ThreadSanitizer (Qt 5's QMutex is not).
    std::mutex currentFileMutex, resultMutex, errorMutex, warningMutex, fileCountMutex, dirCountMutex;
    QString currentFile_; // guarded by currentFileMutex
    // With keepMatches: the files found, oldest first from foundHead, and
    // the lines of the file at foundHead already taken as text (its file
    // line first). Without: the lines of result text, oldest first from
    // linesHead. The result lines not yet taken. All guarded by resultMutex.
    QVector<FileMatches> found;
    int foundHead = 0;
    int headLinesTaken = 0;
    QVector<QString> lines;
    int linesHead = 0;
    int pendingLines = 0;
    QVector<QString> errors;       // guarded by errorMutex
    QVector<QString> warnings;     // guarded by warningMutex
    QHash<int, int> threadCounts_; // guarded by threadCountMutex
    std::mutex engineMutex, threadCountMutex, lineCountMutex;
    QVector<QPair<QString, int>> lineCounts; // guarded by lineCountMutex
};

#endif
