#ifndef STATUSNOTICE_H
#define STATUSNOTICE_H

#include <QString>

class QStatusBar;

// Short messages in the window's status bar. A refusal or failure beeps as
// well, so that nothing the user asked for fails in silence. Main thread only.
class StatusNotice
{
public:
    static constexpr int refusalTimeout = 5000;

    explicit StatusNotice(QStatusBar *bar);

    // Beeps and shows message for five seconds.
    void refuse(const QString &message) const;
    // Shows message for timeoutMs (0: until replaced).
    void show(const QString &message, int timeoutMs = 0) const;

private:
    QStatusBar *bar;
};

#endif
