#ifndef MARKPATTERN_H
#define MARKPATTERN_H

#include <QRegExp>
#include <QString>

// The search-word patterns of the two views, built the way the search
// matches its keywords, so that the views mark what the search found: in
// regular-expression mode the keyword is the expression itself (an
// alternation marks each of its branches), otherwise it is taken literally.
// flags holds SearchFlag values. Main thread only.
class MarkPattern
{
public:
    // Keyword 1: whole-word mode puts "\b" around it, as the search does.
    static QRegExp keyword1(const QString &text, int flags);
    // Keyword 2: the search finds it anywhere on a line, inside a word too,
    // so the whole-word toggle does not apply.
    static QRegExp keyword2(const QString &text, int flags);

private:
    static QRegExp build(const QString &text, int flags, bool wholeWord);
};

#endif
