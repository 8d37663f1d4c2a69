#include <QApplication>
#include <QStyleFactory>
#include <QTimer>

#include "appstartup.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/startupsteps.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"

// Start-up of the window program; everything here runs on the main thread.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    AppStartup::prepare(app);
    const QString appDir = appFolder();

    ConfigStore &store = ConfigStore::instance();
    store.readSettings(appDir);

    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(StartupSteps::buildPalette(store));
    StartupSteps::installStyleSheet(appDir);

    // A search path and a keyword on the command line (a second instance
    // started from a selected word) take the place of the last search's.
    const StartInputs start
        = StartupSteps::startInputs(StartupSteps::readHandOff(appDir), app.arguments().mid(1), store.regexp);
    auto *window = new MainWindow(start);
    window->show();
    if (start.searchAtOnce)
        QTimer::singleShot(0, window, &MainWindow::searchNow);
    const int code = app.exec();
    delete window;
    return code;
}
