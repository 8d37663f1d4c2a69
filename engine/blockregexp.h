#ifndef BLOCKREGEXP_H
#define BLOCKREGEXP_H

#include <QRegularExpression>
#include <QString>

// Keyword 1's regular expression run over a decoded block of whole lines
// instead of line by line: one engine call scans many lines, and only the
// lines it nominates are built and judged on their own. A block match only
// nominates the line that holds its start; the line matcher confirms it with
// the per-line expression, so a class or "\s" that crosses a break in the
// block changes nothing a user sees. This holds only for an expression whose
// every match on a line is also a match at the same place in the block
// (keepsLineMeaning); the others stay on the per-line search. Belongs to one
// loader thread, like the matcher that owns it.
class BlockRegexp
{
public:
    enum Outcome {
        Found,  // a match, at *start up to *end
        None,   // no match from there to the block's end
        Failed, // the engine gave up (its step limit): judge the rest line by line
    };

    // pattern: the expression as the per-line search runs it.
    BlockRegexp(const QString &pattern, Qt::CaseSensitivity cs);

    // Whether every match pattern has on a line's own text is a match at the
    // same place of a block holding that line, with "^" and "$" at each line
    // (a conservative reading of the text: when unsure, false). A match
    // could be lost in a block through what sees the text past a line's
    // end or its subject's edges: "\A", "\z", "\Z", "\G", "\K", look-ahead
    // and look-behind, atomic groups and possessive quantifiers (which keep
    // a break they ate), subroutine calls, conditions, verbs "(*…)" and an
    // inline option that touches the multi-line mode.
    static bool keepsLineMeaning(const QString &pattern);

    bool isValid() const { return rx.isValid(); }
    // The first match in subject at or after from, a line's start; subject
    // holds no lone surrogate (LineMatcher::matchable).
    Outcome find(const QString &subject, qsizetype from, qsizetype *start, qsizetype *end) const;

private:
    QRegularExpression rx;
};

#endif
