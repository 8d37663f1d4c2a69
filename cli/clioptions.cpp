#include "clioptions.h"

#include "engine/searchreport.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegExp>

namespace {

// A whole number within [low, high], or an error naming the option.
bool readNumber(const QCommandLineParser &parser, const QCommandLineOption &option, int low, int high,
                int *out, QString *message)
{
    if (!parser.isSet(option))
        return true;
    const QString text = parser.value(option);
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < low || n > high) {
        *message = QStringLiteral("--%1 needs a whole number from %2 to %3, not '%4'")
                       .arg(option.names().constLast())
                       .arg(low)
                       .arg(high)
                       .arg(text);
        return false;
    }
    *out = n;
    return true;
}

// The search paths that do not exist, each as a line naming it. A path
// may be a folder or a file; "@" + path names a file list.
QStringList missingPaths(const QStringList &paths)
{
    QStringList faults;
    for (const QString &path : paths) {
        if (path.startsWith(QLatin1Char('@'))) {
            if (!QFileInfo(path.mid(1)).isFile())
                faults << QStringLiteral("no such file list: %1").arg(path.mid(1));
            continue;
        }
        // The path list ends every path in "/", files too.
        QString typed = path;
        if (typed.size() > 1 && typed.endsWith(QLatin1Char('/')))
            typed.chop(1);
        if (!QFileInfo::exists(typed))
            faults << QStringLiteral("no such file or folder: %1").arg(typed);
    }
    return faults;
}

// A line for each keyword that is not a valid regular expression, with the
// reason the expression parser gives; empty keywords are not used.
QStringList invalidExpressions(const QStringList &keywords, Qt::CaseSensitivity cs)
{
    QStringList faults;
    for (const QString &keyword : keywords) {
        if (keyword.isEmpty())
            continue;
        const QRegExp rx(keyword, cs, QRegExp::RegExp);
        if (!rx.isValid())
            faults << QStringLiteral("invalid regular expression '%1': %2").arg(keyword, rx.errorString());
    }
    return faults;
}

} // namespace

CliOptionParser::Result CliOptionParser::parse(const QStringList &arguments, CliOptions *options,
                                               QString *message)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Searches folder trees for KEYWORD1 and prints the result text: a line \"::\" + path\n"
                       "for each file with hits, followed by its hit lines \"  line:column:text\".\n"
                       "Exit status: 0 when a hit was found, 1 when none was, 2 on bad usage, a search path\n"
                       "that does not exist or an invalid regular expression, 130 when interrupted."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);

    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption mask(
        QStringLiteral("mask"),
        QStringLiteral("File mask: wildcard patterns separated by spaces, \"^\" negates (default \"*.*\")."),
        QStringLiteral("MASK"));
    const QCommandLineOption ignoreCase({QStringLiteral("i"), QStringLiteral("ignore-case")},
                                        QStringLiteral("Ignore letter case."));
    const QCommandLineOption word({QStringLiteral("w"), QStringLiteral("word")},
                                  QStringLiteral("Match KEYWORD1 as a whole word."));
    const QCommandLineOption regexp(
        {QStringLiteral("E"), QStringLiteral("regexp")},
        QStringLiteral("KEYWORD1, keyword 2 and the exclusion keyword are regular expressions."));
    const QCommandLineOption keyword2(
        QStringLiteral("keyword2"),
        QStringLiteral("Report a KEYWORD1 line only when TEXT occurs on it or within the next lines."),
        QStringLiteral("TEXT"));
    const QCommandLineOption within(QStringLiteral("within"),
                                    QStringLiteral("Distance in lines for --keyword2 (default 10)."),
                                    QStringLiteral("N"));
    const QCommandLineOption excludeKeyword(QStringLiteral("exclude-keyword"),
                                            QStringLiteral("Drop KEYWORD1 lines that hold TEXT."),
                                            QStringLiteral("TEXT"));
    const QCommandLineOption names(QStringLiteral("names"),
                                   QStringLiteral("Also list the files without hits, by name."));
    const QCommandLineOption noSubdir(QStringLiteral("no-subdir"),
                                      QStringLiteral("Do not descend into sub-folders."));
    const QCommandLineOption countLines(
        QStringLiteral("count-lines"),
        QStringLiteral("Count the lines of every selected file (KEYWORD1 is then omitted)."));
    const QCommandLineOption maxSize(QStringLiteral("max-size"),
                                     QStringLiteral("Skip files larger than MIB mebibytes (default 1)."),
                                     QStringLiteral("MIB"));
    const QCommandLineOption checkSize(
        QStringLiteral("check-size"),
        QStringLiteral("Bytes examined for the binary test and the encoding (default 4096)."),
        QStringLiteral("BYTES"));
    const QCommandLineOption excludeDir(QStringLiteral("exclude-dir"),
                                        QStringLiteral("Skip folders of this name (repeatable)."),
                                        QStringLiteral("NAME"));
    const QCommandLineOption excludeFile(QStringLiteral("exclude-file"),
                                         QStringLiteral("Skip files whose name contains TEXT (repeatable)."),
                                         QStringLiteral("TEXT"));
    const QCommandLineOption tab(QStringLiteral("tab"),
                                 QStringLiteral("Tab width for the column numbers (default 4)."),
                                 QStringLiteral("N"));
    const QCommandLineOption summary(QStringLiteral("summary"),
                                     QStringLiteral("Append the end banner and the summary lines."));
    const QCommandLineOption warnings(
        QStringLiteral("warnings"),
        QStringLiteral("Append the list of skipped folders and files, binary files included "
                       "(standard error has only their count)."));
    const QCommandLineOption showEncoding(
        QStringLiteral("show-encoding"),
        QStringLiteral("Add to each file line, after a tab, the encoding the file was read in "
                       "with its byte-order mark and line break: \"::\" + path + tab + "
                       "\"EUC-JP · LF\", \"UTF-16LE BOM · CRLF\", ..."));

    parser.addOptions({help, mask, ignoreCase, word, regexp, keyword2, within, excludeKeyword, names,
                       noSubdir, countLines, maxSize, checkSize, excludeDir, excludeFile, tab, summary,
                       warnings, showEncoding});
    parser.addPositionalArgument(QStringLiteral("KEYWORD1"),
                                 QStringLiteral("The text searched for (omitted with --count-lines)."));
    parser.addPositionalArgument(
        QStringLiteral("PATH"),
        QStringLiteral("Folders or files to search; \"@\" + an ini file is a file list and ends the list."),
        QStringLiteral("PATH..."));

    if (!parser.parse(arguments)) {
        *message = parser.errorText();
        return Error;
    }
    if (parser.isSet(help)) {
        *message = parser.helpText();
        return Help;
    }

    CliOptions &o = *options;
    SearchRequest &r = o.request;
    r.lineCount = parser.isSet(countLines);
    QStringList positional = parser.positionalArguments();
    if (!r.lineCount) {
        if (positional.isEmpty()) {
            *message = QStringLiteral("no keyword given");
            return Error;
        }
        r.keyword1 = positional.takeFirst();
        if (r.keyword1.isEmpty()) {
            *message = QStringLiteral("the keyword is empty");
            return Error;
        }
    }
    r.paths = SearchReport::pathList(positional);
    if (r.paths.isEmpty()) {
        *message = QStringLiteral("no search path given");
        return Error;
    }

    r.mask = QStringLiteral("*.*");
    if (parser.isSet(mask)) {
        r.mask = parser.value(mask);
        if (r.mask.isEmpty()) {
            *message = QStringLiteral("the mask is empty");
            return Error;
        }
    }
    r.flags = (parser.isSet(ignoreCase) ? SearchFlag::IgnoreCase : SearchFlag::None)
              | (parser.isSet(word) ? SearchFlag::WholeWord : SearchFlag::None)
              | (parser.isSet(regexp) ? SearchFlag::Regexp : SearchFlag::None);
    o.hasKeyword2 = parser.isSet(keyword2);
    r.keyword2 = parser.value(keyword2);
    o.hasKeyword3 = parser.isSet(excludeKeyword);
    r.keyword3 = parser.value(excludeKeyword);
    r.namesOnly = parser.isSet(names);
    r.subfolders = !parser.isSet(noSubdir);
    o.summary = parser.isSet(summary);
    o.warnings = parser.isSet(warnings);
    r.settings.reportEncoding = parser.isSet(showEncoding);
    r.settings.excusiondir = parser.values(excludeDir);
    r.settings.excusionfile = parser.values(excludeFile);

    // The probe compares sizes against bigsize MiB; beyond 2047 MiB that
    // product no longer fits the settings' int.
    r.window = 10;
    if (!readNumber(parser, within, 0, 1000000000, &r.window, message)
        || !readNumber(parser, maxSize, 0, 2047, &r.settings.bigsize, message)
        || !readNumber(parser, checkSize, 1, 1 << 30, &r.settings.codechksize, message)
        || !readNumber(parser, tab, 1, 1000, &r.settings.tabcolm, message))
        return Error;

    QStringList faults = missingPaths(r.paths);
    if (r.flags & SearchFlag::Regexp)
        faults += invalidExpressions({r.keyword1, r.keyword2, r.keyword3}, (r.flags & SearchFlag::IgnoreCase)
                                                                               ? Qt::CaseInsensitive
                                                                               : Qt::CaseSensitive);
    if (!faults.isEmpty()) {
        *message = faults.join(QLatin1Char('\n'));
        return Refused;
    }
    return Run;
}
