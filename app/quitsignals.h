#ifndef QUITSIGNALS_H
#define QUITSIGNALS_H

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a session's logout, Ctrl+C in the terminal
// that started the program, `kill`) close the windows as the close button
// does, so the settings, histories and the running search's log are written
// on the way out instead of being lost. The handler only writes a byte into
// a pipe; the close runs on the main thread, which owns this object.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    // False when the pipe or the handlers could not be set up: the signals
    // then end the program at once, as without this object.
    bool isWatching() const { return notifier != nullptr; }

private:
    void onSignal();

    QSocketNotifier *notifier = nullptr;
};

#endif
