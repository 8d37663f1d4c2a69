#ifndef REPLACEPLAN_H
#define REPLACEPLAN_H

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

#include "engine/filematches.h"
#include "engine/filerecord.h"
#include "engine/searchrequest.h"

class WordBreak;

// One hit line of a replace: the line as the search read it and as the
// replace makes it, with every keyword-1 match of the line replaced. checked:
// the user keeps this hit (all are kept until unchecked).
struct ReplaceLine
{
    int line = 0; // 1-based
    QString before;
    QString after;
    // Where the replaced parts lie in after: start and length, in order.
    QVector<QPair<int, int>> marks;
    bool checked = true;
};

// The hits to replace in one file, and the file as the search read it.
struct ReplaceFile
{
    QString path; // shown form (NativePath)
    FileRecord record;
    QVector<ReplaceLine> lines; // in line order

    int checkedCount() const;
};

// How a search's hits turn into replaced lines: keyword 1 as the search
// matched it (SearchPlan's keyword: folded, romaji as migemo's expression,
// a whole-word expression wrapped; compiled by LineMatcher::compile), each
// line folded by the same folds and every match replaced on the original
// characters the fold's map gives, whole words held to WordBreak's ends as
// the search holds them. In regexp mode "\0" is the whole match, "\1"…"\9"
// its groups (the original's characters) and "\\" a backslash; in plain
// mode the text is taken as it is. Holds its own regular expression and
// word breaker, so one thread per plan (the front end's).
class ReplacePlan
{
public:
    ReplacePlan(const SearchRequest &search, const QString &replacement);
    ~ReplacePlan();
    ReplacePlan(const ReplacePlan &) = delete;
    ReplacePlan &operator=(const ReplacePlan &) = delete;

    // The file's hit lines, each with all its keyword-1 matches replaced.
    // Only the lines the search reported are touched: keyword 2 and 3 were
    // applied by the search. A line the replacement leaves as it is stays
    // in the list; writing it changes nothing.
    ReplaceFile forFile(const FileMatches &found) const;
    // line with every keyword-1 match in it replaced; marks receives the
    // replaced parts' places in the result.
    QString replaceIn(const QString &line, QVector<QPair<int, int>> *marks) const;

    // The replacement text of one match in regexp mode: whole is "\0",
    // groups hold "\1" on (a missing group is empty).
    static QString expand(const QString &replacement, const QString &whole, const QStringList &groups);

private:
    // One match of keyword 1 in the folded line at or after from: its start
    // and end there, and in groups the folded places of its groups (-1 for
    // one that took no part). False when there is none.
    bool nextMatch(const QString &folded, int from, int *start, int *end, QVector<int> *groups) const;
    bool nextPlain(const QString &folded, int from, int *start) const;

    QString keyword1; // as the search matched it
    QString replacement;
    bool expands;   // the user's regexp toggle: "\0"… are taken as references
    bool useRegexp; // keyword 1 is matched as an expression (regexp or romaji)
    bool wholeWord;
    bool wrapped;     // a whole-word expression whose ends WordBreak checks
    bool plainSplits; // a plain whole word that can never be one word
    int folds = 0;    // TextFold folds of the line before it is matched
    Qt::CaseSensitivity cs;
    QRegularExpression rx;            // the front end's thread
    std::unique_ptr<WordBreak> words; // the front end's thread; keeps the line it segments
};

#endif
