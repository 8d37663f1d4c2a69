#ifndef REPLACEPLAN_H
#define REPLACEPLAN_H

#include <QRegExp>
#include <QString>
#include <QStringList>
#include <QVector>

#include "engine/filematches.h"
#include "engine/filerecord.h"
#include "engine/searchrequest.h"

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

// How a search's hits turn into replaced lines: keyword 1 and its options
// as the search used them, and the replacement text. In regexp mode "\0" is
// the whole match, "\1"…"\9" its groups and "\\" a backslash; in plain mode
// the text is taken as it is. Holds its own regular expression, so one
// thread per plan (the front end's).
class ReplacePlan
{
public:
    ReplacePlan(const SearchRequest &search, const QString &replacement);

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
    bool wholeWordAt(const QString &line, int at, int length) const;

    QString keyword1;
    QString replacement;
    bool regexp;
    bool wholeWord;
    Qt::CaseSensitivity cs;
    mutable QRegExp rx; // regexp mode; the front end's thread
};

#endif
