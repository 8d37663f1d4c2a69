#ifndef HIGHLIGHTRULE_H
#define HIGHLIGHTRULE_H

#include <QRegExp>
#include <QString>
#include <QTextCharFormat>

#include <functional>

#include "views/findregexp.h"

class WordTable;

// One colouring rule: every match of the pattern gets the format. Main
// thread only, like the highlighter that holds it.
struct HighlightRule
{
    QRegExp pattern;
    QTextCharFormat format;
    // For a pattern that is one plain word between word boundaries: the
    // word's index in the highlighter's word table, else -1.
    int word = -1;
    // A search word's rule ("zFind_1", "zFind_2"): painted after the
    // comments and literals, so that the hit the user searched for shows
    // inside them too; it matches find (the search's engine), not pattern.
    bool searchWord = false;
    FindRegExp find;
    // Of a rule with a word (word >= 0): the word's length.
    int wordLength = 0;

    // Calls paint with the start and length of each of the rule's matches
    // in text, from the left; a rule with a word takes its places from
    // words, which was filled for this text. An empty match moves on by one
    // character.
    void forEachMatch(const QString &text, const WordTable &words,
                      const std::function<void(int start, int length)> &paint) const;
};

#endif
