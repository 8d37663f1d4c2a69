#include "configstore.h"

#include "inibytes.h"
#include "keywordhistory.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/inicopy.h"
#include "platform/ownfileread.h"

namespace {

const char settingsFileName[] = "morfind.ini";
const char coloursFileName[] = "moredit.ini";
const char utf8Bom[] = "\xEF\xBB\xBF";

// What a write does with a key: read and written, or read at load and never
// written (its value in the file survives untouched), or kept in memory
// only, with no key at all (reset to its default by every load).
enum class Stored { ReadWrite, ReadOnly, Memory };

using Field = std::variant<QPoint ConfigStore::*, QSize ConfigStore::*, QByteArray ConfigStore::*,
                           bool ConfigStore::*, int ConfigStore::*, QStringList ConfigStore::*,
                           QString ConfigStore::*>;
// The field of the search's settings copy that a key also fills.
using ScanField
    = std::variant<std::monostate, int ScanSettings::*, bool ScanSettings::*, QStringList ScanSettings::*>;

struct ScalarKey
{
    const char *key; // nullptr for a field kept in memory only
    Field field;
    QVariant defaultValue;
    Stored stored;
    ScanField scan;
    bool intFlag; // a bool stored as an int, non-zero = true
};

template <typename T>
ScalarKey key(const char *name, T ConfigStore::*field, const T &defaultValue, Stored stored)
{
    return {name, field, QVariant::fromValue(defaultValue), stored, std::monostate(), false};
}

// A key the search reads: its default is the one of ScanSettings, and
// scanSettings() copies it.
template <typename T>
ScalarKey scanKey(const char *name, T ConfigStore::*field, T ScanSettings::*scan, Stored stored)
{
    return {name, field, QVariant::fromValue(ScanSettings().*scan), stored, scan, false};
}

ScalarKey scanFlagKey(const char *name, bool ConfigStore::*field, bool ScanSettings::*scan, Stored stored)
{
    return {name, field, QVariant(int(ScanSettings().*scan)), stored, scan, true};
}

// Every key of one value, in the order of the groups the options belong to.
// The colours, the palette and the fonts have tables of their own below;
// the language list and the keyword history are read by hand. Built on first
// use, so that no static initialisation order can reach an empty table.
const std::vector<ScalarKey> &scalarKeys()
{
    const QByteArray emptyBlob(1, '\0');
    static const std::vector<ScalarKey> keys = {
        // Window and layout
        key("pos", &ConfigStore::pos, QPoint(100, 100), Stored::ReadWrite),
        key("size", &ConfigStore::size, QSize(800, 800), Stored::ReadWrite),
        key("geometry", &ConfigStore::geometry, emptyBlob, Stored::ReadWrite),
        key("layouttoolbar", &ConfigStore::layouttoolbar, emptyBlob, Stored::ReadWrite),
        key("layoutsplitter", &ConfigStore::layoutsplitter, emptyBlob, Stored::ReadWrite),
        key("layoutdata", &ConfigStore::layoutdata, emptyBlob, Stored::ReadWrite),
        key("grepsize", &ConfigStore::grepsize, QSize(800, 300), Stored::ReadWrite),
        key("textsize", &ConfigStore::textsize, QSize(800, 300), Stored::ReadOnly),

        // Search toggles, check boxes and limits
        key("caseinsensitive", &ConfigStore::caseinsensitive, true, Stored::ReadWrite),
        key(nullptr, &ConfigStore::wordFlag, false, Stored::Memory),
        key("regexp", &ConfigStore::regexp, true, Stored::ReadWrite),
        key("foldkana", &ConfigStore::foldkana, false, Stored::ReadWrite),
        key("foldwidth", &ConfigStore::foldwidth, false, Stored::ReadWrite),
        key("romaji", &ConfigStore::romaji, false, Stored::ReadWrite),
        key("subdir", &ConfigStore::subdir, true, Stored::ReadWrite),
        key("warningmsg", &ConfigStore::warningmsg, false, Stored::ReadWrite),
        key("fname", &ConfigStore::fname, false, Stored::ReadWrite),
        scanKey("bigsize", &ConfigStore::bigsize, &ScanSettings::bigsize, Stored::ReadWrite),
        scanKey("codechksize", &ConfigStore::codechksize, &ScanSettings::codechksize, Stored::ReadWrite),
        scanKey("tabcolm", &ConfigStore::tabcolm, &ScanSettings::tabcolm, Stored::ReadWrite),
        scanFlagKey("foldvariants", &ConfigStore::foldvariants, &ScanSettings::foldvariants,
                    Stored::ReadWrite),
        key("logmax", &ConfigStore::logmax, 10, Stored::ReadOnly),
        key("replacemax", &ConfigStore::replacemax, 20, Stored::ReadOnly),
        key("searchHistorymax", &ConfigStore::searchHistorymax, 100, Stored::ReadOnly),
        scanKey("excusiondir", &ConfigStore::excusiondir, &ScanSettings::excusiondir, Stored::ReadWrite),
        scanKey("excusionfile", &ConfigStore::excusionfile, &ScanSettings::excusionfile, Stored::ReadWrite),

        // Histories
        key("maskhistory", &ConfigStore::maskhistory, QStringList(), Stored::ReadWrite),
        key("history2", &ConfigStore::history2, QStringList(), Stored::ReadWrite),
        key("keyhistory", &ConfigStore::keyhistory, QStringList(), Stored::ReadWrite),
        key("pathhistory", &ConfigStore::pathhistory, QStringList(), Stored::ReadWrite),

        // Text-view marks
        key("tab", &ConfigStore::tab, true, Stored::ReadWrite),
        key("cr", &ConfigStore::cr, true, Stored::ReadWrite),
        key("zenspc", &ConfigStore::zenspc, true, Stored::ReadWrite),
        key("cursorback", &ConfigStore::cursorback, true, Stored::ReadOnly),

        // Editor and other strings
        key("editor/editor", &ConfigStore::editor, QString(), Stored::ReadWrite),
        key("editor/editor_para", &ConfigStore::editor_para, QString(), Stored::ReadWrite),
        key("browser", &ConfigStore::browser, QStringLiteral("gnome-open"), Stored::ReadWrite),

        // Encoding fallbacks
        scanKey("newfile/codeset", &ConfigStore::newfile_codeset, &ScanSettings::newfile_codeset,
                Stored::ReadOnly),
        scanKey("newfile/lb", &ConfigStore::newfile_lb, &ScanSettings::newfile_lb, Stored::ReadOnly),
        scanFlagKey("newfile/bom", &ConfigStore::newfile_bom, &ScanSettings::newfile_bom, Stored::ReadOnly),
        scanKey("newfile/detectsize", &ConfigStore::newfile_detectsize, &ScanSettings::newfile_detectsize,
                Stored::ReadOnly),

        // Find dialog
        key("find/case", &ConfigStore::find_case, true, Stored::ReadWrite),
        key("find/word", &ConfigStore::find_word, false, Stored::ReadWrite),
        key("find/regexp", &ConfigStore::find_regexp, false, Stored::ReadWrite),
    };
    return keys;
}

// QVariant's conversions, as a missing key gives its default and a value of
// the wrong form what the conversion yields (0 for numbers).
void assign(QPoint &field, const QVariant &v)
{
    field = v.toPoint();
}
void assign(QSize &field, const QVariant &v)
{
    field = v.toSize();
}
void assign(QByteArray &field, const QVariant &v)
{
    field = v.toByteArray();
}
void assign(bool &field, const QVariant &v)
{
    field = v.toBool();
}
void assign(int &field, const QVariant &v)
{
    field = v.toInt();
}
void assign(QStringList &field, const QVariant &v)
{
    field = IniBytes::fromIni(v.toStringList());
}
void assign(QString &field, const QVariant &v)
{
    field = IniBytes::fromIni(v.toString());
}

// A field's value as written: text with the escapes of IniBytes.
template <typename T>
QVariant iniValue(const T &value)
{
    return QVariant::fromValue(value);
}

QVariant iniValue(const QString &value)
{
    return IniBytes::toIni(value);
}

QVariant iniValue(const QStringList &value)
{
    return IniBytes::toIni(value);
}

void assign(ConfigStore &store, const ScalarKey &k, const QVariant &value)
{
    std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), bool ConfigStore::*>) {
                if (k.intFlag) {
                    store.*member = value.toInt() != 0;
                    return;
                }
            }
            assign(store.*member, value);
        },
        k.field);
}

struct ColorKey
{
    const char *key;
    QColor ConfigStore::*field;
    const char *defaultName; // nullptr: no default, the colour stays invalid
    Stored stored;
};

// Colours and palette share one source file (moredit.ini when present) and
// are always written to morfind.ini.
const ColorKey colorKeys[] = {
    {"color/backcolor", &ConfigStore::backcolor, "#0a1b34", Stored::ReadWrite},
    {"color/forecolor", &ConfigStore::forecolor, "#ffffff", Stored::ReadWrite},
    {"color/hlbackcolor", &ConfigStore::hlbackcolor, "#4682b4", Stored::ReadWrite},
    {"color/hlforecolor", &ConfigStore::hlforecolor, "#ffffff", Stored::ReadWrite},
    {"color/cursorcolor", &ConfigStore::cursorcolor, "#ffff33", Stored::ReadWrite},
    {"color/findcolor1", &ConfigStore::findcolor1, "#ff0000", Stored::ReadWrite},
    // Blue beside keyword 1's red: told apart also by readers who confuse red
    // and green, and legible on the dark view background as well as on white.
    {"color/findcolor2", &ConfigStore::findcolor2, "#4080ff", Stored::ReadWrite},
    {"color/reteralcolor", &ConfigStore::reteralcolor, "#ffff7f", Stored::ReadWrite},
    {"color/reservecolor", &ConfigStore::reservecolor, "#00ffff", Stored::ReadWrite},
    {"color/keywordcolor", &ConfigStore::keywordcolor, "#ffccaa", Stored::ReadWrite},
    {"color/lnumforecolor", &ConfigStore::lnumforecolor, "#aaff7f", Stored::ReadWrite},
    {"color/lnumbackcolor", &ConfigStore::lnumbackcolor, "#535353", Stored::ReadWrite},
    {"color/valuecolor", &ConfigStore::valuecolor, "#ffff00", Stored::ReadWrite},
    {"color/boxcolor", &ConfigStore::boxcolor, "#8c0000", Stored::ReadWrite},
    {"color/classcolor", &ConfigStore::classcolor, "#ff88ff", Stored::ReadWrite},
    {"color/ctrlcolor", &ConfigStore::ctrlcolor, "#7efff5", Stored::ReadWrite},
    {"color/commentcolor", &ConfigStore::commentcolor, "#7777bb", Stored::ReadWrite},
    {"color/fnamecolor", &ConfigStore::fnamecolor, "yellow", Stored::ReadWrite},
    {"color/tabcolor", &ConfigStore::tabcolor, "#fafafa", Stored::ReadWrite},
    {"color/locktabcolor", &ConfigStore::locktabcolor, "#f0c8dc", Stored::ReadWrite},
    {"color/diffbackcolor", &ConfigStore::diffbackcolor, "#413c50", Stored::ReadWrite},
    {"color/diffdeletecolor", &ConfigStore::diffdeletecolor, "#722738", Stored::ReadWrite},
    {"color/diffinsertcolor", &ConfigStore::diffinsertcolor, "#225938", Stored::ReadWrite},
    {"color/editlockbackcolor", &ConfigStore::editlockbackcolor, "#142014", Stored::ReadWrite},
    {"color/readonlybackcolor", &ConfigStore::readonlybackcolor, "#0a2a0a", Stored::ReadOnly},
    {"color/assistWinBorderColor", &ConfigStore::assistWinBorderColor, "#ffffff", Stored::ReadOnly},
    {"color/assistWinBackColor", &ConfigStore::assistWinBackColor, "#223344", Stored::ReadOnly},
    {"color/assistWinTextColor", &ConfigStore::assistWinTextColor, "#dddddd", Stored::ReadOnly},
    {"palette/Window", &ConfigStore::paletteWindow, "#353535", Stored::ReadWrite},
    {"palette/WindowText", &ConfigStore::paletteWindowText, "#ffffff", Stored::ReadWrite},
    {"palette/Base", &ConfigStore::paletteBase, "#191919", Stored::ReadWrite},
    {"palette/AlternateBase", &ConfigStore::paletteAlternateBase, "#353535", Stored::ReadWrite},
    {"palette/ToolTipBase", &ConfigStore::paletteToolTipBase, "#ffffff", Stored::ReadWrite},
    {"palette/ToolTipText", &ConfigStore::paletteToolTipText, "#ffffff", Stored::ReadWrite},
    {"palette/Text", &ConfigStore::paletteText, "#ffffff", Stored::ReadWrite},
    {"palette/Button", &ConfigStore::paletteButton, "#353535", Stored::ReadWrite},
    {"palette/ButtonText", &ConfigStore::paletteButtonText, "#ffffff", Stored::ReadWrite},
    {"palette/BrightText", &ConfigStore::paletteBrightText, "#ff0000", Stored::ReadWrite},
    {"palette/Link", &ConfigStore::paletteLink, "#2a82da", Stored::ReadWrite},
    {"palette/Highlight", &ConfigStore::paletteHighlight, "#2a82da", Stored::ReadWrite},
    {"palette/HighlightedText", &ConfigStore::paletteHighlightedText, "#000000", Stored::ReadWrite},
};

struct FontKeys
{
    QFont ConfigStore::*field;
    const char *family;
    const char *pointSize;
    const char *bold;
    const char *defaultFamily; // UTF-8
    int defaultPointSize;
    Stored stored;
};

const FontKeys fontKeys[] = {
    {&ConfigStore::resultFont, "font/grep_family", "font/grep_pointSize", "font/grep_bold", "IPAゴシック", 14,
     Stored::ReadWrite},
    {&ConfigStore::textFont, "font/text_family", "font/text_pointSize", "font/text_bold", "IPAゴシック", 14,
     Stored::ReadWrite},
    {&ConfigStore::inputFont, "font/inp_family", "font/inp_pointSize", "font/inp_bold", "MS UI Gothic", 9,
     Stored::ReadWrite},
    {&ConfigStore::assistFont, "font/assit_family", "font/assit_pointSize", "font/assist_bold", "IPAゴシック",
     12, Stored::ReadOnly},
};

// Reduces a time to its day, so that the backup rules compare days and ignore hours. Two times on
// the same day give equal strings, even if they are 23 hours apart.
QString dayOf(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy.MM.dd"));
}

// Generation 1 is the newest copy and 3 the oldest, as in "morfind.ini.bak1" to
// "morfind.ini.bak3".
QString backupName(const QString &path, int generation)
{
    return path + QStringLiteral(".bak%1").arg(generation);
}

// Through OwnFileRead: a fifo or device in the file's place is refused, not
// waited on.
QByteArray readAll(const QString &path, bool *ok = nullptr)
{
    QByteArray bytes;
    const bool read = OwnFileRead::readAll(path, &bytes) == OwnFileRead::Read;
    if (ok)
        *ok = read;
    return bytes;
}

// Written aside and renamed over the old file, so a failed write leaves the
// old file in place.
bool saveAll(const QString &path, const QByteArray &bytes)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) == bytes.size())
        return out.commit();
    out.cancelWriting();
    return false;
}

// One byte-order mark in front, LF line ends; every other byte as it was.
QByteArray asUtf8Lf(QByteArray bytes)
{
    if (bytes.startsWith(utf8Bom))
        bytes.remove(0, int(qstrlen(utf8Bom)));
    bytes.replace("\r\n", "\n");
    return utf8Bom + bytes;
}

// The file for QSettings to read: a copy in `scratch` of the settings file
// read through OwnFileRead, escaped by IniBytes, so that QSettings never
// opens the file itself. Empty (nothing read) without a scratch folder.
QString readableCopy(const QString &path, const QTemporaryDir &scratch)
{
    if (!scratch.isValid())
        return QString();
    const QString copy = scratch.filePath(QLatin1String(settingsFileName));
    saveAll(copy, IniBytes::escapeFile(readAll(path)));
    return copy;
}

} // namespace

// The store is created at the first call and destroyed at program exit. Creating it reads no file:
// readSettings must run before the fields hold stored values.
ConfigStore &ConfigStore::instance()
{
    static ConfigStore store;
    return store;
}

ConfigStore::ConfigStore()
{
    for (const ScalarKey &k : scalarKeys())
        assign(*this, k, k.defaultValue);
}

// The store owns the history that readSettings allocates; deleting a null pointer is harmless if
// no load took place.
ConfigStore::~ConfigStore()
{
    delete keywordHistory;
}

void ConfigStore::readSettings(const QString &folder)
{
    const QTemporaryDir scratch;
    const QString settingsCopy = readableCopy(folder + QLatin1String(settingsFileName), scratch);
    QSettings s(settingsCopy, QSettings::IniFormat);
    s.setIniCodec("UTF-8");

    for (const ScalarKey &k : scalarKeys())
        assign(*this, k, k.key ? s.value(QLatin1String(k.key), k.defaultValue) : k.defaultValue);

    // The same bound as the options dialog and morfind-grep: past 2047 MiB
    // the limit in bytes no longer fits an int.
    bigsize = std::clamp(bigsize, 0, bigsizeLimit);

    delete keywordHistory;
    keywordHistory = new KeywordHistory(searchHistorymax, folder);
    keywordHistory->load();

    for (const FontKeys &f : fontKeys) {
        QFont font;
        font.setFamily(IniBytes::fromIni(
            s.value(QLatin1String(f.family), QString::fromUtf8(f.defaultFamily)).toString()));
        font.setPointSize(s.value(QLatin1String(f.pointSize), f.defaultPointSize).toInt());
        font.setWeight(s.value(QLatin1String(f.bold), false).toBool() ? QFont::Bold : QFont::Normal);
        this->*f.field = font;
    }

    s.beginGroup(QStringLiteral("langlist"));
    langNames = s.childKeys();
    langValues.clear();
    for (const QString &name : qAsConst(langNames))
        langValues.append(IniBytes::fromIni(s.value(name).toString()));
    s.endGroup();

    // The sibling editor's colours when its file is there, else this file's.
    const IniCopy colours(folder + QLatin1String(coloursFileName));
    QSettings c(colours.status() == OwnFileRead::Missing ? settingsCopy : colours.path(),
                QSettings::IniFormat);
    c.setIniCodec("UTF-8");
    for (const ColorKey &k : colorKeys) {
        // A colour stored as a QColor variant converts to its name as well.
        const QVariant fallback
            = k.defaultName ? QVariant(QColor(QLatin1String(k.defaultName))) : QVariant(QString());
        QColor colour;
        colour.setNamedColor(c.value(QLatin1String(k.key), fallback).toString());
        this->*k.field = colour;
    }
}

void ConfigStore::writeSettings(const QString &folder)
{
    const QString path = folder + QLatin1String(settingsFileName);
    backupSettingsFile(path);
    // The keyword history has a file of its own.
    if (keywordHistory)
        keywordHistory->save();

    // QSettings works on an escaped copy (IniBytes), which becomes the file.
    // A file that cannot be read or copied is left as it is: a write of
    // only this program's keys would lose all others.
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return;
    const QString copy = scratch.filePath(QLatin1String(settingsFileName));
    bool readable = false;
    const QByteArray old = readAll(path, &readable);
    if (QFile::exists(path) && !(readable && saveAll(copy, IniBytes::escapeFile(old))))
        return;

    {
        // Only the keys this program owns are set: QSettings keeps every
        // other key of the file, read-only and unknown ones alike.
        QSettings s(copy, QSettings::IniFormat);
        s.setIniCodec("UTF-8");

        for (const ScalarKey &k : scalarKeys()) {
            if (k.stored != Stored::ReadWrite)
                continue;
            std::visit([&](auto member) { s.setValue(QLatin1String(k.key), iniValue(this->*member)); },
                       k.field);
        }
        for (const FontKeys &f : fontKeys) {
            if (f.stored != Stored::ReadWrite)
                continue;
            const QFont &font = this->*f.field;
            s.setValue(QLatin1String(f.family), IniBytes::toIni(font.family()));
            s.setValue(QLatin1String(f.pointSize), font.pointSize());
            s.setValue(QLatin1String(f.bold), font.weight() > 57);
        }

        for (const ColorKey &k : colorKeys) {
            if (k.stored != Stored::ReadWrite)
                continue;
            // An invalid colour (a stored name that names none) is written
            // empty so that it reads back invalid instead of as black.
            const QColor &colour = this->*k.field;
            s.setValue(QLatin1String(k.key), colour.isValid() ? colour.name() : QString());
        }
    }

    bool written = false;
    const QByteArray bytes = readAll(copy, &written);
    if (written)
        saveAll(path, asUtf8Lf(IniBytes::restoreFile(bytes)));
}

ScanSettings ConfigStore::scanSettings() const
{
    ScanSettings scan;
    for (const ScalarKey &k : scalarKeys()) {
        std::visit(
            [&](auto from) {
                std::visit(
                    [&](auto to) {
                        // scanKey() pairs fields of one type only.
                        using From = std::decay_t<decltype(this->*from)>;
                        if constexpr (std::is_same_v<decltype(to), From ScanSettings::*>)
                            scan.*to = this->*from;
                    },
                    k.scan);
            },
            k.field);
    }
    return scan;
}

// Every failed step is ignored: a backup must never stop the settings write.
void ConfigStore::backupSettingsFile(const QString &path)
{
    const QFileInfo source(path);
    // Nothing to copy: rotating anyway would only drop the oldest generation.
    // A fifo or device is not copied: its open would wait.
    if (!source.isFile())
        return;
    const QDateTime modified = source.lastModified();
    if (dayOf(QDateTime::currentDateTime()) == dayOf(modified))
        return;
    const QFileInfo first(backupName(path, 1));
    if (first.exists() && dayOf(first.lastModified()) == dayOf(modified))
        return;

    for (int n = 3; n >= 2; --n) {
        const QString target = backupName(path, n);
        const QString older = backupName(path, n - 1);
        if (QFile::exists(target))
            QFile::remove(target);
        if (QFile::exists(older))
            QFile::rename(older, target);
    }

    const QString copy = backupName(path, 1);
    if (!QFile::copy(path, copy))
        return;
    // The copy carries the source's time: the next write compares it.
    QFile copied(copy);
    if (copied.open(QIODevice::ReadWrite))
        copied.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Works on bytes: a value in another encoding keeps its bytes.
void ConfigStore::rewriteAsUtf8Lf(const QString &path)
{
    bool ok = false;
    const QByteArray bytes = readAll(path, &ok);
    if (ok)
        saveAll(path, asUtf8Lf(bytes));
}
