#ifndef STARTUPSTEPS_H
#define STARTUPSTEPS_H

#include <QByteArray>
#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

class ConfigStore;

// The inputs of the last search, carried from one run to the next in
// "morfindpara.ini".
struct HandOff
{
    QStringList pathlist;
    QString mask;
    QString findword;
};

// What the window starts with: the hand-off file's inputs, overridden by
// the command line, and whether the search starts at once.
struct StartInputs
{
    HandOff handOff;
    bool searchAtOnce = false;
};

// The process-wide start-up steps, kept apart from main() so they can be
// tested. Main thread only, before the first search starts.
class StartupSteps
{
public:
    // The palette of the whole application built from the store's palette
    // colours. A tooltip text colour that cannot be read on the tooltip
    // base is replaced in the palette (the store keeps it).
    static QPalette buildPalette(const ConfigStore &store);

    // The contrast ratio of two colours as the web accessibility guidelines
    // define it: 1 for the same luminance up to 21 for black on white.
    static double contrastRatio(const QColor &a, const QColor &b);
    // text when it reads on base (contrast ratio at least 4.5, the
    // guidelines' level for normal text), else black or white, whichever
    // contrasts more with base; one of the two always reaches 4.5.
    static QColor readableTextColour(const QColor &text, const QColor &base);

    // The bytes of "morify.qss" as a style sheet: Latin-1 up to the first
    // zero byte, every "url(" pointing into the application folder.
    static QString rewriteStyleSheet(const QByteArray &bytes, const QString &appDir);
    // Installs appDir + "morify.qss" on the application when the file exists.
    static void installStyleSheet(const QString &appDir);

    // Missing file or keys give an empty list and empty strings.
    static HandOff readHandOff(const QString &appDir);
    static void writeHandOff(const QString &appDir, const HandOff &handOff);

    // The command line (without the program name): an optional search path
    // and an optional keyword, as a second instance is started with them.
    // Either one, when not empty, replaces the hand-off file's value; a
    // keyword starts the search at once. The keyword arrives escaped as a
    // regular expression; without regular expressions (regexp off) the
    // escapes are undone, so that the word itself is searched for. Paths
    // without a mask get the mask "*".
    static StartInputs startInputs(const HandOff &handOff, const QStringList &arguments, bool regexp);
    // The inverse of escaping a text as a regular expression: drops the
    // backslash before each of ( ) [ ] { } ^ . $ * + ? |.
    static QString unescapeRegExp(const QString &pattern);

    static void applyLoggingRule();

    // A keyword that starts with a double quote loses every double quote.
    static QString unquoteStartKeyword(const QString &keyword);

    // The value UNICODEMAP_JP must have so that Qt's Japanese codecs use the
    // code page 932 mapping; current is the variable's present value.
    static QByteArray unicodeMapValue(const QByteArray &current);
    // Sets UNICODEMAP_JP for this process; must run before any file is decoded.
    static void applyUnicodeMap();
};

#endif
