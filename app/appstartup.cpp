#include "appstartup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>
#include <QWidget>

#include <cstdio>

#include "morfindversion.h"

void AppStartup::beforeApplication()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#endif
}

void AppStartup::prepare(QApplication &app)
{
    // Plug-ins beside the executable are found before the system's.
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath());
    QApplication::setApplicationName(QStringLiteral("morfind"));
    QApplication::setApplicationVersion(QStringLiteral(MORFIND_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("morfind"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon/morfind.png")));
    installQtTranslation(app);
}

QTranslator *AppStartup::installQtTranslation(QApplication &app)
{
    // The interface is Japanese whatever the system's locale, so the
    // Japanese file is the one loaded.
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"), folder)) {
        std::fprintf(stderr, "morfind: qtbase_ja.qm not found in %s; the standard buttons stay in English\n",
                     qPrintable(folder));
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
