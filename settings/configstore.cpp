/*
 * Loads settings from "morfind.ini" into one shared store and writes back those the program owns.
 * Two tables pair ini keys with member pointers, so the same rows drive both the reading and the
 * writing of colours and fonts. readSettings also corrects the window size and builds the keyword
 * history. writeSettings runs in a fixed order: backupSettingsFile copies the old file, QSettings
 * updates it, and rewriteAsUtf8Lf normalises the result. Both take a folder that must end with
 * "/", since the file name is simply appended.
 */
#include "configstore.h"

#include "keywordhistory.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDesktopWidget>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTextStream>

#include <climits>

namespace {

const char settingsFileName[] = "morfind.ini";
const char coloursFileName[] = "moredit.ini";

// One row ties an ini key to the field that holds its colour. readSettings walks every row and
// writeSettings skips those with written false, so a new colour needs a field and a row but no
// further code.
struct ColorKey
{
    const char *key;
    QColor ConfigStore::*field;
    const char *defaultName; // nullptr: no default, the colour stays invalid
    bool written;            // false for the keys that are only read
};

// Colours and palette share one source file (moredit.ini when present) and
// are always written to morfind.ini.
const ColorKey colorKeys[] = {
    {"color/backcolor", &ConfigStore::backcolor, "#0a1b34", true},
    {"color/forecolor", &ConfigStore::forecolor, "#ffffff", true},
    {"color/hlbackcolor", &ConfigStore::hlbackcolor, "#4682b4", true},
    {"color/hlforecolor", &ConfigStore::hlforecolor, "#ffffff", true},
    {"color/cursorcolor", &ConfigStore::cursorcolor, "#ffff33", true},
    {"color/findcolor1", &ConfigStore::findcolor1, "#ff0000", true},
    {"color/findcolor2", &ConfigStore::findcolor2, "#ff0044", true},
    {"color/reteralcolor", &ConfigStore::reteralcolor, "#ffff7f", true},
    {"color/reservecolor", &ConfigStore::reservecolor, "#00ffff", true},
    {"color/keywordcolor", &ConfigStore::keywordcolor, "#ffccaa", true},
    {"color/lnumforecolor", &ConfigStore::lnumforecolor, "#aaff7f", true},
    {"color/lnumbackcolor", &ConfigStore::lnumbackcolor, "#535353", true},
    {"color/valuecolor", &ConfigStore::valuecolor, "#ffff00", true},
    {"color/boxcolor", &ConfigStore::boxcolor, "#8c0000", true},
    {"color/classcolor", &ConfigStore::classcolor, nullptr, true},
    {"color/ctrlcolor", &ConfigStore::ctrlcolor, "#7efff5", true},
    {"color/commentcolor", &ConfigStore::commentcolor, "#7777bb", true},
    {"color/fnamecolor", &ConfigStore::fnamecolor, "yellow", true},
    {"color/tabcolor", &ConfigStore::tabcolor, "#fafafa", true},
    {"color/locktabcolor", &ConfigStore::locktabcolor, "#f0c8dc", true},
    {"color/diffbackcolor", &ConfigStore::diffbackcolor, "#413c50", true},
    {"color/diffdeletecolor", &ConfigStore::diffdeletecolor, "#722738", true},
    {"color/diffinsertcolor", &ConfigStore::diffinsertcolor, "#225938", true},
    {"color/editlockbackcolor", &ConfigStore::editlockbackcolor, "#142014", true},
    {"color/readonlybackcolor", &ConfigStore::readonlybackcolor, "#0a2a0a", false},
    {"color/assistWinBorderColor", &ConfigStore::assistWinBorderColor, "#ffffff", false},
    {"color/assistWinBackColor", &ConfigStore::assistWinBackColor, "#223344", false},
    {"color/assistWinTextColor", &ConfigStore::assistWinTextColor, "#dddddd", false},
    {"palette/Window", &ConfigStore::paletteWindow, "#353535", true},
    {"palette/WindowText", &ConfigStore::paletteWindowText, "#ffffff", true},
    {"palette/Base", &ConfigStore::paletteBase, "#191919", true},
    {"palette/AlternateBase", &ConfigStore::paletteAlternateBase, "#353535", true},
    {"palette/ToolTipBase", &ConfigStore::paletteToolTipBase, "#ffffff", true},
    {"palette/ToolTipText", &ConfigStore::paletteToolTipText, "#ffffff", true},
    {"palette/Text", &ConfigStore::paletteText, "#ffffff", true},
    {"palette/Button", &ConfigStore::paletteButton, "#353535", true},
    {"palette/ButtonText", &ConfigStore::paletteButtonText, "#ffffff", true},
    {"palette/BrightText", &ConfigStore::paletteBrightText, "#ff0000", true},
    {"palette/Link", &ConfigStore::paletteLink, "#2a82da", true},
    {"palette/Highlight", &ConfigStore::paletteHighlight, "#2a82da", true},
    {"palette/HighlightedText", &ConfigStore::paletteHighlightedText, "#000000", true},
};

// One row describes a font stored as three separate keys: family, point size and a bold flag.
// Other properties of the font, such as italic, are not saved and return to QFont's defaults on
// the next load.
struct FontKeys
{
    QFont ConfigStore::*field;
    const char *family;
    const char *pointSize;
    const char *bold;
    const char *defaultFamily; // UTF-8
    int defaultPointSize;
    bool written;
};

// The key strings are part of the file format and must stay exactly as spelled; a changed key
// would make the stored value fall back to its default. assistFont is read but not written, so a
// change made to it in memory lasts only until the next load.
const FontKeys fontKeys[] = {
    {&ConfigStore::resultFont, "font/grep_family", "font/grep_pointSize", "font/grep_bold", "IPAゴシック", 14, true},
    {&ConfigStore::textFont, "font/text_family", "font/text_pointSize", "font/text_bold", "IPAゴシック", 14, true},
    {&ConfigStore::inputFont, "font/inp_family", "font/inp_pointSize", "font/inp_bold", "MS UI Gothic", 9, true},
    {&ConfigStore::assistFont, "font/assit_family", "font/assit_pointSize", "font/assist_bold", "IPAゴシック", 12, false},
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

} // namespace

// The store is created at the first call and destroyed at program exit. Creating it reads no file:
// readSettings must run before the fields hold stored values.
ConfigStore &ConfigStore::instance()
{
    static ConfigStore store;
    return store;
}

ConfigStore::ConfigStore() = default;

// The store owns the history that readSettings allocates; deleting a null pointer is harmless if
// no load took place.
ConfigStore::~ConfigStore()
{
    delete keywordHistory;
}

// Width and height are checked separately, and a value outside its range is replaced by 800 rather
// than clamped to the nearest limit. On a 1920 x 1080 desktop, 600 x 500 becomes 800 x 500,
// because 600 itself is already too small, and 1000 x 1200 becomes 1000 x 800.
QSize ConfigStore::correctedSize(const QSize &stored, const QSize &desktop)
{
    QSize size = stored;
    if (size.width() <= 600 || size.width() > desktop.width())
        size.setWidth(800);
    if (size.height() <= 400 || size.height() > desktop.height())
        size.setHeight(800);
    return size;
}

// Each key has its own default, so a missing file or a file with only some of the keys still fills
// every field read here. It may be called again: fields are overwritten, the history is replaced
// and the language values are cleared first.
void ConfigStore::readSettings(const QString &folder)
{
    QSettings s(folder + QLatin1String(settingsFileName), QSettings::IniFormat);
    // The codec has to be set before the first value is read, because it decides how non-ASCII
    // text in the file is decoded.
    s.setIniCodec("UTF-8");

    pos = s.value(QStringLiteral("pos"), QPoint(100, 100)).toPoint();
    size = s.value(QStringLiteral("size"), QSize(800, 800)).toSize();
    // A missing layout value is loaded as a single zero byte, so these arrays are not empty even
    // when the file has no such key.
    const QByteArray emptyBlob(1, '\0');
    geometry = s.value(QStringLiteral("geometry"), emptyBlob).toByteArray();
    layouttoolbar = s.value(QStringLiteral("layouttoolbar"), emptyBlob).toByteArray();
    layoutsplitter = s.value(QStringLiteral("layoutsplitter"), emptyBlob).toByteArray();
    layoutdata = s.value(QStringLiteral("layoutdata"), emptyBlob).toByteArray();
    grepsize = s.value(QStringLiteral("grepsize"), QSize(800, 300)).toSize();
    textsize = s.value(QStringLiteral("textsize"), QSize(800, 300)).toSize();

    caseinsensitive = s.value(QStringLiteral("caseinsensitive"), true).toBool();
    // Not a stored setting: it is switched off at each load, and writeSettings has no key for it.
    wordFlag = false;
    regexp = s.value(QStringLiteral("regexp"), true).toBool();
    subdir = s.value(QStringLiteral("subdir"), true).toBool();
    warningmsg = s.value(QStringLiteral("warningmsg"), false).toBool();
    fname = s.value(QStringLiteral("fname"), false).toBool();
    bigsize = s.value(QStringLiteral("bigsize"), 1).toInt();
    codechksize = s.value(QStringLiteral("codechksize"), 4096).toInt();
    tabcolm = s.value(QStringLiteral("tabcolm"), 4).toInt();
    logmax = s.value(QStringLiteral("logmax"), 10).toInt();
    searchHistorymax = s.value(QStringLiteral("searchHistorymax"), 100).toInt();
    excusiondir = s.value(QStringLiteral("excusiondir")).toStringList();
    excusionfile = s.value(QStringLiteral("excusionfile")).toStringList();

    maskhistory = s.value(QStringLiteral("maskhistory")).toStringList();
    history2 = s.value(QStringLiteral("history2")).toStringList();
    keyhistory = s.value(QStringLiteral("keyhistory")).toStringList();
    pathhistory = s.value(QStringLiteral("pathhistory")).toStringList();

    tab = s.value(QStringLiteral("tab"), true).toBool();
    cr = s.value(QStringLiteral("cr"), true).toBool();
    zenspc = s.value(QStringLiteral("zenspc"), true).toBool();
    cursorback = s.value(QStringLiteral("cursorback"), true).toBool();

    editor = s.value(QStringLiteral("editor/editor")).toString();
    editor_para = s.value(QStringLiteral("editor/editor_para")).toString();
    browser = s.value(QStringLiteral("browser"), QStringLiteral("gnome-open")).toString();

    newfile_codeset = s.value(QStringLiteral("newfile/codeset"), 1).toInt();
    newfile_lb = s.value(QStringLiteral("newfile/lb"), 2).toInt();
    newfile_bom = s.value(QStringLiteral("newfile/bom"), 0).toInt() != 0;
    newfile_detectsize = s.value(QStringLiteral("newfile/detectsize"), 2048).toInt();

    // A console front end has no desktop to fit the window into.
    QSize desktop(INT_MAX, INT_MAX);
    // The cast gives null for a plain QCoreApplication and also when no application object exists.
    // The desktop then stays at INT_MAX, so only the lower limits of correctedSize can change the
    // stored size.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const QDesktopWidget *screen = QApplication::desktop();
        desktop = QSize(screen->width(), screen->height());
    }
    size = correctedSize(size, desktop);

    // This must come after searchHistorymax has been read, as the new history is built with that
    // limit. A second load frees the previous object, so no caller may keep a pointer to it across
    // readSettings.
    delete keywordHistory;
    keywordHistory = new KeywordHistory(searchHistorymax, folder);
    keywordHistory->load();

    for (const FontKeys &f : fontKeys) {
        QFont font;
        font.setFamily(s.value(QLatin1String(f.family), QString::fromUtf8(f.defaultFamily)).toString());
        font.setPointSize(s.value(QLatin1String(f.pointSize), f.defaultPointSize).toInt());
        font.setWeight(s.value(QLatin1String(f.bold), false).toBool() ? QFont::Bold : QFont::Normal);
        this->*f.field = font;
    }

    find_case = s.value(QStringLiteral("find/case"), true).toBool();
    find_word = s.value(QStringLiteral("find/word"), false).toBool();
    find_regexp = s.value(QStringLiteral("find/regexp"), false).toBool();

    // Inside the group, childKeys and value work with names relative to "langlist". The two lists
    // run in parallel: langValues at index i belongs to langNames at index i, so they must be
    // changed together.
    s.beginGroup(QStringLiteral("langlist"));
    langNames = s.childKeys();
    langValues.clear();
    for (const QString &name : qAsConst(langNames))
        langValues.append(s.value(name).toString());
    s.endGroup();

    // The colours come from one file or the other, never from a mixture. When "moredit.ini" exists
    // but lacks a key, the default in the table applies, even if "morfind.ini" holds a value for
    // that key.
    QString colourSource = folder + QLatin1String(coloursFileName);
    if (!QFile::exists(colourSource))
        colourSource = folder + QLatin1String(settingsFileName);
    QSettings c(colourSource, QSettings::IniFormat);
    c.setIniCodec("UTF-8");
    for (const ColorKey &k : colorKeys) {
        // A colour stored as a QColor variant converts to its name as well.
        const QVariant fallback = k.defaultName ? QVariant(QColor(QLatin1String(k.defaultName))) : QVariant(QString());
        QColor colour;
        // The default is used only when the key is absent. A key that is present but empty, or
        // holds a name Qt cannot parse, gives an invalid colour.
        colour.setNamedColor(c.value(QLatin1String(k.key), fallback).toString());
        this->*k.field = colour;
    }
}

void ConfigStore::writeSettings(const QString &folder)
{
    const QString path = folder + QLatin1String(settingsFileName);
    // This must happen before QSettings touches the file; later, the copy would hold the new
    // settings and the file's time would already be today's.
    backupSettingsFile(path);

    {
        // Only the keys this program owns are set: QSettings keeps every
        // other key of the file, read-only and unknown ones alike.
        QSettings s(path, QSettings::IniFormat);
        s.setIniCodec("UTF-8");

        s.setValue(QStringLiteral("pos"), pos);
        s.setValue(QStringLiteral("size"), size);
        s.setValue(QStringLiteral("geometry"), geometry);
        s.setValue(QStringLiteral("layouttoolbar"), layouttoolbar);
        s.setValue(QStringLiteral("layoutsplitter"), layoutsplitter);
        s.setValue(QStringLiteral("layoutdata"), layoutdata);
        s.setValue(QStringLiteral("grepsize"), grepsize);

        s.setValue(QStringLiteral("caseinsensitive"), caseinsensitive);
        s.setValue(QStringLiteral("regexp"), regexp);
        s.setValue(QStringLiteral("subdir"), subdir);
        s.setValue(QStringLiteral("warningmsg"), warningmsg);
        s.setValue(QStringLiteral("fname"), fname);
        s.setValue(QStringLiteral("bigsize"), bigsize);
        s.setValue(QStringLiteral("codechksize"), codechksize);
        s.setValue(QStringLiteral("tabcolm"), tabcolm);
        s.setValue(QStringLiteral("excusiondir"), excusiondir);
        s.setValue(QStringLiteral("excusionfile"), excusionfile);

        s.setValue(QStringLiteral("maskhistory"), maskhistory);
        s.setValue(QStringLiteral("history2"), history2);
        s.setValue(QStringLiteral("keyhistory"), keyhistory);
        s.setValue(QStringLiteral("pathhistory"), pathhistory);
        // The history is null until readSettings has run. It is saved by its own object, not
        // through s.
        if (keywordHistory)
            keywordHistory->save();

        s.setValue(QStringLiteral("tab"), tab);
        s.setValue(QStringLiteral("cr"), cr);
        s.setValue(QStringLiteral("zenspc"), zenspc);

        s.setValue(QStringLiteral("editor/editor"), editor);
        s.setValue(QStringLiteral("editor/editor_para"), editor_para);
        s.setValue(QStringLiteral("browser"), browser);

        for (const FontKeys &f : fontKeys) {
            if (!f.written)
                continue;
            const QFont &font = this->*f.field;
            s.setValue(QLatin1String(f.family), font.family());
            s.setValue(QLatin1String(f.pointSize), font.pointSize());
            // The weight is reduced to a flag: anything heavier than QFont::Medium (57) counts as
            // bold. A DemiBold font (63) is therefore stored as true and comes back as Bold (75),
            // while Medium comes back as Normal.
            s.setValue(QLatin1String(f.bold), font.weight() > 57);
        }

        s.setValue(QStringLiteral("find/case"), find_case);
        s.setValue(QStringLiteral("find/word"), find_word);
        s.setValue(QStringLiteral("find/regexp"), find_regexp);

        for (const ColorKey &k : colorKeys) {
            if (!k.written)
                continue;
            // An invalid colour (classcolor's default) is written empty so
            // that it reads back invalid instead of as black.
            const QColor &colour = this->*k.field;
            s.setValue(QLatin1String(k.key), colour.isValid() ? colour.name() : QString());
        }
    }

    // The block above has to end first, because the destructor of s writes any pending changes.
    // While s was still open, the conversion could read the old contents, and the later write by
    // QSettings would undo it.
    rewriteAsUtf8Lf(path);
}

// The result is returned by value, so it has to be requested again after the settings change. A
// field added to ScanSettings must also be copied here by hand, or it keeps its initial value.
ScanSettings ConfigStore::scanSettings() const
{
    ScanSettings scan;
    scan.bigsize = bigsize;
    scan.codechksize = codechksize;
    scan.tabcolm = tabcolm;
    scan.excusiondir = excusiondir;
    scan.excusionfile = excusionfile;
    scan.newfile_codeset = newfile_codeset;
    scan.newfile_lb = newfile_lb;
    scan.newfile_bom = newfile_bom;
    scan.newfile_detectsize = newfile_detectsize;
    return scan;
}

// Every failed step is ignored: a backup must never stop the settings write.
void ConfigStore::backupSettingsFile(const QString &path)
{
    const QFileInfo source(path);
    // Nothing to copy: rotating anyway would only drop the oldest generation.
    if (!source.exists())
        return;
    const QDateTime modified = source.lastModified();
    // At most one backup is made per day of use. A file last written on Monday is copied by the
    // first write on Tuesday; that write moves its time to Tuesday, so later writes the same day
    // return here.
    if (dayOf(QDateTime::currentDateTime()) == dayOf(modified))
        return;
    // The newest backup may already come from the day the file was last changed, for instance when
    // an earlier write made the copy but did not update the file. Rotating again would then push
    // out an older generation for a duplicate.
    const QFileInfo first(backupName(path, 1));
    if (first.exists() && dayOf(first.lastModified()) == dayOf(modified))
        return;

    // The oldest generation goes first: ".bak2" moves to ".bak3", then ".bak1" to ".bak2", which
    // leaves ".bak1" free. In the opposite order one copy would be carried through both steps. The
    // target is removed beforehand because QFile::rename does not overwrite an existing file.
    for (int n = 3; n >= 2; --n) {
        const QString target = backupName(path, n);
        const QString older = backupName(path, n - 1);
        if (QFile::exists(target))
            QFile::remove(target);
        if (QFile::exists(older))
            QFile::rename(older, target);
    }

    const QString copy = backupName(path, 1);
    // QFile::copy does not overwrite either, so if ".bak1" could not be moved away it stays as it
    // is and no new copy is made.
    if (!QFile::copy(path, copy))
        return;
    // The copy carries the source's time: the next write compares it.
    QFile copied(copy);
    // setFileTime needs an open file, and ReadWrite opens it without truncating the copied
    // contents.
    if (copied.open(QIODevice::ReadWrite))
        copied.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Reads the whole file, turns its line breaks into "\n" and writes it back as UTF-8 with a
// byte-order mark. If the file cannot be read or written, it is left as QSettings wrote it.
void ConfigStore::rewriteAsUtf8Lf(const QString &path)
{
    QString text;
    {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return;
        // The stream recognises a byte-order mark at the start and drops it from the text, so
        // repeated writes do not pile up marks.
        QTextStream stream(&in);
        stream.setCodec("UTF-8");
        text = stream.readAll();
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    // Written aside and renamed over the old file, so a failed write leaves
    // the old file in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    QTextStream stream(&out);
    stream.setCodec("UTF-8");
    stream.setGenerateByteOrderMark(true);
    stream << text;
    // The stream has its own buffer; without this flush, commit could finish the file before the
    // last text reached it, and status would not yet show a write error.
    stream.flush();
    if (stream.status() == QTextStream::Ok)
        out.commit();
    else
        out.cancelWriting();
}
