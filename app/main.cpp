#include <QApplication>
#include <QStyleFactory>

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

    const HandOff start = StartupSteps::readHandOff(appDir);
    auto *window = new MainWindow(start.pathlist, start.mask, start.findword);
    window->show();
    const int code = app.exec();
    delete window;
    return code;
}
