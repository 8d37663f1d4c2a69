#ifndef COMMENTSCANNER_H
#define COMMENTSCANNER_H

#include <QChar>
#include <QRegExp>
#include <QString>

#include <vector>

// Finds the string literals, the single-line comment and the multi-line
// comment delimiters of one line for the highlighter, with the highlighter's
// rules for quotes and escapes. Every query walks only the part of the line
// it passes over, and the answers of the regular expressions are kept while
// they hold, so the scans of a line take time linear in its length, however
// many literals it holds. Main thread only, like the highlighter that owns it.
class CommentScanner
{
public:
    // The patterns stay the caller's; an empty pattern finds nothing.
    // Apostrophes quote literals unless commentHasApostrophe.
    void setPatterns(const QRegExp *singleLine, const QRegExp *multiStart, const QRegExp *multiEnd,
                     bool commentHasApostrophe);

    // Makes text the line of the following queries; text must live until
    // the next start() or release().
    void start(const QString &text);
    // Frees the tables of a long line.
    void release();

    // The first quote character at or after from; -1 when there is none.
    int nextQuote(QChar quote, int from) const;
    // The closing quote at or after from: a quote at position 0, or at a
    // position from 2 on whose previous character is no backslash; -1 when
    // there is none.
    int closingQuote(QChar quote, int from) const;

    // The start of the single-line comment at or after from, or -1. The
    // first match of the pattern counts: when it lies inside a literal (the
    // literals counted from `from` on), the line has no such comment.
    int singleLineComment(int from);
    // The first opening or closing delimiter at or after from that lies
    // outside the literals counted from `from` and before any single-line
    // comment; -1 when there is none.
    int commentStart(int from);
    int commentEnd(int from);
    // The length of the opening or closing delimiter last looked for, at
    // least 1 (a pattern that matches nothing still covers one character).
    int startLength() const { return qMax(1, opening.lastLength); }
    int endLength() const { return qMax(1, closing.lastLength); }

private:
    // The first match of a pattern at or after a position. Where a pattern
    // matches does not depend on where the search began, so one answer
    // serves every later position up to it.
    struct Match
    {
        const QRegExp *pattern = nullptr;
        // The pattern's text when it matches only itself ("//", "/\\*"):
        // found without the regular-expression engine.
        QString literal;
        int searchedFrom = -1; // -1: nothing searched in this line yet
        int at = -1;
        int length = -1;
        int find(const QString &text, int from);
    };
    // A delimiter's search with its last question and answer.
    struct Delimiter
    {
        Match match;
        int lastLength = -1; // length of the match its last search gave
        int askedFrom = -1;
        int answer = -1;
    };

    // The literal that begins the next step of a literal walk from p: its
    // opening quote q and closing quote k (-1 when it is not closed); q is -1
    // when no literal follows. Double quotes first: apostrophes count only
    // where no double quote follows.
    void literalAt(int p, int &q, int &k) const;
    bool insideLiteral(int from, int position, int &literalStart) const;
    int findDelimiter(int from, Delimiter &delimiter);

    const QString *text = nullptr;
    int length = 0;
    bool apostrophes = true;
    // Per position p in [0, length]: the next quote and the next closing
    // quote at or after p, for double quotes and apostrophes.
    std::vector<int> nextDouble;
    std::vector<int> closeDouble;
    std::vector<int> nextApostrophe;
    std::vector<int> closeApostrophe;
    Match single;
    Delimiter opening;
    Delimiter closing;
};

#endif
