#ifndef APPSTARTUP_H
#define APPSTARTUP_H

class QApplication;
class QRect;
class QTranslator;
class QWidget;

// The first start-up steps of the window program, before any settings are
// read or any window is built. Main thread only.
class AppStartup
{
public:
    // Scaling for high-density screens: layouts and fonts follow the
    // screen's factor, fractional ones (1.5) as they are rather than
    // rounded, and pixmaps come in the density of the screen they are shown
    // on. Must run before the QApplication is created.
    static void beforeApplication();

    // Names the application (and its desktop file, so the window matches its
    // launcher), gives it its version and icon, and installs
    // Qt's own Japanese translation, so the standard buttons of every message
    // box read はい/いいえ/キャンセル.
    static void prepare(QApplication &app);

    // Loads qtbase_ja.qm from Qt's translations folder and installs it on
    // app, which owns the translator. Without the file the standard buttons
    // stay in English and a line on stderr says why; returns nullptr then.
    static QTranslator *installQtTranslation(QApplication &app);

    // The window's geometry moved and shrunk into the screen's available
    // area: the stored size (or its fallback of 800 x 800) can be larger
    // than a screen at 150 or 200 %, whose bottom then lay off the screen.
    static QRect fittedGeometry(const QRect &window, const QRect &available);
    // Applies fittedGeometry() to a window not yet shown, on its screen.
    static void fitToScreen(QWidget *window);
};

#endif
