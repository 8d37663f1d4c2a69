// A help file of any bytes: the balloons it describes open (and are shown)
// within the screen, whatever its window values say.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "dialogs/userassist.h"
#include "dialogs/userassistwindow.h"
#include "platform/inicopy.h"

// The font library keeps its caches to the end of the process.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir scratch;
    static QDialog *owner = [] {
        auto *dialog = new QDialog;
        auto *field = new QLineEdit(dialog);
        field->setObjectName("lineEdit");
        field->setGeometry(100, 100, 200, 24);
        dialog->resize(400, 300);
        dialog->show();
        return dialog;
    }();
    const QString path = scratch.filePath("input_x.help");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const IniCopy copy(path);
    QSettings ini(copy.path(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QStringList groups = ini.childGroups();
    for (int i = 0; i < groups.size() && i < 4; ++i) {
        AssistEntry entry;
        entry.name = groups.at(i);
        entry.window = ini.value(groups.at(i) + "/window").toStringList();
        entry.pieces << ini.value(groups.at(i) + "/text").toString();
        if (!UserAssist::isUsableWindow(entry.window))
            continue;
        auto *balloon = new UserAssistWindow(path, entry, owner);
        QCoreApplication::processEvents();
        if (balloon->width() > screen.width() || balloon->height() > screen.height())
            std::abort();
        balloon->closeBalloon();
        QCoreApplication::processEvents();
    }
    return 0;
}
