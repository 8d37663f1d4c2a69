#include <QApplication>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>

#include "appstartup.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/startupsteps.h"
#include "platform/appdirs.h"
#include "quitsignals.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"

// Start-up of the window program; everything here runs on the main thread.
int main(int argc, char *argv[])
{
    AppStartup::beforeApplication();
    QApplication app(argc, argv);
    AppStartup::prepare(app);
    const QuitSignals quitSignals;
    for (const QString &line : prepareAppFolders())
        std::fprintf(stderr, "morfind: %s\n", qPrintable(line));
    const QString configDir = AppDirs::configFolder();

    ConfigStore &store = ConfigStore::instance();
    store.readSettings(configDir);

    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(StartupSteps::buildPalette(store));
    StartupSteps::installStyleSheet(configDir);

    // A search path and a keyword on the command line (a second instance
    // started from a selected word) take the place of the last search's.
    const StartInputs start = StartupSteps::startInputs(StartupSteps::readHandOff(configDir),
                                                        app.arguments().mid(1), store.regexp);
    auto *window = new MainWindow(start);
    window->show();
    if (start.searchAtOnce)
        QTimer::singleShot(0, window, &MainWindow::searchNow);
    const int code = app.exec();
    delete window;
    return code;
}
