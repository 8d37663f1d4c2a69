#ifndef COMMENTSYNTAX_H
#define COMMENTSYNTAX_H

#include <QRegExp>

class CommentScanner;
struct LanguageDefinition;

// The comment delimiters of the language shown: the single-line comment's
// pattern and the multi-line comment's opening and closing patterns. Main
// thread only, like the highlighter that owns it; a scanner attached to it
// reads its patterns in place, so it is never copied.
class CommentSyntax
{
public:
    CommentSyntax() = default;
    CommentSyntax(const CommentSyntax &) = delete;
    CommentSyntax &operator=(const CommentSyntax &) = delete;

    // No comments at all.
    void clear();
    // The definition's comments; an empty pattern (or only one of the two
    // multi-line delimiters) is none.
    void set(const LanguageDefinition &definition);
    // Makes scanner look for these delimiters; needed again after each
    // change, since the scanner keeps what it derived from them.
    void attach(CommentScanner &scanner) const;

    const QRegExp &singleLine() const { return single; }
    bool hasMultiLine() const { return multiLine; }
    // Whether the single-line comment's pattern holds an apostrophe: then
    // apostrophes quote no literals. It depends on this language alone, not
    // on the one shown before it.
    bool apostropheInComment() const { return apostrophe; }

private:
    QRegExp single;
    QRegExp multiStart;
    QRegExp multiEnd;
    bool apostrophe = false;
    bool multiLine = false;
};

#endif
