#ifndef CONFIGSTORE_H
#define CONFIGSTORE_H

#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include "engine/scansettings.h"

class KeywordHistory;

// The one process-wide settings object. Every persistent option is a plain
// public field named after its ini key ("color/backcolor" -> backcolor,
// "palette/Window" -> paletteWindow, "newfile/lb" -> newfile_lb, ...).
// Each key, its default and whether it is written is declared once, in the
// key tables of configstore.cpp; construction gives the defaults of the
// scalar keys, colours stay invalid and fonts default until readSettings.
// Main thread only: it is the single writer. A search never reads the store
// itself; it gets a ScanSettings copy when it starts (scanSettings()).
class ConfigStore
{
public:
    static ConfigStore &instance();

    void readSettings(const QString &folder);
    void writeSettings(const QString &folder);

    // The values a search needs, copied for the worker threads.
    ScanSettings scanSettings() const;

    // The largest file size limit in MiB (bigsize) a search takes.
    static constexpr int bigsizeLimit = 2047;
    // At most one new backup generation of `path` per calendar day, three
    // generations kept (path.bak1 newest).
    static void backupSettingsFile(const QString &path);
    // Rewrites `path` as UTF-8 with a byte-order mark and LF line ends.
    static void rewriteAsUtf8Lf(const QString &path);

    // Window and layout
    QPoint pos;
    QSize size;
    QByteArray geometry;
    QByteArray layouttoolbar;
    QByteArray layoutsplitter;
    QByteArray layoutdata;
    QSize grepsize;
    QSize textsize; // read only

    // Search toggles, check boxes and limits
    bool caseinsensitive;
    bool wordFlag; // memory only: off at every start
    bool regexp;
    bool foldkana;  // hiragana and katakana match each other
    bool foldwidth; // full-width and half-width forms match each other
    bool romaji;    // keyword 1 is romaji (migemo)
    bool subdir;
    bool warningmsg;
    bool fname;
    int bigsize;
    int codechksize;
    int tabcolm;
    int logmax;           // read only
    int replacemax;       // replace journals kept; read only
    int searchHistorymax; // read only
    QStringList excusiondir;
    QStringList excusionfile;

    // Histories
    QStringList maskhistory;
    QStringList history2;
    QStringList keyhistory;
    QStringList pathhistory;
    KeywordHistory *keywordHistory = nullptr; // owned; replaced by every readSettings

    // Text-view marks
    bool tab;
    bool cr;
    bool zenspc;
    bool cursorback; // read only
    QChar tabMark = QChar(0xFFEB);
    QChar zenspcMark = QChar(0x25A1);
    QChar crMark = QChar(0x2193);
    QChar eofMark = QChar(0x2190);

    // Editor and other strings
    QString editor;      // editor/editor
    QString editor_para; // editor/editor_para
    QString browser;

    // Encoding fallbacks (read only)
    int newfile_codeset;
    int newfile_lb;
    bool newfile_bom;
    int newfile_detectsize;
    bool foldvariants;

    // Fonts
    QFont resultFont; // font/grep_*
    QFont textFont;   // font/text_*
    QFont inputFont;  // font/inp_*
    QFont assistFont; // font/assit_family, font/assit_pointSize, font/assist_bold (read only)

    // Find dialog
    bool find_case;
    bool find_word;
    bool find_regexp;

    // Language list (read only): parallel lists of the group "langlist"
    QStringList langNames;
    QStringList langValues;

    // Colours (source: moredit.ini when present, else morfind.ini)
    QColor backcolor;
    QColor forecolor;
    QColor hlbackcolor;
    QColor hlforecolor;
    QColor cursorcolor;
    QColor findcolor1;
    QColor findcolor2;
    QColor reteralcolor;
    QColor reservecolor;
    QColor keywordcolor;
    QColor lnumforecolor;
    QColor lnumbackcolor;
    QColor valuecolor;
    QColor boxcolor;
    QColor classcolor;
    QColor ctrlcolor;
    QColor commentcolor;
    QColor fnamecolor;
    QColor tabcolor;
    QColor locktabcolor;
    QColor diffbackcolor;
    QColor diffdeletecolor;
    QColor diffinsertcolor;
    QColor editlockbackcolor;
    QColor readonlybackcolor;    // read only
    QColor assistWinBorderColor; // read only
    QColor assistWinBackColor;   // read only
    QColor assistWinTextColor;   // read only

    // Application palette
    QColor paletteWindow;
    QColor paletteWindowText;
    QColor paletteBase;
    QColor paletteAlternateBase;
    QColor paletteToolTipBase;
    QColor paletteToolTipText;
    QColor paletteText;
    QColor paletteButton;
    QColor paletteButtonText;
    QColor paletteBrightText;
    QColor paletteLink;
    QColor paletteHighlight;
    QColor paletteHighlightedText;

    ConfigStore(const ConfigStore &) = delete;
    ConfigStore &operator=(const ConfigStore &) = delete;

private:
    ConfigStore();
    ~ConfigStore();
};

#endif
