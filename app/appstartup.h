#ifndef APPSTARTUP_H
#define APPSTARTUP_H

class QApplication;
class QTranslator;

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
};

#endif
