// morfind-grep's start: the command line, the heap setting for searches,
// and the runner on the event loop.
#include "clioptions.h"
#include "greprunner.h"
#include "outputwriter.h"
#include "replacecommand.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>

#include "morfindversion.h"
#include "platform/appdirs.h"
#include "platform/threadcalls.h"

int main(int argc, char *argv[])
{
    keepHeapPagesForSearches();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morfind-grep"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MORFIND_VERSION));
    // The engine's debug traces are not part of the output; QT_LOGGING_RULES
    // still turns them on.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    CliOptions options;
    QString message;
    switch (CliOptionParser::parse(QCoreApplication::arguments(), &options, &message)) {
    case CliOptionParser::Help:
        std::fputs(message.toUtf8().constData(), stdout);
        std::printf("\nFiles:\n  settings  %s\n  logs      %s\n",
                    AppDirs::configFolder().toUtf8().constData(), AppDirs::dataFolder().toUtf8().constData());
        return 0;
    case CliOptionParser::Error:
        std::fprintf(stderr, "morfind-grep: %s (see --help)\n", message.toUtf8().constData());
        return 2;
    case CliOptionParser::Refused:
        for (const QString &line : message.split(QLatin1Char('\n')))
            std::fprintf(stderr, "morfind-grep: %s\n", line.toUtf8().constData());
        return 2;
    case CliOptionParser::Run:
        break;
    }

    if (!options.undoJournal.isEmpty()) {
        OutputWriter out(1);
        OutputWriter err(2);
        const int status = ReplaceCommand::undo(options.undoJournal, out, err);
        out.flush();
        err.flush();
        return status;
    }
    if (!options.romajiLine.isEmpty())
        std::fprintf(stderr, "morfind-grep: %s\n", options.romajiLine.toUtf8().constData());
    GrepRunner runner(options);
    runner.start();
    return app.exec();
}
