// The command line of morfind-grep, read from one table of options.
#include "clioptions.h"

#include "engine/linematcher.h"
#include "engine/migemoquery.h"
#include "engine/romajiexpansion.h"
#include "engine/searchreport.h"
#include "platform/wholeword.h"

#include <QCommandLineParser>
#include <QFileInfo>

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
        const QRegularExpression rx = LineMatcher::compile(keyword, cs);
        if (!rx.isValid())
            faults << QStringLiteral("invalid regular expression '%1': %2 (offset %3)")
                          .arg(keyword, rx.errorString())
                          .arg(rx.patternErrorOffset());
    }
    return faults;
}

// --romaji: keyword 1 is searched as the expression migemo makes of it; the
// line that says what it is searched as is kept for standard error. An
// expression that cannot be made or compiled is a fault: the search would
// find nothing.
QStringList readRomaji(CliOptions &o)
{
    const SearchRequest &r = o.request;
    if (!(r.flags & SearchFlag::Romaji) || r.lineCount)
        return QStringList();
    if (!MigemoQuery::available())
        return {QStringLiteral("--romaji: ") + MigemoQuery::unavailableReason()};
    const RomajiExpansion romaji(r.keyword1);
    const QString &rx = romaji.expression();
    switch (romaji.outcome()) {
    case RomajiExpansion::Failed:
        return {QStringLiteral("--romaji %1: migemo could not load its dictionary").arg(r.keyword1)};
    case RomajiExpansion::AsTyped:
        o.romajiLine
            = QStringLiteral("--romaji %1: no reading in the dictionary, searched as typed").arg(r.keyword1);
        break;
    case RomajiExpansion::Expanded:
        o.romajiLine = QStringLiteral("--romaji %1 \u2192 %2").arg(r.keyword1, rx);
        break;
    }
    QStringList faults
        = invalidExpressions({(r.flags & SearchFlag::WholeWord) ? WholeWord::wrap(rx) : rx},
                             (r.flags & SearchFlag::IgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive);
    for (QString &fault : faults)
        fault.prepend(QStringLiteral("--romaji %1: ").arg(r.keyword1));
    return faults;
}

// The options in the order the help lists them.
enum Option {
    OptHelp,
    OptMask,
    OptIgnoreCase,
    OptWord,
    OptRegexp,
    OptNoFoldVariants,
    OptFoldKana,
    OptFoldWidth,
    OptRomaji,
    OptKeyword2,
    OptWithin,
    OptExcludeKeyword,
    OptNames,
    OptNoSubdir,
    OptCountLines,
    OptMaxSize,
    OptCheckSize,
    OptExcludeDir,
    OptExcludeFile,
    OptTab,
    OptSummary,
    OptWarnings,
    OptShowEncoding,
    OptReplace,
    OptWrite,
    OptUndo,
    OptTsv,
    OptJson,
    OptionCount
};

struct OptionRow
{
    const char *shortName; // or null
    const char *longName;
    const char *description;
    const char *valueName; // null: a switch
};

const OptionRow kOptions[OptionCount] = {
    {"h", "help", "Show this help.", nullptr},
    {nullptr, "mask", "File mask: wildcard patterns separated by spaces, \"^\" negates (default \"*.*\").",
     "MASK"},
    {"i", "ignore-case", "Ignore letter case.", nullptr},
    {"w", "word",
     "Match KEYWORD1 as a whole word; beside Japanese text a word ends where the Japanese dictionary "
     "says (-w テスト finds これはテストです, not テストケース).",
     nullptr},
    {"E", "regexp",
     "KEYWORD1, keyword 2 and the exclusion keyword are regular expressions (PCRE2: \\p{Han}, lazy a.*?b, "
     "look-behind, (?i)), matched line by line.",
     nullptr},
    {nullptr, "no-fold-variants",
     "Match the two Unicode forms of a JIS character apart: without it 〜 (U+301C) and ～ (U+FF5E) find "
     "each other, and so do −/－, ‖/∥, —/―, ¢/￠, £/￡ and "
     "¬/￢.",
     nullptr},
    {nullptr, "fold-kana",
     "Hiragana and katakana match each other in every keyword: がいど finds ガイド, ゔ finds ヴ, ゖ finds ヶ.",
     nullptr},
    {nullptr, "fold-width",
     "Full-width and half-width forms match each other in every keyword: ABC finds ＡＢＣ, ガイド finds "
     "ｶﾞｲﾄﾞ (a half-width voiced or semi-voiced mark joins the kana before it); hits and columns cover "
     "the file's own characters. With --regexp only the literal characters of an expression are folded "
     "(（ stays a literal parenthesis).",
     nullptr},
    {nullptr, "romaji",
     "KEYWORD1 is romaji, searched as every Japanese word it may be typed for (dictionary "
     "/usr/share/cmigemo/utf-8/migemo-dict): nihon finds 日本, にほん, ニホン and ﾆﾎﾝ, kensaku finds 検索. "
     "--word and the folds still apply; keyword 2 and the exclusion keyword follow --regexp. Standard "
     "error gets one line with the expression searched (\"--romaji kensaku \u2192 (?:ケンサク|…|検索|…)\"), or "
     "that the dictionary has no reading for KEYWORD1 and it was searched as typed (characters such as ( + "
     "[ ? taken as themselves); when the dictionary cannot be loaded, nothing is searched (exit status 2).",
     nullptr},
    {nullptr, "keyword2", "Report a KEYWORD1 line only when TEXT occurs on it or within the next lines.",
     "TEXT"},
    {nullptr, "within", "Distance in lines for --keyword2 (default 10).", "N"},
    {nullptr, "exclude-keyword", "Drop KEYWORD1 lines that hold TEXT.", "TEXT"},
    {nullptr, "names", "Also list the files without hits, by name.", nullptr},
    {nullptr, "no-subdir", "Do not descend into sub-folders.", nullptr},
    {nullptr, "count-lines", "Count the lines of every selected file (KEYWORD1 is then omitted).", nullptr},
    {nullptr, "max-size", "Skip files larger than MIB mebibytes (default 1).", "MIB"},
    {nullptr, "check-size", "Bytes examined for the binary test and the encoding (default 4096).", "BYTES"},
    {nullptr, "exclude-dir", "Skip folders of this name (repeatable).", "NAME"},
    {nullptr, "exclude-file", "Skip files whose name contains TEXT (repeatable).", "TEXT"},
    {nullptr, "tab", "Tab width for the column numbers (default 4).", "N"},
    {nullptr, "summary", "Append the end banner and the summary lines.", nullptr},
    {nullptr, "warnings",
     "Append the list of skipped folders and files, binary files included (standard error has only their "
     "count).",
     nullptr},
    {nullptr, "show-encoding",
     "Add to each file line, after a tab, the encoding the file was read in with its byte-order mark and "
     "line break: \"::\" + path + tab + \"EUC-JP \u00b7 LF\", \"UTF-16LE BOM \u00b7 CRLF\", ...",
     nullptr},
    {nullptr, "replace",
     "Replace every KEYWORD1 match of the hit lines by TEXT (\\0 to \\9 and \\\\ with --regexp) and print the "
     "change as a unified diff per file; nothing is written.",
     "TEXT"},
    {nullptr, "write",
     "With --replace: write the files (each checked against the search, journalled) and print "
     "the journal's name.",
     nullptr},
    {nullptr, "undo", "Undo the replace recorded in JOURNAL (no keyword or path is given).", "JOURNAL"},
    {nullptr, "tsv",
     "Write the hits as tab-separated records instead of the result text: a header row, then per hit "
     "path, encoding, linebreak, line, offset (of the line in bytes), column, start, length (in code "
     "points of the line) and text; "
     "tab, line feed and backslash in the text as \\t, \\n, \\\\.",
     nullptr},
    {nullptr, "json",
     "Write the hits as JSON Lines: per file a \"begin\" record, a \"match\" record per hit (the --tsv "
     "fields) and an \"end\" record; a \"summary\" record closes the output.",
     nullptr},
};

// The parser of morfind-grep's command line, with the options of kOptions
// in their order.
QList<QCommandLineOption> addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Searches folder trees for KEYWORD1 and prints the result text: a line \"::\" + path\n"
                       "for each file with hits, followed by its hit lines \"  line:column:text\".\n"
                       "Exit status: 0 when a hit was found, 1 when none was, 2 on bad usage, a search path\n"
                       "that does not exist or an invalid regular expression, 130 when interrupted."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    QList<QCommandLineOption> options;
    for (const OptionRow &row : kOptions) {
        QStringList names;
        if (row.shortName)
            names << QString::fromLatin1(row.shortName);
        names << QString::fromLatin1(row.longName);
        options.append(QCommandLineOption(names, QString::fromUtf8(row.description),
                                          row.valueName ? QString::fromLatin1(row.valueName) : QString()));
    }
    parser.addOptions(options);
    parser.addPositionalArgument(QStringLiteral("KEYWORD1"),
                                 QStringLiteral("The text searched for (omitted with --count-lines)."));
    parser.addPositionalArgument(
        QStringLiteral("PATH"),
        QStringLiteral("Folders or files to search; \"@\" + an ini file is a file list and ends the list."),
        QStringLiteral("PATH..."));
    return options;
}

// Keyword 1 (unless the lines are counted) and the search paths.
bool readPositional(const QCommandLineParser &parser, SearchRequest &r, QString *message)
{
    QStringList positional = parser.positionalArguments();
    if (!r.lineCount) {
        if (positional.isEmpty()) {
            *message = QStringLiteral("no keyword given");
            return false;
        }
        r.keyword1 = positional.takeFirst();
        if (r.keyword1.isEmpty()) {
            *message = QStringLiteral("the keyword is empty");
            return false;
        }
    }
    r.paths = SearchReport::pathList(positional);
    if (r.paths.isEmpty()) {
        *message = QStringLiteral("no search path given");
        return false;
    }
    return true;
}

// The switches, texts and lists of the command line into the options.
void readValues(const QCommandLineParser &parser, const QList<QCommandLineOption> &opt, CliOptions &o)
{
    SearchRequest &r = o.request;
    const struct
    {
        Option option;
        int flag;
    } flagOptions[] = {{OptIgnoreCase, SearchFlag::IgnoreCase}, {OptWord, SearchFlag::WholeWord},
                       {OptRegexp, SearchFlag::Regexp},         {OptFoldKana, SearchFlag::FoldKana},
                       {OptFoldWidth, SearchFlag::FoldWidth},   {OptRomaji, SearchFlag::Romaji}};
    r.flags = SearchFlag::None;
    for (const auto &f : flagOptions)
        if (parser.isSet(opt.at(f.option)))
            r.flags |= f.flag;
    o.hasKeyword2 = parser.isSet(opt.at(OptKeyword2));
    r.keyword2 = parser.value(opt.at(OptKeyword2));
    o.hasKeyword3 = parser.isSet(opt.at(OptExcludeKeyword));
    r.keyword3 = parser.value(opt.at(OptExcludeKeyword));
    r.namesOnly = parser.isSet(opt.at(OptNames));
    r.subfolders = !parser.isSet(opt.at(OptNoSubdir));
    o.summary = parser.isSet(opt.at(OptSummary));
    o.warnings = parser.isSet(opt.at(OptWarnings));
    r.settings.reportEncoding = parser.isSet(opt.at(OptShowEncoding));
    r.settings.foldvariants = !parser.isSet(opt.at(OptNoFoldVariants));
    r.settings.excusiondir = parser.values(opt.at(OptExcludeDir));
    r.settings.excusionfile = parser.values(opt.at(OptExcludeFile));
}

// The numbers of the command line, each within its range.
bool readNumbers(const QCommandLineParser &parser, const QList<QCommandLineOption> &opt, SearchRequest &r,
                 QString *message)
{
    r.window = 10;
    // The size limit goes up to 2047 MiB, as the stored setting does.
    const struct
    {
        Option option;
        int low, high;
        int *out;
    } numbers[] = {
        {OptWithin, 0, 1000000000, &r.window},
        {OptMaxSize, 0, 2047, &r.settings.bigsize},
        {OptCheckSize, 1, 1 << 30, &r.settings.codechksize},
        {OptTab, 1, 1000, &r.settings.tabcolm},
    };
    for (const auto &n : numbers)
        if (!readNumber(parser, opt.at(n.option), n.low, n.high, n.out, message))
            return false;
    return true;
}

// --tsv or --json: records in place of the result text, which the
// options that add text lines or change the output cannot go with.
bool readRecordFormat(const QCommandLineParser &parser, const QList<QCommandLineOption> &opt, CliOptions &o,
                      QString *message)
{
    const bool tsv = parser.isSet(opt.at(OptTsv));
    const bool json = parser.isSet(opt.at(OptJson));
    if (!tsv && !json)
        return true;
    if (tsv && json) {
        *message = QStringLiteral("--tsv and --json cannot go together");
        return false;
    }
    const QString name = tsv ? QStringLiteral("--tsv") : QStringLiteral("--json");
    for (const Option other : {OptReplace, OptCountLines, OptSummary, OptWarnings}) {
        if (parser.isSet(opt.at(other))) {
            *message = QStringLiteral("%1 cannot go with --%2").arg(name, opt.at(other).names().constLast());
            return false;
        }
    }
    o.records = true;
    o.recordFormat = tsv ? MatchExport::Tsv : MatchExport::JsonLines;
    return true;
}

} // namespace

CliOptionParser::Result CliOptionParser::parse(const QStringList &arguments, CliOptions *options,
                                               QString *message)
{
    QCommandLineParser parser;
    const QList<QCommandLineOption> opt = addOptions(parser);
    if (!parser.parse(arguments)) {
        *message = parser.errorText();
        return Error;
    }
    if (parser.isSet(opt.at(OptHelp))) {
        *message = parser.helpText();
        return Help;
    }
    CliOptions &o = *options;
    SearchRequest &r = o.request;
    if (parser.isSet(opt.at(OptUndo))) {
        o.undoJournal = parser.value(opt.at(OptUndo));
        return Run;
    }
    o.replace = parser.isSet(opt.at(OptReplace));
    o.replacement = parser.value(opt.at(OptReplace));
    o.write = parser.isSet(opt.at(OptWrite));
    r.lineCount = parser.isSet(opt.at(OptCountLines));
    if ((o.write && !o.replace) || (o.replace && (r.lineCount || parser.isSet(opt.at(OptNames))))) {
        *message = o.write && !o.replace
                       ? QStringLiteral("--write needs --replace")
                       : QStringLiteral("--replace cannot go with --count-lines or --names");
        return Error;
    }
    if (!readRecordFormat(parser, opt, o, message))
        return Error;
    if (!readPositional(parser, r, message))
        return Error;
    r.mask = QStringLiteral("*.*");
    if (parser.isSet(opt.at(OptMask))) {
        r.mask = parser.value(opt.at(OptMask));
        if (r.mask.isEmpty()) {
            *message = QStringLiteral("the mask is empty");
            return Error;
        }
    }
    readValues(parser, opt, o);
    if (!readNumbers(parser, opt, r, message))
        return Error;

    QStringList faults = missingPaths(r.paths);
    faults += readRomaji(o);
    if (r.flags & SearchFlag::Regexp) {
        QString keyword1 = (r.flags & SearchFlag::WholeWord) ? WholeWord::wrap(r.keyword1) : r.keyword1;
        // Romaji keyword 1 was checked as its expression.
        if (r.flags & SearchFlag::Romaji)
            keyword1.clear();
        faults += invalidExpressions({keyword1, r.keyword2, r.keyword3}, (r.flags & SearchFlag::IgnoreCase)
                                                                             ? Qt::CaseInsensitive
                                                                             : Qt::CaseSensitive);
    }
    if (!faults.isEmpty()) {
        *message = faults.join(QLatin1Char('\n'));
        return Refused;
    }
    return Run;
}
