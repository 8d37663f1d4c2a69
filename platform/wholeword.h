#ifndef WHOLEWORD_H
#define WHOLEWORD_H

#include <QString>

// The regular expression a whole-word search runs for a regular expression:
// the pattern as one group between word boundaries, so that a boundary
// holds for every alternative ("malloc|calloc" finds neither "xcalloc" nor
// "mallocx"). Every place that builds, checks or reads back a whole-word
// pattern goes through here. Stateless; any thread.
class WholeWord
{
public:
    // "\b(?:" + pattern + ")\b".
    static QString wrap(const QString &pattern);
    // The pattern wrap() was given, or a null string when wrapped is not of
    // that form.
    static QString unwrap(const QString &wrapped);
    // The form a whole-word search looks for candidates with: the end is
    // "\b", or lies beside a Japanese character, where WordBreak decides;
    // the start is WordBreak::firstWholeWord's to check.
    static QString candidates(const QString &pattern);
    // candidates() of the pattern inside a wrap() form, or wrapped itself
    // when it is not of that form.
    static QString candidatesOfWrapped(const QString &wrapped);
};

#endif
