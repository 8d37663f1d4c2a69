// fileDialog.ini of any bytes, and splitter states of any bytes: what the
// checks let through is restored by the toolkit without harm.
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "dialogs/dialogstate.h"
#include "platform/inicopy.h"

namespace {

QSplitter *splitter(Qt::Orientation orientation)
{
    auto *s = new QSplitter(orientation);
    s->addWidget(new QWidget);
    s->addWidget(new QWidget);
    return s;
}

void restore(const QByteArray &state, const QSize &screen)
{
    static QSplitter *horizontal = splitter(Qt::Horizontal);
    static QSplitter *vertical = splitter(Qt::Vertical);
    DialogState::restoreSplitter(horizontal, state, screen);
    DialogState::restoreSplitter(vertical, state, screen);
    for (const int side : horizontal->sizes() + vertical->sizes()) {
        if (side < 0)
            std::abort();
    }
}

} // namespace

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
    const QSize screen(1920, 1080);
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    // The bytes as a state themselves, and as the ini file that holds them.
    restore(bytes, screen);
    static const QTemporaryDir scratch;
    const QString path = scratch.filePath("fileDialog.ini");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes);
    }
    const IniCopy copy(path);
    QSettings ini(copy.path(), QSettings::IniFormat);
    const QSize restored = DialogState::soundSize(ini.value("size"), QSize(800, 700), screen);
    if (restored.width() <= 0 || restored.height() <= 0 || restored.width() > 1920
        || restored.height() > 1080)
        std::abort();
    restore(ini.value("splitterV").toByteArray(), screen);
    restore(ini.value("splitterH").toByteArray(), screen);
    return 0;
}
