#ifndef PROCESSSPAWN_H
#define PROCESSSPAWN_H

#include <QByteArray>
#include <QList>

// Starting another program with arguments in the system's bytes: a file
// name that is not UTF-8 reaches the program exactly as it is on disk, which
// QProcess, taking text, cannot do.
//
// Main thread (it forks; the child only calls what is safe after a fork).
class ProcessSpawn
{
public:
    // Starts program (searched in PATH when it holds no "/") with arguments
    // as argv[1...], detached: the program runs in a session of its own, is
    // not this process's child, and keeps running when this process ends.
    // SIGPIPE and the signal mask are back at their defaults in it. It starts
    // in folder (a relative program is found from there), or in the current
    // folder when folder is empty or cannot be entered; this process's own
    // current folder never changes. Returns whether the program was
    // started; a program that cannot be found or run gives false, with
    // errno's value in *error.
    static bool startDetached(const QByteArray &program, const QList<QByteArray> &arguments,
                              int *error = nullptr, const QByteArray &folder = QByteArray());
};

#endif
