#ifndef CLIOPTIONS_H
#define CLIOPTIONS_H

#include "engine/scansettings.h"

#include <QString>
#include <QStringList>

// Everything the command line of morfind-grep decides: the ten scan
// parameters, the settings a search reads, and what is printed at the end.
struct CliOptions
{
    QStringList pathlist;
    QString mask = QStringLiteral("*.*");
    QString keyword1;
    QString keyword2;
    QString keyword3;
    int plusline = 10;
    int flg = 0;
    bool fnameflg = false;
    bool subdir = true;
    bool linecount = false;

    bool hasKeyword2 = false;   // --keyword2 was given
    bool hasKeyword3 = false;   // --exclude-keyword was given
    bool summary = false;
    bool warnings = false;

    ScanSettings settings;
};

class CliOptionParser
{
public:
    enum Result { Run, Help, Error };

    // Reads the arguments (program name first). On Error, *message holds a
    // one-line description; on Help, *message holds the usage text.
    static Result parse(const QStringList &arguments, CliOptions *options, QString *message);
};

#endif
