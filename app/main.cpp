#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

#include "mainwindow/mainwindow.h"
#include "mainwindow/startupsteps.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"

// Start-up of the window program; everything here runs on the main thread.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Plug-ins beside the executable are found before the system's.
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath());
    const QString appDir = appFolder();

    QApplication::setApplicationName("morfind");
    QApplication::setWindowIcon(QIcon(":/icon/morfind.png"));

    ConfigStore &store = ConfigStore::instance();
    store.readSettings(appDir);

    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(StartupSteps::buildPalette(store));
    StartupSteps::installStyleSheet(appDir);

    const HandOff start = StartupSteps::readHandOff(appDir);
    auto *window = new MainWindow(start.pathlist, start.mask, start.findword);
    window->show();
    const int code = app.exec();
    delete window;
    return code;
}
