#ifndef SEARCHPLAN_H
#define SEARCHPLAN_H

#include <QString>
#include <QStringList>

#include <memory>

#include "engine/linematcher.h"
#include "engine/scansettings.h"

class KeywordPrefilter;

// One search as the engine runs it: the values handed to TextGrepCore::scan,
// the settings copied at its construction, and what follows from them (the
// keyword-1 pattern, the case rule, the prefilter). Built once on the engine
// thread before any worker starts and shared read-only by every worker
// through a pointer to const; nothing in it changes while the search runs.
class SearchPlan
{
public:
    SearchPlan(const QStringList &paths, const QString &mask, const QString &keyword1,
               const QString &keyword2, const QString &keyword3, int plusline, int flg, bool fnameflg,
               bool subdir, bool linecount, const ScanSettings &settings);
    ~SearchPlan();
    SearchPlan(const SearchPlan &) = delete;
    SearchPlan &operator=(const SearchPlan &) = delete;

    // The configuration of each loader's own matcher.
    LineMatcher::Config matcherConfig() const;
    // Folds the keywords by the folds that apply and returns literal cut
    // to its longest run that no fold touches (every form of a folded
    // character may stand in the file's bytes).
    QString foldKeywords(const QString &literal, int flg);
    // Keyword 1 as romaji: replaced by migemo's expression (a null one
    // leaves it as typed), keywords 2 and 3 escaped when they were plain.
    void applyRomaji();
    // A keyword outside ASCII: the prefilter's byte forms are worth learning
    // ahead of the loaders.
    bool keywordOutsideAscii() const;

    QStringList paths; // as given; "@" + ini file names a file list
    QString mask;
    // Keyword 1 as matched: wrapped in "\b" for a whole-word regexp.
    QString keyword1, keyword2, keyword3;
    int plusline;
    bool ignoreCase, wholeWord, useRegexp;
    // The TextFold folds the keywords were folded by: the variant pairs when
    // the setting asks for them and a keyword holds one, kana and width as
    // flg asks.
    int folds = 0;
    // What romaji keyword 1 was searched as; empty without the romaji flag.
    QString romajiExpression;
    Qt::CaseSensitivity cs;
    bool fnameflg;  // files without hits are listed too
    bool subdir;    // folders below the search paths are walked
    bool linecount; // line-count mode instead of a search
    ScanSettings settings;
    // The text every match of keyword 1 contains; null in the line-count mode.
    std::unique_ptr<const KeywordPrefilter> prefilter;
};

#endif
