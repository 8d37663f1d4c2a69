#ifndef GREPRUNNER_H
#define GREPRUNNER_H

#include "clioptions.h"
#include "outputwriter.h"

#include "engine/linecountgroups.h"

#include <QElapsedTimer>
#include <QObject>
#include <QVector>

class QSocketNotifier;
class QThread;
class QTimer;
class SignalSpool;

// Drives one search the way the main window does: the spool on a thread of
// its own, a timer draining its result buffer, and the closing texts at the
// end. Lives on the main thread; every slot runs there.
class GrepRunner : public QObject
{
    Q_OBJECT

public:
    explicit GrepRunner(const CliOptions &options, QObject *parent = nullptr);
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

private:
    void clearProgress();
    void writeBlocks();
    void finish(int status);

    CliOptions m_options;
    OutputWriter m_out;
    OutputWriter m_err;
    SignalSpool *m_spool = nullptr;
    QThread *m_spoolThread = nullptr;
    QTimer *m_drainTimer = nullptr;
    QTimer *m_progressTimer = nullptr;
    QSocketNotifier *m_interruptNotifier = nullptr;
    QVector<QString> m_drained;
    LineCountGroups m_groups;
    QElapsedTimer m_clock;
    bool m_progressShown = false;
    bool m_interrupted = false;
};

#endif
