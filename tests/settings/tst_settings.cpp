#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "settings/inibytes.h"
#include "settings/keywordhistory.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Kept as a QByteArray so that it can be joined with expected file contents. The check for a
// doubled mark skips it with mid(3), which relies on its length of three bytes.
const QByteArray utf8Bom("\xEF\xBB\xBF");

// Replaces the whole file. It is opened without the Text flag, so CR and LF reach the disk exactly
// as given on every platform, which the line-end tests rely on. The QFile closes on return, so the
// bytes can be read back at once.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed check in a helper leaves just the helper: the test is marked as failed, but its
    // caller goes on with the next line.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

// An unreadable or missing file gives the same empty result as an empty one. Where that difference
// matters, the tests ask QFile::exists as well.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Gives a file the age a backup test needs. It must come after the content is written, since a
// later write would set the time to now again.
void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    // setFileTime works on an open file. ReadWrite keeps the content, whereas WriteOnly alone
    // would empty the file.
    QVERIFY2(file.open(QIODevice::ReadWrite), qPrintable(path));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Noon of a day in the past, so no run near midnight moves it to another day.
QDateTime daysAgo(int days)
{
    return QDateTime(QDate::currentDate().addDays(-days), QTime(12, 0));
}

QString yesNo(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

QString sizeText(const QSize &s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// QColor::name returns "#000000" for an invalid colour, so without the separate word a missing
// colour could not be told from black.
QString colourText(const QColor &c)
{
    return c.isValid() ? c.name() : QStringLiteral("invalid");
}

// The weight is printed as a number on Qt's scale, where 50 is Normal and 75 is Bold, so the dumps
// show a change of boldness as well as of family and size.
QString fontText(const QFont &f)
{
    return QStringLiteral("%1,%2,%3").arg(f.family()).arg(f.pointSize()).arg(f.weight());
}

// The bar keeps entries with commas or blanks readable as one: ".git" and "build, old" give
// "[.git|build, old]".
QString listText(const QStringList &l)
{
    return QLatin1Char('[') + l.join(QLatin1Char('|')) + QLatin1Char(']');
}

// Every field of the store that a file can set, one "key=value" line each in
// the order of the ini keys, so that a failing comparison reads like a diff.
QString dumpStore(const ConfigStore &s)
{
    QStringList l;
    l << QStringLiteral("pos=%1,%2").arg(s.pos.x()).arg(s.pos.y())
      << QStringLiteral("size=") + sizeText(s.size)
      << QStringLiteral("geometry=") + QString::fromLatin1(s.geometry.toHex())
      << QStringLiteral("layouttoolbar=") + QString::fromLatin1(s.layouttoolbar.toHex())
      << QStringLiteral("layoutsplitter=") + QString::fromLatin1(s.layoutsplitter.toHex())
      << QStringLiteral("layoutdata=") + QString::fromLatin1(s.layoutdata.toHex())
      << QStringLiteral("grepsize=") + sizeText(s.grepsize)
      << QStringLiteral("textsize=") + sizeText(s.textsize)
      << QStringLiteral("caseinsensitive=") + yesNo(s.caseinsensitive)
      << QStringLiteral("regexp=") + yesNo(s.regexp) << QStringLiteral("subdir=") + yesNo(s.subdir)
      << QStringLiteral("warningmsg=") + yesNo(s.warningmsg) << QStringLiteral("fname=") + yesNo(s.fname)
      << QStringLiteral("bigsize=%1").arg(s.bigsize) << QStringLiteral("codechksize=%1").arg(s.codechksize)
      << QStringLiteral("tabcolm=%1").arg(s.tabcolm) << QStringLiteral("logmax=%1").arg(s.logmax)
      << QStringLiteral("searchHistorymax=%1").arg(s.searchHistorymax)
      << QStringLiteral("excusiondir=") + listText(s.excusiondir)
      << QStringLiteral("excusionfile=") + listText(s.excusionfile)
      << QStringLiteral("maskhistory=") + listText(s.maskhistory)
      << QStringLiteral("history2=") + listText(s.history2)
      << QStringLiteral("keyhistory=") + listText(s.keyhistory)
      << QStringLiteral("pathhistory=") + listText(s.pathhistory) << QStringLiteral("tab=") + yesNo(s.tab)
      << QStringLiteral("cr=") + yesNo(s.cr) << QStringLiteral("zenspc=") + yesNo(s.zenspc)
      << QStringLiteral("cursorback=") + yesNo(s.cursorback) << QStringLiteral("editor/editor=") + s.editor
      << QStringLiteral("editor/editor_para=") + s.editor_para << QStringLiteral("browser=") + s.browser
      << QStringLiteral("newfile/codeset=%1").arg(s.newfile_codeset)
      << QStringLiteral("newfile/lb=%1").arg(s.newfile_lb)
      << QStringLiteral("newfile/bom=") + yesNo(s.newfile_bom)
      << QStringLiteral("newfile/detectsize=%1").arg(s.newfile_detectsize)
      << QStringLiteral("font/grep=") + fontText(s.resultFont)
      << QStringLiteral("font/text=") + fontText(s.textFont)
      << QStringLiteral("font/inp=") + fontText(s.inputFont)
      << QStringLiteral("font/assit=") + fontText(s.assistFont)
      << QStringLiteral("find/case=") + yesNo(s.find_case)
      << QStringLiteral("find/word=") + yesNo(s.find_word)
      << QStringLiteral("find/regexp=") + yesNo(s.find_regexp)
      << QStringLiteral("langlist=") + listText(s.langNames) + QLatin1Char('=') + listText(s.langValues);

    const std::pair<const char *, QColor ConfigStore::*> colours[] = {
        {"color/backcolor", &ConfigStore::backcolor},
        {"color/forecolor", &ConfigStore::forecolor},
        {"color/hlbackcolor", &ConfigStore::hlbackcolor},
        {"color/hlforecolor", &ConfigStore::hlforecolor},
        {"color/cursorcolor", &ConfigStore::cursorcolor},
        {"color/findcolor1", &ConfigStore::findcolor1},
        {"color/findcolor2", &ConfigStore::findcolor2},
        {"color/reteralcolor", &ConfigStore::reteralcolor},
        {"color/reservecolor", &ConfigStore::reservecolor},
        {"color/keywordcolor", &ConfigStore::keywordcolor},
        {"color/lnumforecolor", &ConfigStore::lnumforecolor},
        {"color/lnumbackcolor", &ConfigStore::lnumbackcolor},
        {"color/valuecolor", &ConfigStore::valuecolor},
        {"color/boxcolor", &ConfigStore::boxcolor},
        {"color/classcolor", &ConfigStore::classcolor},
        {"color/ctrlcolor", &ConfigStore::ctrlcolor},
        {"color/commentcolor", &ConfigStore::commentcolor},
        {"color/fnamecolor", &ConfigStore::fnamecolor},
        {"color/tabcolor", &ConfigStore::tabcolor},
        {"color/locktabcolor", &ConfigStore::locktabcolor},
        {"color/diffbackcolor", &ConfigStore::diffbackcolor},
        {"color/diffdeletecolor", &ConfigStore::diffdeletecolor},
        {"color/diffinsertcolor", &ConfigStore::diffinsertcolor},
        {"color/editlockbackcolor", &ConfigStore::editlockbackcolor},
        {"color/readonlybackcolor", &ConfigStore::readonlybackcolor},
        {"color/assistWinBorderColor", &ConfigStore::assistWinBorderColor},
        {"color/assistWinBackColor", &ConfigStore::assistWinBackColor},
        {"color/assistWinTextColor", &ConfigStore::assistWinTextColor},
        {"palette/Window", &ConfigStore::paletteWindow},
        {"palette/WindowText", &ConfigStore::paletteWindowText},
        {"palette/Base", &ConfigStore::paletteBase},
        {"palette/AlternateBase", &ConfigStore::paletteAlternateBase},
        {"palette/ToolTipBase", &ConfigStore::paletteToolTipBase},
        {"palette/ToolTipText", &ConfigStore::paletteToolTipText},
        {"palette/Text", &ConfigStore::paletteText},
        {"palette/Button", &ConfigStore::paletteButton},
        {"palette/ButtonText", &ConfigStore::paletteButtonText},
        {"palette/BrightText", &ConfigStore::paletteBrightText},
        {"palette/Link", &ConfigStore::paletteLink},
        {"palette/Highlight", &ConfigStore::paletteHighlight},
        {"palette/HighlightedText", &ConfigStore::paletteHighlightedText},
    };
    for (const auto &c : colours)
        l << QLatin1String(c.first) + QLatin1Char('=') + colourText(s.*c.second);
    return l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The history as "flags+text" lines, the form the file stores.
QString dumpHistory(const KeywordHistory &h)
{
    // The three digits stand for ignoreCase, wholeWord and regexp, in that order: "foo" with just
    // wholeWord set gives "010foo". Entries keep the order of the list, so the dump shows position
    // as well as content.
    QString out;
    for (const KeywordHistory::Entry &e : h.entries) {
        out += e.ignoreCase ? QLatin1Char('1') : QLatin1Char('0');
        out += e.wholeWord ? QLatin1Char('1') : QLatin1Char('0');
        out += e.regexp ? QLatin1Char('1') : QLatin1Char('0');
        out += e.text + QLatin1Char('\n');
    }
    return out;
}

// The keys of keywordhistory.ini as "key=value" lines, in key order.
QString keywordFile(const QString &path)
{
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("keyword"));
    QString out;
    for (const QString &key : file.childKeys())
        out += key + QLatin1Char('=') + file.value(key).toString() + QLatin1Char('\n');
    return out;
}

// The content of morfind.ini and its backups, one "name=content" line each.
QString backupState(const QString &path)
{
    QString out;
    const QStringList names
        = {QString(), QStringLiteral(".bak1"), QStringLiteral(".bak2"), QStringLiteral(".bak3")};
    for (const QString &suffix : names) {
        if (!QFile::exists(path + suffix))
            continue;
        out += (suffix.isEmpty() ? QStringLiteral("ini") : suffix.mid(1)) + QLatin1Char('=')
               + QString::fromUtf8(readBytes(path + suffix)) + QLatin1Char('\n');
    }
    return out;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Replacing the pointer destroys the earlier QTemporaryDir, which deletes its folder with
    // everything in it. Qt Test calls a _data function before init, so those functions must not
    // use dir: it may be null or belong to the previous test.
    std::unique_ptr<QTemporaryDir> dir;

    // Ends with a slash because file names are appended to it directly and because the store is
    // given its folder in this form.
    QString folder() const { return dir->path() + QLatin1Char('/'); }
    QString iniPath() const { return folder() + QStringLiteral("morfind.ini"); }
    // One instance serves the whole run. Values set by one test are still there in the next until
    // readSettings replaces them.
    ConfigStore &store() { return ConfigStore::instance(); }

private slots:
    // Called by Qt Test before each test function, and again for each row of a data-driven one, so
    // rows cannot see each other's files.
    void init()
    {
        dir.reset(new QTemporaryDir);
        QVERIFY(dir->isValid());
        // Takes the path without the closing slash, unlike the folder() string passed to the
        // store.
        setAppFolder(dir->path());
    }

    void defaultsOnFreshFolder();
    void writtenSettingsLoadBack();
    void boldWrittenOnlyAboveWeight57_data();
    void boldWrittenOnlyAboveWeight57();
    void sizeLimitBoundedWhereRead_data();
    void sizeLimitBoundedWhereRead();
    void colourSourceSwitchesToMoreditIni();
    void keywordColoursToldApart();
    void scanSettingsCopySearchKeys();
    void readOnlyAndUnknownKeysSurviveWrite();
    void bytesThatAreNotUtf8SurviveWrite();
    void iniBytesRestoreWhatTheyEscaped_data();
    void iniBytesRestoreWhatTheyEscaped();
    void backupRotationOverDays();
    void backupDecision_data();
    void backupDecision();
    void twoWritesOnOneDayMakeOneBackup();
    void rewriteAsUtf8Lf_data();
    void rewriteAsUtf8Lf();
    void rewriteLeavesMissingFileAlone();

    void keywordAdd_data();
    void keywordAdd();
    void keywordLimitIsHundredWhateverTheCapacity_data();
    void keywordLimitIsHundredWhateverTheCapacity();
    void keywordLoad_data();
    void keywordLoad();
    void keywordSaveLoadRoundTrip();
    void keywordEntryWithoutTextLeavesNoStaleKey_data();
    void keywordEntryWithoutTextLeavesNoStaleKey();
    void keywordTextsAndEntries();
    void storeOwnsKeywordHistory();
};

void TestSettings::defaultsOnFreshFolder()
{
    store().wordFlag = true;
    store().readSettings(folder());

    const QString expected = QString::fromUtf8(R"(pos=100,100
size=800x800
geometry=00
layouttoolbar=00
layoutsplitter=00
layoutdata=00
grepsize=800x300
textsize=800x300
caseinsensitive=true
regexp=true
subdir=true
warningmsg=false
fname=false
bigsize=1
codechksize=4096
tabcolm=4
logmax=10
searchHistorymax=100
excusiondir=[]
excusionfile=[]
maskhistory=[]
history2=[]
keyhistory=[]
pathhistory=[]
tab=true
cr=true
zenspc=true
cursorback=true
editor/editor=
editor/editor_para=
browser=gnome-open
newfile/codeset=1
newfile/lb=2
newfile/bom=false
newfile/detectsize=2048
font/grep=IPAゴシック,14,50
font/text=IPAゴシック,14,50
font/inp=MS UI Gothic,9,50
font/assit=IPAゴシック,12,50
find/case=true
find/word=false
find/regexp=false
langlist=[]=[]
color/backcolor=#0a1b34
color/forecolor=#ffffff
color/hlbackcolor=#4682b4
color/hlforecolor=#ffffff
color/cursorcolor=#ffff33
color/findcolor1=#ff0000
color/findcolor2=#4080ff
color/reteralcolor=#ffff7f
color/reservecolor=#00ffff
color/keywordcolor=#ffccaa
color/lnumforecolor=#aaff7f
color/lnumbackcolor=#535353
color/valuecolor=#ffff00
color/boxcolor=#8c0000
color/classcolor=#ff88ff
color/ctrlcolor=#7efff5
color/commentcolor=#7777bb
color/fnamecolor=#ffff00
color/tabcolor=#fafafa
color/locktabcolor=#f0c8dc
color/diffbackcolor=#413c50
color/diffdeletecolor=#722738
color/diffinsertcolor=#225938
color/editlockbackcolor=#142014
color/readonlybackcolor=#0a2a0a
color/assistWinBorderColor=#ffffff
color/assistWinBackColor=#223344
color/assistWinTextColor=#dddddd
palette/Window=#353535
palette/WindowText=#ffffff
palette/Base=#191919
palette/AlternateBase=#353535
palette/ToolTipBase=#ffffff
palette/ToolTipText=#ffffff
palette/Text=#ffffff
palette/Button=#353535
palette/ButtonText=#ffffff
palette/BrightText=#ff0000
palette/Link=#2a82da
palette/Highlight=#2a82da
palette/HighlightedText=#000000
)");
    QCOMPARE(dumpStore(store()), expected);
    QVERIFY(!store().wordFlag);
    QVERIFY(store().keywordHistory);
    QCOMPARE(store().keywordHistory->capacity, 100);
    QVERIFY(store().keywordHistory->entries.isEmpty());
    QVERIFY2(!QFile::exists(iniPath()), "reading must not create the settings file");

    store().writeSettings(folder());
    QVERIFY(QFile::exists(iniPath()));
    QVERIFY2(!QFile::exists(iniPath() + ".bak1"), "nothing to back up on the first write");
    QVERIFY(!QFile::exists(folder() + "moredit.ini"));
}

// Every field a write stores, set away from its default, comes back from the
// file; the file starts with one byte-order mark and holds no CR, also after
// a second write over a file that already has the mark.
void TestSettings::writtenSettingsLoadBack()
{
    // Starts from a file with CRLF line ends and a key the store does not know. After the write
    // the CRs must be gone and the unknown key must still be there.
    writeBytes(iniPath(), "[General]\r\nunknown=1\r\n");
    store().readSettings(folder());
    ConfigStore &s = store();
    // textsize, logmax, cursorback, the newfile values and the assist font are left alone here,
    // since a write does not store them; readOnlyAndUnknownKeysSurviveWrite covers those.
    s.pos = QPoint(-5, 7);
    s.size = QSize(700, 500);
    // The length is passed because the data holds a zero byte. Without it QByteArray would stop
    // there and keep one byte here and none in the next value.
    s.geometry = QByteArray("\x01\x00\x02\xff", 4);
    s.layouttoolbar = QByteArray("\x00\x00\x00\x10", 4);
    s.layoutsplitter = QByteArray("split");
    s.layoutdata = QByteArray(3, '\x7f');
    s.grepsize = QSize(640, 200);
    s.caseinsensitive = false;
    s.regexp = false;
    s.subdir = false;
    s.warningmsg = true;
    s.fname = true;
    s.bigsize = 32;
    s.codechksize = 8192;
    s.tabcolm = 8;
    // The comma and blank inside one entry check that a list does not come back split into more
    // entries than it had. The lists below add equals signs, semicolons, quotes and backslashes,
    // which have a meaning of their own in an ini file.
    s.excusiondir = QStringList{".git", "build, old", "日本語"};
    s.excusionfile = QStringList{"~"};
    s.maskhistory = QStringList{"*.cpp *.h", "^*.o"};
    s.history2 = QStringList{"x=y;z", "\"quoted\""};
    s.keyhistory = QStringList{"検索"};
    s.pathhistory = QStringList{"C:\\src", "/home/u"};
    s.tab = false;
    s.cr = false;
    s.zenspc = false;
    s.editor = QStringLiteral("C:\\Program Files\\ed\\ed.exe");
    s.editor_para = QStringLiteral("-n%l \"%f\"");
    // An empty browser differs from the default "gnome-open". It must be stored as empty and must
    // not turn back into the default on loading.
    s.browser = QString();
    s.resultFont.setPointSize(20);
    s.textFont.setWeight(QFont::Bold);
    s.inputFont.setFamily(QStringLiteral("Noto Sans CJK JP"));
    s.inputFont.setPointSize(11);
    s.find_case = false;
    s.find_word = true;
    s.find_regexp = true;
    s.backcolor = QColor("#102030");
    s.fnamecolor = QColor("#fedcba");
    s.paletteHighlightedText = QColor("#010203");
    s.wordFlag = true;
    const QString before = dumpStore(s);

    s.writeSettings(folder());
    // The second write meets a file that already starts with the mark, which is the case where the
    // mark could be doubled.
    s.writeSettings(folder());
    const QByteArray bytes = readBytes(iniPath());
    QVERIFY(bytes.startsWith(utf8Bom));
    QVERIFY2(!bytes.mid(3).startsWith(utf8Bom), "the mark must not be doubled");
    QVERIFY(!bytes.contains('\r'));
    QVERIFY(bytes.contains("unknown=1\n"));

    // Loading from an empty folder puts the defaults back into the shared store. Without this step
    // the last comparison would pass on values still in memory, even if the file held none of
    // them. The check that the dump now differs proves the step worked.
    QTemporaryDir other;
    s.readSettings(other.path() + "/");
    QVERIFY(dumpStore(s) != before);
    s.readSettings(folder());
    QCOMPARE(dumpStore(s), before);
    QVERIFY2(!s.wordFlag, "the whole-word toggle is off after every load");
}

// A font of any weight from the font dialog is stored as a bold flag and
// comes back as plain Normal or Bold.
void TestSettings::boldWrittenOnlyAboveWeight57_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("loaded");
    QTest::newRow("Light") << int(QFont::Light) << "false" << int(QFont::Normal);
    QTest::newRow("Medium 57 is not bold") << int(QFont::Medium) << "false" << int(QFont::Normal);
    // Together with the row for 57 this pins the limit from both sides: the flag is set for
    // weights greater than QFont::Medium, not equal to it.
    QTest::newRow("58 is bold") << 58 << "true" << int(QFont::Bold);
    QTest::newRow("DemiBold") << int(QFont::DemiBold) << "true" << int(QFont::Bold);
    QTest::newRow("Black") << int(QFont::Black) << "true" << int(QFont::Bold);
}

void TestSettings::boldWrittenOnlyAboveWeight57()
{
    QFETCH(int, weight);
    QFETCH(QString, stored);
    QFETCH(int, loaded);
    ConfigStore &s = store();
    // Loads the defaults first, since the shared store still holds the fonts of the row before.
    s.readSettings(folder());
    s.resultFont.setWeight(weight);
    s.textFont.setWeight(weight);
    s.inputFont.setWeight(weight);
    s.writeSettings(folder());
    {
        // The block closes this QSettings before the store loads the file again. The codec is set
        // before the first value is read, as QSettings expects. An ini file stores plain text, so
        // the flags are compared as the words "true" and "false".
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        QCOMPARE(ini.value("font/grep_bold").toString(), stored);
        QCOMPARE(ini.value("font/text_bold").toString(), stored);
        QCOMPARE(ini.value("font/inp_bold").toString(), stored);
    }
    s.readSettings(folder());
    QCOMPARE(s.resultFont.weight(), loaded);
    QCOMPARE(s.textFont.weight(), loaded);
    QCOMPARE(s.inputFont.weight(), loaded);
}

// The file size limit is bounded where the ini is read, as in the options
// dialog and morfind-grep; the window's size and place are read as stored
// (the window fits them to the screen).
void TestSettings::sizeLimitBoundedWhereRead_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("bigsize");
    QTest::newRow("inside") << QByteArray("100") << 100;
    QTest::newRow("the largest") << QByteArray("2047") << 2047;
    QTest::newRow("one above") << QByteArray("2048") << 2047;
    QTest::newRow("far above") << QByteArray("99999999") << 2047;
    QTest::newRow("negative") << QByteArray("-3") << 0;
}

void TestSettings::sizeLimitBoundedWhereRead()
{
    QFETCH(QByteArray, value);
    QFETCH(int, bigsize);
    writeBytes(iniPath(), "[General]\nbigsize=" + value + "\nsize=@Size(300 200)\npos=@Point(-3000 99999)\n");
    store().readSettings(folder());
    QCOMPARE(store().bigsize, bigsize);
    QCOMPARE(store().scanSettings().bigsize, bigsize);
    QCOMPARE(store().size, QSize(300, 200));
    QCOMPARE(store().pos, QPoint(-3000, 99999));
}

void TestSettings::colourSourceSwitchesToMoreditIni()
{
    const QString moredit = folder() + "moredit.ini";
    writeBytes(iniPath(), "[color]\nbackcolor=#111111\nforecolor=#444444\nassistWinBackColor=#333333\n"
                          "[palette]\nWindow=#222222\n");
    const QByteArray moreditBytes
        = "[color]\nbackcolor=#abcdef\nfindcolor1=lime\nassistWinBackColor=#010203\n"
          "classcolor=no such colour\n[palette]\nWindow=#123456\n";
    writeBytes(moredit, moreditBytes);

    const auto colours = [this] {
        const ConfigStore &s = store();
        return QStringLiteral("back=%1 fore=%2 find1=%3 class=%4 assistBack=%5 window=%6")
            .arg(colourText(s.backcolor), colourText(s.forecolor), colourText(s.findcolor1),
                 colourText(s.classcolor), colourText(s.assistWinBackColor), colourText(s.paletteWindow));
    };

    store().readSettings(folder());
    QCOMPARE(colours(), QStringLiteral("back=#abcdef fore=#ffffff find1=#00ff00 class=invalid "
                                       "assistBack=#010203 window=#123456"));

    store().writeSettings(folder());
    QCOMPARE(readBytes(moredit), moreditBytes);
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        QCOMPARE(ini.value("color/backcolor").toString(), QStringLiteral("#abcdef"));
        QCOMPARE(ini.value("color/findcolor1").toString(), QStringLiteral("#00ff00"));
        QCOMPARE(ini.value("color/forecolor").toString(), QStringLiteral("#ffffff"));
        QCOMPARE(ini.value("palette/Window").toString(), QStringLiteral("#123456"));
        QCOMPARE(ini.value("color/assistWinBackColor").toString(), QStringLiteral("#333333"));
    }

    QVERIFY(QFile::remove(moredit));
    store().readSettings(folder());
    QCOMPARE(colours(), QStringLiteral("back=#abcdef fore=#ffffff find1=#00ff00 class=invalid "
                                       "assistBack=#333333 window=#123456"));
}

// WCAG's contrast ratio of two colours.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel
            = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

// The two keywords' marks must not look alike (once #ff0000 and #ff0044),
// and keyword 2's must read on the view's default background and on white;
// a colour the user stored is kept whatever it is.
void TestSettings::keywordColoursToldApart()
{
    ConfigStore &s = store();
    s.readSettings(folder());
    const int hueDistance = qAbs(s.findcolor1.hue() - s.findcolor2.hue());
    QVERIFY2(qMin(hueDistance, 360 - hueDistance) >= 90, qPrintable(s.findcolor2.name()));
    QVERIFY2(contrast(s.findcolor2, s.backcolor) >= 4.5,
             qPrintable(QString::number(contrast(s.findcolor2, s.backcolor))));
    QVERIFY2(contrast(s.findcolor2, Qt::white) >= 3,
             qPrintable(QString::number(contrast(s.findcolor2, Qt::white))));

    writeBytes(iniPath(), "[color]\nfindcolor2=#ff0044\n");
    s.readSettings(folder());
    QCOMPARE(s.findcolor2.name(), QStringLiteral("#ff0044"));
}

// Every value a search reads reaches its copy, from the defaults and from
// the file alike.
void TestSettings::scanSettingsCopySearchKeys()
{
    const auto render = [](const ScanSettings &st) {
        return QStringLiteral("bigsize=%1 codechksize=%2 tabcolm=%3 excusiondir=%4 excusionfile=%5 "
                              "codeset=%6 lb=%7 bom=%8 detectsize=%9")
            .arg(st.bigsize)
            .arg(st.codechksize)
            .arg(st.tabcolm)
            .arg(listText(st.excusiondir), listText(st.excusionfile))
            .arg(st.newfile_codeset)
            .arg(st.newfile_lb)
            .arg(yesNo(st.newfile_bom))
            .arg(st.newfile_detectsize);
    };
    ConfigStore &s = store();
    s.readSettings(folder());
    QCOMPARE(render(s.scanSettings()), render(ScanSettings()));
    QCOMPARE(render(s.scanSettings()),
             QStringLiteral("bigsize=1 codechksize=4096 tabcolm=4 excusiondir=[] "
                            "excusionfile=[] codeset=1 lb=2 bom=false detectsize=2048"));

    writeBytes(iniPath(), "[General]\nbigsize=7\ncodechksize=512\ntabcolm=8\nexcusiondir=.git, build\n"
                          "excusionfile=~\n[newfile]\ncodeset=4\nlb=1\nbom=2\ndetectsize=99\n");
    s.readSettings(folder());
    QCOMPARE(render(s.scanSettings()),
             QStringLiteral("bigsize=7 codechksize=512 tabcolm=8 excusiondir=[.git|build] "
                            "excusionfile=[~] codeset=4 lb=1 bom=true detectsize=99"));
}

void TestSettings::readOnlyAndUnknownKeysSurviveWrite()
{
    const QByteArray fixture = "[General]\n"
                               "textsize=@Size(640 480)\n"
                               "logmax=25\n"
                               "cursorback=false\n"
                               "searchHistorymax=30\n"
                               "futurekey=kept as is\n"
                               "[newfile]\n"
                               "codeset=4\nlb=1\nbom=1\ndetectsize=512\n"
                               "[font]\n"
                               "assit_family=\xE6\x98\x8E\xE6\x9C\x9D\n"
                               "assit_pointSize=20\n"
                               "assist_bold=true\n"
                               "[color]\n"
                               "readonlybackcolor=#010101\n"
                               "assistWinBorderColor=#020202\n"
                               "assistWinBackColor=#030303\n"
                               "assistWinTextColor=#040404\n"
                               "[langlist]\n"
                               "cpp=cpp/h/hpp\n"
                               "python=py\n"
                               "[future]\n"
                               "section=value\n";
    writeBytes(iniPath(), fixture);
    const auto render = [this] {
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        QStringList keys = {"textsize",
                            "logmax",
                            "cursorback",
                            "searchHistorymax",
                            "futurekey",
                            "newfile/codeset",
                            "newfile/lb",
                            "newfile/bom",
                            "newfile/detectsize",
                            "font/assit_family",
                            "font/assit_pointSize",
                            "font/assist_bold",
                            "color/readonlybackcolor",
                            "color/assistWinBorderColor",
                            "color/assistWinBackColor",
                            "color/assistWinTextColor",
                            "langlist/cpp",
                            "langlist/python",
                            "future/section"};
        QString out;
        for (const QString &key : keys) {
            const QVariant v = ini.value(key);
            out += key + QLatin1Char('=') + (v.type() == QVariant::Size ? sizeText(v.toSize()) : v.toString())
                   + QLatin1Char('\n');
        }
        return out;
    };
    const QString expected = render();

    ConfigStore &s = store();
    s.readSettings(folder());
    QCOMPARE(s.textsize, QSize(640, 480));
    QCOMPARE(s.logmax, 25);
    QCOMPARE(s.cursorback, false);
    QCOMPARE(s.keywordHistory->capacity, 30);
    QCOMPARE(s.newfile_codeset, 4);
    QCOMPARE(s.newfile_bom, true);
    QCOMPARE(fontText(s.assistFont), QString::fromUtf8("明朝,20,75"));
    QCOMPARE(s.langNames, QStringList({"cpp", "python"}));
    QCOMPARE(s.langValues, QStringList({"cpp/h/hpp", "py"}));

    // The window refreshes some of these in memory; none may reach the file.
    s.textsize = QSize(1, 1);
    s.logmax = 1;
    s.cursorback = true;
    s.searchHistorymax = 5;
    s.newfile_codeset = 8;
    s.newfile_lb = 0;
    s.newfile_bom = false;
    s.newfile_detectsize = 1;
    s.assistFont = QFont(QStringLiteral("Other"), 5);
    s.readonlybackcolor = Qt::red;
    s.assistWinBorderColor = Qt::red;
    s.assistWinBackColor = Qt::red;
    s.assistWinTextColor = Qt::red;
    s.langNames = QStringList{"x"};
    s.langValues = QStringList{"y"};
    s.writeSettings(folder());

    QCOMPARE(render(), expected);
}

// Values in other encodings (a Shift-JIS path, a Latin-1 byte, a cut
// sequence), a character outside the basic plane and a mark character inside
// a value are kept byte for byte by a write: in unknown and read-only keys,
// in the program's own keys it did not change, and where the program stores
// such text itself. A key the program changed is written in UTF-8.
void TestSettings::bytesThatAreNotUtf8SurviveWrite()
{
    const QByteArray fixture = "\xEF\xBB\xBF[langlist]\n"
                               "sjis=\x82\xa0/txt\n"
                               "[General]\n"
                               "sjispath=C:\\\\\x93\xfa\x96\x7b\\\\a.txt\n"
                               "latin1=caf\xe9\n"
                               "cut=\xe6\x97\n"
                               "emoji=\xf0\x9f\x98\x80 smile\n"
                               "mark=a\xef\xbb\xbf\n"
                               "private=\xef\x9e\x80\n"
                               "maskhistory=*.\x82\xa0, *.txt\n"
                               "tabcolm=4\n"
                               "[editor]\n"
                               "editor=/opt/\xe9\x64it\n";
    writeBytes(iniPath(), fixture);
    ConfigStore &s = store();
    s.readSettings(folder());
    QCOMPARE(s.maskhistory.size(), 2);
    QCOMPARE(s.maskhistory.at(1), QStringLiteral("*.txt"));
    QCOMPARE(s.langNames, QStringList{"sjis"});
    s.tabcolm = 8;
    const QStringList typed
        = {QString::fromUtf8("\xf0\x9f\x98\x80"), QChar(0xFEFF) + QString::fromUtf8("\xe5\x8d\xb0")};
    s.history2 = typed;
    s.writeSettings(folder());
    s.writeSettings(folder());

    // The lines that hold bytes past ASCII, those bytes shown as \xNN.
    QString kept;
    for (const QByteArray &line : readBytes(iniPath()).split('\n')) {
        QString shown;
        for (const char c : line)
            shown += uchar(c) < 0x80 ? QString(QLatin1Char(c)) : QStringLiteral("\\x%1").arg(uchar(c), 2, 16);
        if (shown.size() != line.size() || line.startsWith("tabcolm"))
            kept += shown + QLatin1Char('\n');
    }
    QCOMPARE(kept, QStringLiteral(R"(\xef\xbb\xbf[General]
cut=\xe6\x97
emoji=\xf0\x9f\x98\x80 smile
history2=\xf0\x9f\x98\x80, \xef\xbb\xbf\xe5\x8d\xb0
latin1=caf\xe9
mark=a\xef\xbb\xbf
maskhistory=*.\x82\xa0, *.txt
private=\xef\x9e\x80
sjispath=C:\\\x93\xfa\x96{\\a.txt
tabcolm=8
editor=/opt/\xe9dit
grep_family=IPA\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf
text_family=IPA\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf
sjis=\x82\xa0/txt
)"));

    s.readSettings(folder());
    QCOMPARE(s.history2, typed);
    QCOMPARE(s.editor.size(), QStringLiteral("/opt/?dit").size());
}

// A write on each of five days: after the fourth backup the oldest file is
// gone and the three generations hold the three previous days, newest first.
void TestSettings::iniBytesRestoreWhatTheyEscaped_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("escaped");
    QTest::newRow("escape range in a section")
        << QByteArray("[s\xef\x9e\x80t]\nk=v\n") << QByteArray("[s\xef\x9e\x80t]\nk=v\n");
    QTest::newRow("escape range in an indented section")
        << QByteArray("  [\xef\x9f\xbf]\n") << QByteArray("  [\xef\x9f\xbf]\n");
    // In the value the character is escaped byte by byte; in the key not.
    QTest::newRow("escape range in a key and its value")
        << QByteArray("k\xef\x9e\x80=\xef\x9e\x80\n")
        << QByteArray("k\xef\x9e\x80=\xef\x9f\xaf\xef\x9e\x9e\xef\x9e\x80\n");
    QTest::newRow("bytes of another encoding in a value")
        << QByteArray("\xef\xbb\xbfk=\x82\xa0\r\n")
        << QByteArray("\xef\xbb\xbfk=\xef\x9e\x82\xef\x9e\xa0\r\n");
    QTest::newRow("a line that continues a value")
        << QByteArray("k=a\n\xe9 b") << QByteArray("k=a\n\xef\x9f\xa9 b");
}

// Escaping and restoring give the file back byte for byte, names and
// values alike.
void TestSettings::iniBytesRestoreWhatTheyEscaped()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, escaped);
    QCOMPARE(IniBytes::escapeFile(file), escaped);
    QCOMPARE(IniBytes::restoreFile(escaped), file);
}

// A write on each of five days: after the fourth backup the oldest file is
// gone and the three generations hold the three previous days, newest first.
void TestSettings::backupRotationOverDays()
{
    const QString path = iniPath();
    // Plays one day: new content, a past date, then the backup that comes before the next write.
    // The date must be set between the other two steps, because writing resets it and the backup
    // decides by it.
    const auto step = [&](const QByteArray &content, int age) {
        writeBytes(path, content);
        setModified(path, daysAgo(age));
        ConfigStore::backupSettingsFile(path);
    };

    step("day1", 4);
    QCOMPARE(backupState(path), QStringLiteral("ini=day1\nbak1=day1\n"));
    // The file and the first generation now carry different days, so day1 moves on to bak2 and
    // day2 is copied into bak1. Two steps later day1 is pushed out past bak3.
    step("day2", 3);
    QCOMPARE(backupState(path), QStringLiteral("ini=day2\nbak1=day2\nbak2=day1\n"));
    step("day3", 2);
    QCOMPARE(backupState(path), QStringLiteral("ini=day3\nbak1=day3\nbak2=day2\nbak3=day1\n"));
    step("day4", 1);
    QCOMPARE(backupState(path), QStringLiteral("ini=day4\nbak1=day4\nbak2=day3\nbak3=day2\n"));

    // A backup keeps the date of the file it was copied from, and keeps it when it moves on a
    // generation. The decision compares the day of morfind.ini with that of bak1, so a copy dated
    // now would break it.
    QCOMPARE(QFileInfo(path + ".bak1").lastModified(), daysAgo(1));
    QCOMPARE(QFileInfo(path + ".bak2").lastModified(), daysAgo(2));

    // Today's file is not backed up: the day's generation is already there.
    step("day5", 0);
    QCOMPARE(backupState(path), QStringLiteral("ini=day5\nbak1=day4\nbak2=day3\nbak3=day2\n"));
}

// A backup is made when the settings file exists, was not last written today and has a different
// day from the first generation. Each row without a new backup fails one of these conditions.
void TestSettings::backupDecision_data()
{
    QTest::addColumn<int>("iniAge");  // days since the last write; -1: no file
    QTest::addColumn<int>("bak1Age"); // -1: no first generation
    QTest::addColumn<QString>("expected");
    QTest::newRow("written today") << 0 << -1 << "ini=ini\n";
    QTest::newRow("first backup of an older file") << 2 << -1 << "ini=ini\nbak1=ini\n";
    // Both files carry the same day but different content. The day alone decides, so "old" stays
    // in place and nothing moves to bak2.
    QTest::newRow("first generation already holds that day") << 2 << 2 << "ini=ini\nbak1=old\n";
    QTest::newRow("first generation from an earlier day") << 2 << 5 << "ini=ini\nbak1=ini\nbak2=old\n";
    QTest::newRow("no settings file leaves the backups alone") << -1 << 5 << "bak1=old\n";
}

void TestSettings::backupDecision()
{
    QFETCH(int, iniAge);
    QFETCH(int, bak1Age);
    QFETCH(QString, expected);
    const QString path = iniPath();
    // The contents "old" and "ini" differ so that the result shows whether bak1 was left, replaced
    // or moved on.
    if (bak1Age >= 0) {
        writeBytes(path + ".bak1", "old");
        setModified(path + ".bak1", daysAgo(bak1Age));
    }
    if (iniAge >= 0) {
        writeBytes(path, "ini");
        // For age 0 the time set by writing the file is already today's.
        if (iniAge > 0)
            setModified(path, daysAgo(iniAge));
    }
    ConfigStore::backupSettingsFile(path);
    QCOMPARE(backupState(path), expected);
}

// Yesterday's file is backed up by the first write of today; the second
// write of the day keeps that single generation as it was.
void TestSettings::twoWritesOnOneDayMakeOneBackup()
{
    ConfigStore &s = store();
    s.readSettings(folder());
    s.tabcolm = 3;
    s.writeSettings(folder());
    // Makes the file look as if it was last written yesterday. The settings were loaded and saved
    // moments ago, so without this the next write would see today's date and make no backup.
    setModified(iniPath(), daysAgo(1));
    const QByteArray yesterday = readBytes(iniPath());

    s.tabcolm = 5;
    // This write finds yesterday's date and no first generation, so it copies the file to bak1
    // before replacing it. The replaced file is dated today, and the write after it therefore
    // makes no backup.
    s.writeSettings(folder());
    s.tabcolm = 6;
    s.writeSettings(folder());

    QCOMPARE(readBytes(iniPath() + ".bak1"), yesterday);
    QCOMPARE(QFileInfo(iniPath() + ".bak1").lastModified(), daysAgo(1));
    QVERIFY(!QFile::exists(iniPath() + ".bak2"));
    // The skipped backup must not stop the second write itself: the later value 6 has to be in the
    // file.
    QVERIFY(readBytes(iniPath()).contains("tabcolm=6\n"));
}

void TestSettings::rewriteAsUtf8Lf_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("CRLF without mark")
        << QByteArray("[General]\r\na=1\r\nb=2\r\n") << utf8Bom + "[General]\na=1\nb=2\n";
    QTest::newRow("mark and LF already") << utf8Bom + "a=1\n" << utf8Bom + "a=1\n";
    QTest::newRow("lone CR is not a line end here") << QByteArray("a\rb\r\n") << utf8Bom + "a\rb\n";
    QTest::newRow("Japanese text with mark and CRLF") << utf8Bom + "\xE5\x90\x8D=\xE5\x80\xA4\r\n"
                                                      << utf8Bom + "\xE5\x90\x8D=\xE5\x80\xA4\n";
    QTest::newRow("no final line end") << QByteArray("a=1\r\nb=2") << utf8Bom + "a=1\nb=2";
}

void TestSettings::rewriteAsUtf8Lf()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    writeBytes(iniPath(), input);
    ConfigStore::rewriteAsUtf8Lf(iniPath());
    QCOMPARE(readBytes(iniPath()), expected);
    // The second run must change nothing: the store rewrites the same file at each save, so a mark
    // added twice would pile up.
    ConfigStore::rewriteAsUtf8Lf(iniPath());
    QCOMPARE(readBytes(iniPath()), expected);
}

void TestSettings::rewriteLeavesMissingFileAlone()
{
    // Opening a missing file for writing would leave behind a new one holding nothing but the
    // mark.
    ConfigStore::rewriteAsUtf8Lf(iniPath());
    QVERIFY(!QFile::exists(iniPath()));
}

// Each add is "flags text" or "flags text @position".
void TestSettings::keywordAdd_data()
{
    QTest::addColumn<QStringList>("adds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("newest first") << QStringList{"100 a", "010 b", "001 c"} << "001c\n010b\n100a\n";
    QTest::newRow("same keyword again moves to the front with the new flags")
        << QStringList{"101 foo", "000 bar", "010 foo"} << "010foo\n000bar\n";
    QTest::newRow("comparison is exact")
        << QStringList{"000 Foo", "000 foo", "000 foo "} << "000foo \n000foo\n000Foo\n";
    QTest::newRow("insert at a position")
        << QStringList{"000 a", "000 b", "111 c @1"} << "000b\n111c\n000a\n";
    QTest::newRow("position past the end appends")
        << QStringList{"000 a", "000 b", "000 a @2"} << "000b\n000a\n";
}

void TestSettings::keywordAdd()
{
    QFETCH(QStringList, adds);
    QFETCH(QString, expected);
    KeywordHistory history(100, folder());
    for (const QString &add : adds) {
        // Splits the short form: in "111 c @1" the marker is found at 5, so the position is the
        // number from index 7 on and the text is the one character from index 4. Without a marker
        // the length is -1, which takes the rest, including a trailing blank, and the position is
        // 0.
        const int at = add.indexOf(" @");
        const int position = at < 0 ? 0 : add.mid(at + 2).toInt();
        const QString text = add.mid(4, at < 0 ? -1 : at - 4);
        history.add(text, add[0] == '1', add[1] == '1', add[2] == '1', position);
    }
    QCOMPARE(dumpHistory(history), expected);
}

void TestSettings::keywordLimitIsHundredWhateverTheCapacity_data()
{
    QTest::addColumn<int>("capacity");
    QTest::newRow("capacity 100") << 100;
    QTest::newRow("capacity 200") << 200;
}

// The 101st distinct keyword drops the oldest; the saved file has exactly
// the keys keyword/001 to keyword/100.
void TestSettings::keywordLimitIsHundredWhateverTheCapacity()
{
    // The list stops at 100 entries even when the capacity is 200, so the limit in add does not
    // come from the constructor argument.
    QFETCH(int, capacity);
    KeywordHistory history(capacity, folder());
    // k1 is the oldest of the 101 keywords and is the one that falls out. With the newest in
    // front, the list runs from k101 down to k2.
    for (int i = 1; i <= 101; ++i)
        history.add(QStringLiteral("k%1").arg(i), true, false, true);
    QCOMPARE(history.entries.size(), 100);
    QCOMPARE(history.entries.first().text, QStringLiteral("k101"));
    QCOMPARE(history.entries.last().text, QStringLiteral("k2"));

    history.save();
    QSettings file(folder() + "keywordhistory.ini", QSettings::IniFormat);
    file.beginGroup("keyword");
    // The key numbers are padded to three digits, so their sorted order is also their numeric
    // order and the first and last key can be checked directly.
    const QStringList keys = file.childKeys();
    QCOMPARE(keys.size(), 100);
    QCOMPARE(keys.first(), QStringLiteral("001"));
    QCOMPARE(keys.last(), QStringLiteral("100"));
    // The stored value is the three flag digits followed directly by the text: 101 and then k101.
    QCOMPARE(file.value("001").toString(), QStringLiteral("101k101"));
    QCOMPARE(file.value("100").toString(), QStringLiteral("101k2"));
}

void TestSettings::keywordLoad_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<QString>("expected");
    QTest::newRow("no file") << 100 << QByteArray() << "";
    QTest::newRow("flag characters 0 1 0") << 100 << QByteArray("[keyword]\n001=010foo\n") << "010foo\n";
    QTest::newRow("a gap in the keys ends the list")
        << 100 << QByteArray("[keyword]\n001=100a\n002=010b\n003=001c\n005=111e\n") << "100a\n010b\n001c\n";
    QTest::newRow("a value without text is skipped, reading goes on")
        << 100 << QByteArray("[keyword]\n001=111\n002=10\n003=100bar\n") << "100bar\n";
    QTest::newRow("only 1 counts as on") << 100 << QByteArray("[keyword]\n001=x1 text\n") << "010text\n";
    QTest::newRow("capacity bounds the keys read")
        << 2 << QByteArray("[keyword]\n001=000a\n002=000b\n003=000c\n") << "000a\n000b\n";
    QTest::newRow("escaped Japanese from a sibling tool")
        << 100 << QByteArray("[keyword]\n001=\"100\\x65e5\\x672c,\\x8a9e\"\n")
        << QString::fromUtf8("100日本,語\n");
}

void TestSettings::keywordLoad()
{
    QFETCH(int, capacity);
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    if (!file.isEmpty())
        writeBytes(folder() + "keywordhistory.ini", file);
    KeywordHistory history(capacity, folder());
    // load must replace the list, not add to it. In the row without a file the expected result is
    // empty, so the old entry has to go there too.
    history.add("stale", false, false, false);
    history.load();
    QCOMPARE(dumpHistory(history), expected);
}

void TestSettings::keywordSaveLoadRoundTrip()
{
    KeywordHistory history(100, folder());
    history.add(QStringLiteral("  spaced  "), false, false, false);
    history.add(QStringLiteral("a,b;c=d"), false, true, false);
    history.add(QStringLiteral("\\bword\\b"), true, false, true);
    history.add(QString::fromUtf8("全角　検索"), true, true, true);
    history.save();

    KeywordHistory loaded(100, folder());
    loaded.load();
    QCOMPARE(dumpHistory(loaded),
             QString::fromUtf8("111全角　検索\n101\\bword\\b\n010a,b;c=d\n000  spaced  \n"));
}

// A value without text is skipped by the load, so the list is shorter than
// the keys it came from; the save must not leave the last of those keys
// behind (the next load would show that entry twice). Keys past those the
// load read (a capacity smaller than the file) follow the saved entries.
void TestSettings::keywordEntryWithoutTextLeavesNoStaleKey_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("reloaded");
    QTest::newRow("one entry without text")
        << 100 << QByteArray("[keyword]\n001=000a\n002=100b\n003=000\n004=010c\n") << "000a\n100b\n010c\n"
        << "001=000a\n002=100b\n003=010c\n"
        << "000a\n100b\n010c\n";
    QTest::newRow("two entries without text")
        << 100 << QByteArray("[keyword]\n001=111\n002=000a\n003=10\n004=000b\n") << "000a\n000b\n"
        << "001=000a\n002=000b\n"
        << "000a\n000b\n";
    QTest::newRow("keys past the capacity move up behind the entries")
        << 3 << QByteArray("[keyword]\n001=000a\n002=000\n003=000b\n004=000c\n005=000d\n") << "000a\n000b\n"
        << "001=000a\n002=000b\n003=000c\n004=000d\n"
        << "000a\n000b\n000c\n";
    QTest::newRow("keys past the capacity already in the list or without text are dropped")
        << 2 << QByteArray("[keyword]\n001=000a\n002=000\n003=100a\n004=000\n005=000c\n") << "000a\n"
        << "001=000a\n002=000c\n"
        << "000a\n000c\n";
}

void TestSettings::keywordEntryWithoutTextLeavesNoStaleKey()
{
    QFETCH(int, capacity);
    QFETCH(QByteArray, file);
    QFETCH(QString, loaded);
    QFETCH(QString, saved);
    QFETCH(QString, reloaded);
    const QString path = folder() + "keywordhistory.ini";
    writeBytes(path, file);
    KeywordHistory history(capacity, folder());
    history.load();
    QCOMPARE(dumpHistory(history), loaded);
    history.save();
    QCOMPARE(keywordFile(path), saved);

    // A second save without a load in between changes nothing.
    history.save();
    QCOMPARE(keywordFile(path), saved);
    KeywordHistory again(capacity, folder());
    again.load();
    QCOMPARE(dumpHistory(again), reloaded);
}

void TestSettings::keywordTextsAndEntries()
{
    KeywordHistory history(100, folder());
    history.add(QStringLiteral("old"), false, false, false);
    history.add(QStringLiteral("   "), false, false, false);
    history.add(QStringLiteral(" new "), false, false, false);
    QCOMPARE(history.texts(), QStringList({"new", "old"}));

    QStringList entries;
    for (const KeywordHistory::Entry &entry : qAsConst(history.entries))
        entries << entry.text;
    QCOMPARE(entries, QStringList({" new ", "   ", "old"}));
}

// The store loads the history with its own capacity from the folder it is
// given, replaces it on every load and saves it with every write.
void TestSettings::storeOwnsKeywordHistory()
{
    // The capacity of 2 is smaller than the three stored keywords, so the first load stops after a
    // and b.
    writeBytes(iniPath(), "[General]\nsearchHistorymax=2\n");
    writeBytes(folder() + "keywordhistory.ini", "[keyword]\n001=000a\n002=000b\n003=000c\n");
    ConfigStore &s = store();
    s.readSettings(folder());
    QCOMPARE(dumpHistory(*s.keywordHistory), QStringLiteral("000a\n000b\n"));

    // The capacity does not limit add, so the list in memory is now new, a, b, and the write
    // stores all three. The next load again takes the first two.
    s.keywordHistory->add(QStringLiteral("new"), true, true, false);
    s.writeSettings(folder());
    s.readSettings(folder());
    QCOMPARE(dumpHistory(*s.keywordHistory), QStringLiteral("110new\n000a\n"));

    QSettings file(folder() + "keywordhistory.ini", QSettings::IniFormat);
    // Shows that b was saved as the third key and was left out by the capacity on loading, not
    // lost in the write.
    QCOMPARE(file.value("keyword/003").toString(), QStringLiteral("000b"));
}

// Needs a full QApplication, since the tests use a combo box and the desktop size.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
