// The window's named searches, kept in savedsearch.ini.
#include "savedsearches.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>

#include <algorithm>

#include "mainwindow/searchcontroller.h"
#include "mainwindow/searchform.h"
#include "mainwindow/statusnotice.h"
#include "platform/inicopy.h"

namespace {

const char *const arrayName = "search";

void writeEntry(QSettings &ini, const SavedSearches::Entry &e)
{
    const SearchLog &in = e.inputs;
    ini.setValue("name", e.name);
    ini.setValue("keyword1", in.keyword1);
    ini.setValue("ignorecase", in.ignoreCase);
    ini.setValue("wholeword", in.wholeWord);
    ini.setValue("regexp", in.regexp);
    ini.setValue("subdir", in.subdir);
    ini.setValue("keyword2on", in.keyword2Condition);
    ini.setValue("keyword2", in.keyword2);
    ini.setValue("plusline", in.plusline);
    ini.setValue("pathlist", in.pathList);
    ini.setValue("mask", in.mask);
    ini.setValue("exclusive", in.exclusive);
    ini.setValue("keyword3", in.keyword3);
    ini.setValue("fnameflg", e.namesOnly);
}

SavedSearches::Entry readEntry(const QSettings &ini)
{
    SavedSearches::Entry e;
    SearchLog &in = e.inputs;
    e.name = ini.value("name").toString();
    in.keyword1 = ini.value("keyword1").toString();
    in.ignoreCase = ini.value("ignorecase").toBool();
    in.wholeWord = ini.value("wholeword").toBool();
    in.regexp = ini.value("regexp").toBool();
    in.subdir = ini.value("subdir", true).toBool();
    in.keyword2Condition = ini.value("keyword2on").toBool();
    in.keyword2 = ini.value("keyword2").toString();
    in.plusline = ini.value("plusline").toInt();
    in.pathList = ini.value("pathlist").toString();
    in.mask = ini.value("mask", QStringLiteral("*.*")).toString();
    in.exclusive = ini.value("exclusive").toBool();
    in.keyword3 = ini.value("keyword3").toString();
    e.namesOnly = ini.value("fnameflg").toBool();
    return e;
}

} // namespace

SavedSearches::SavedSearches(const Parts &parts)
    : parts(parts)
{
}

// Entries without a name or keyword (a file edited by hand) are passed over.
QVector<SavedSearches::Entry> SavedSearches::read(const QString &file)
{
    const IniCopy copy(file);
    QVector<Entry> entries;
    if (copy.path().isEmpty())
        return entries;
    QSettings ini(copy.path(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    const int n = ini.beginReadArray(arrayName);
    for (int i = 0; i < n; ++i) {
        ini.setArrayIndex(i);
        const Entry e = readEntry(ini);
        if (!e.name.isEmpty() && !e.inputs.keyword1.isEmpty())
            entries.append(e);
    }
    ini.endArray();
    return entries;
}

bool SavedSearches::write(const QString &file, const QVector<Entry> &entries)
{
    IniCopy copy(file);
    if (copy.path().isEmpty() || copy.status() == OwnFileRead::Refused)
        return false;
    {
        QSettings ini(copy.path(), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.remove(arrayName);
        ini.beginWriteArray(arrayName, entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            ini.setArrayIndex(i);
            writeEntry(ini, entries.at(i));
        }
        ini.endArray();
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return false;
    }
    return copy.commit();
}

void SavedSearches::requestSave()
{
    const SearchForm::Reading reading = parts.form->read();
    if (reading.request.keyword1.isEmpty()) {
        parts.status->refuse(tr("キーワードを入力してください"));
        return;
    }
    QInputDialog dialog(parts.window);
    dialog.setObjectName("saveSearchDialog");
    dialog.setWindowTitle(tr("検索条件を保存"));
    dialog.setLabelText(tr("名前:"));
    dialog.setTextValue(reading.request.keyword1);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.textValue().trimmed();
    if (name.isEmpty()) {
        parts.status->refuse(tr("名前を入力してください"));
        return;
    }
    Entry entry{name, reading.header, reading.request.namesOnly};
    QVector<Entry> entries = read(parts.file);
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.name == name; }),
        entries.end());
    entries.append(entry);
    if (!write(parts.file, entries)) {
        parts.status->refuse(tr("検索条件を保存できませんでした: %1").arg(parts.file));
        return;
    }
    parts.status->show(tr("検索条件「%1」を保存しました").arg(name), StatusNotice::refusalTimeout);
}

void SavedSearches::fillMenu(QMenu *menu)
{
    menu->clear();
    const QVector<Entry> entries = read(parts.file);
    if (entries.isEmpty()) {
        menu->addAction(tr("（保存した検索条件はありません）"))->setEnabled(false);
        return;
    }
    for (const Entry &e : entries) {
        // "&" in a name is shown, not taken as a mnemonic.
        QAction *action = menu->addAction(QString(e.name).replace(QLatin1Char('&'), QLatin1String("&&")));
        const QString name = e.name;
        connect(action, &QAction::triggered, this, [this, name] { run(name); });
    }
}

QString SavedSearches::missingPath(const Entry &entry)
{
    for (QString path : SearchLog::pathListEntries(entry.inputs.pathList)) {
        if (path.startsWith(QLatin1Char('@')))
            path.remove(0, 1);
        if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (!path.isEmpty() && !QFileInfo::exists(path))
            return path;
    }
    return QString();
}

void SavedSearches::run(const QString &name)
{
    if (parts.search->isBusy()) {
        parts.status->refuse(tr("検索中です"));
        return;
    }
    const QVector<Entry> entries = read(parts.file);
    const auto it
        = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.name == name; });
    if (it == entries.end()) {
        parts.status->refuse(tr("検索条件「%1」はもうありません").arg(name));
        return;
    }
    parts.form->clearKeyword2Button();
    parts.form->show(it->inputs, false, false);
    parts.form->setNamesOnly(it->namesOnly);
    const QString missing = missingPath(*it);
    if (!missing.isEmpty()) {
        parts.status->refuse(tr("検索条件「%1」のパスがありません: %2").arg(name, missing));
        return;
    }
    parts.search->requestSearch();
}
