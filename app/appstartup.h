#ifndef APPSTARTUP_H
#define APPSTARTUP_H

class QApplication;
class QTranslator;

// The first start-up steps of the window program, before any settings are
// read or any window is built. Main thread only.
class AppStartup
{
public:
    // Names the application, gives it its version and icon, and installs
    // Qt's own Japanese translation, so the standard buttons of every message
    // box read はい/いいえ/キャンセル.
    static void prepare(QApplication &app);

    // Loads qtbase_ja.qm from Qt's translations folder and installs it on
    // app, which owns the translator. Without the file the standard buttons
    // stay in English and a line on stderr says why; returns nullptr then.
    static QTranslator *installQtTranslation(QApplication &app);
};

#endif
