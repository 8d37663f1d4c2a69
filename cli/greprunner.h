#ifndef GREPRUNNER_H
#define GREPRUNNER_H

#include "clioptions.h"
#include "outputwriter.h"

#include "engine/filematches.h"
#include "engine/linecountgroups.h"
#include "engine/searchsession.h"

#include <QElapsedTimer>
#include <QObject>
#include <QVector>

class QSocketNotifier;
class QTimer;

// Drives one search through a search session: a timer draining its result
// buffer, the progress line on a terminal, and the closing texts at the end.
// Lives on the main thread; every slot runs there.
class GrepRunner : public QObject
{
    Q_OBJECT

public:
    explicit GrepRunner(const CliOptions &options, QObject *parent = nullptr);
    // Shuts a running search down through the session (abort, bounded wait).
    ~GrepRunner() override;

    // Starts the search; the application's event loop then runs it, and
    // QCoreApplication::exit() is called with the exit status at its end.
    void start();

private slots:
    void drain();
    void showProgress();
    void searchFinished(bool aborted);
    void showLinecntResult(const QString &filename, int cnt);
    void linecntFinished(bool aborted);
    void interrupted();
    void interruptTimedOut();

private:
    void clearProgress();
    void writeBlocks();
    void writeRecords();
    void finish(int status);

    CliOptions options;
    OutputWriter out;
    OutputWriter err;
    SearchSession session;
    QTimer *drainTimer = nullptr;
    QTimer *progressTimer = nullptr;
    QSocketNotifier *interruptNotifier = nullptr;
    QVector<QString> drained;
    QVector<FileMatches> found; // --replace, --tsv, --json: the files found, as values
    LineCountGroups groups;
    QElapsedTimer clock;
    bool progressShown = false;
    bool wasInterrupted = false;
};

#endif
