#ifndef STARTUPSTEPS_H
#define STARTUPSTEPS_H

#include <QByteArray>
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

// The process-wide start-up steps, kept apart from main() so they can be
// tested. Main thread only, before the first search starts.
class StartupSteps
{
public:
    // The palette of the whole application built from the store's palette colours.
    static QPalette buildPalette(const ConfigStore &store);

    // The bytes of "morify.qss" as a style sheet: Latin-1 up to the first
    // zero byte, every "url(" pointing into the application folder.
    static QString rewriteStyleSheet(const QByteArray &bytes, const QString &appDir);
    // Installs appDir + "morify.qss" on the application when the file exists.
    static void installStyleSheet(const QString &appDir);

    // Missing file or keys give an empty list and empty strings.
    static HandOff readHandOff(const QString &appDir);
    static void writeHandOff(const QString &appDir, const HandOff &handOff);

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
