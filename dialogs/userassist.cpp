#include "userassist.h"

#include <QMessageBox>
#include <QSettings>

#include "dialogs/userassistwindow.h"
#include "platform/inicopy.h"
#include "settings/configstore.h"

namespace {

// A colour name that is no colour leaves the default.
void applyColour(QColor &colour, const QString &name)
{
    const QColor named(name);
    if (named.isValid())
        colour = named;
}

// A piece with an unquoted comma reads as a list: it is put back together.
QString pieceOf(const QVariant &value)
{
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(", ");
    return value.toString();
}

} // namespace

bool UserAssist::isUsableWindow(const QStringList &window)
{
    if (window.size() < 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        window.at(i).trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

UserAssist::UserAssist(const QString &helpFile, QWidget *parent)
    : QWidget(parent)
{
    hide();
    const QString path = helpFile.trimmed();
    // Read through a copy: a fifo or device in the help file's place is
    // refused with a message instead of waited on.
    const IniCopy copy(path);
    QSettings ini(copy.path(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    const ConfigStore &store = ConfigStore::instance();

    for (const QString &group : ini.childGroups()) {
        ini.beginGroup(group);
        AssistEntry entry;
        entry.name = group;
        entry.border = store.assistWinBorderColor;
        entry.back = store.assistWinBackColor;
        entry.text = store.assistWinTextColor;
        for (const QString &key : ini.childKeys()) {
            if (key == "window")
                entry.window = ini.value(key).toStringList();
            else if (key == "borderColor")
                applyColour(entry.border, ini.value(key, entry.border.name()).toString());
            else if (key == "backColor")
                applyColour(entry.back, ini.value(key, entry.back.name()).toString());
            else if (key == "textColor")
                applyColour(entry.text, ini.value(key, entry.text.name()).toString());
            else
                entry.pieces << pieceOf(ini.value(key));
        }
        ini.endGroup();

        // One broken group spoils the file: none of its balloons open.
        if (!isUsableWindow(entry.window)) {
            AllClose();
            QMessageBox::critical(nullptr, "UserAssistWindow", tr("window設定が見つかりません"),
                                  QMessageBox::Ok);
            return;
        }
        auto *balloon = new UserAssistWindow(path, entry, parent);
        connect(balloon, &UserAssistWindow::UserAssistWindowAllClose, this, &UserAssist::UserAssistClose);
        windows << balloon;
    }
}

UserAssist::~UserAssist()
{
    AllClose();
}

void UserAssist::AllClose()
{
    const QList<QPointer<UserAssistWindow>> balloons = windows;
    windows.clear();
    for (const QPointer<UserAssistWindow> &balloon : balloons) {
        if (balloon && !balloon->isClosing())
            balloon->closeBalloon();
    }
}
