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
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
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

QRect AppStartup::fittedGeometry(const QRect &window, const QRect &available)
{
    QRect fitted(window.topLeft(), window.size().boundedTo(available.size()));
    if (fitted.right() > available.right())
        fitted.moveRight(available.right());
    if (fitted.bottom() > available.bottom())
        fitted.moveBottom(available.bottom());
    if (fitted.left() < available.left())
        fitted.moveLeft(available.left());
    if (fitted.top() < available.top())
        fitted.moveTop(available.top());
    return fitted;
}

void AppStartup::fitToScreen(QWidget *window)
{
    const QScreen *screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect fitted = fittedGeometry(window->geometry(), screen->availableGeometry());
    if (fitted != window->geometry())
        window->setGeometry(fitted);
}
