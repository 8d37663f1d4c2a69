#include "processspawn.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

bool ProcessSpawn::startDetached(const QByteArray &program, const QList<QByteArray> &arguments, int *error,
                                 const QByteArray &folder)
{
    if (error)
        *error = 0;
    if (program.isEmpty()) {
        if (error)
            *error = ENOENT;
        return false;
    }
    // Everything the child needs is built before the fork: after a fork of a
    // threaded process the child must not allocate.
    std::vector<QByteArray> strings;
    strings.reserve(size_t(arguments.size()) + 1);
    strings.push_back(program);
    for (const QByteArray &argument : arguments)
        strings.push_back(argument);
    std::vector<char *> argv;
    for (QByteArray &string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        if (error)
            *error = ENOMEM;
        return false;
    }
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The middle child starts the program and ends at once, so the program
    // belongs to init and never waits as a zombie for this process. Its
    // exit status carries the start's error number.
    const pid_t middle = fork();
    if (middle == 0) {
        setsid();
        // The folder is entered in the child: the window keeps its own. One
        // that cannot be entered leaves the program where this process is.
        if (!folder.isEmpty() && chdir(folder.constData()) != 0)
            errno = 0;
        pid_t started = 0;
        const int failed = posix_spawnp(&started, argv[0], nullptr, &attributes, argv.data(), environ);
        _exit(failed == 0 ? 0 : (failed > 0 && failed < 256 ? failed : EINVAL));
    }
    const int forkError = errno;
    posix_spawnattr_destroy(&attributes);
    if (middle < 0) {
        if (error)
            *error = forkError;
        return false;
    }
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(middle, &status, 0);
    } while (waited < 0 && errno == EINTR);
    int failure = 0;
    if (waited != middle)
        failure = errno ? errno : ECHILD;
    else if (!WIFEXITED(status))
        failure = EINTR;
    else
        failure = WEXITSTATUS(status);
    if (error)
        *error = failure;
    return failure == 0;
}
