#ifndef LONGLINEMATCH_H
#define LONGLINEMATCH_H

#include <QChar>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "engine/linematcher.h"
#include "platform/wordbreak.h"

// Keywords 1, 2 and 3 over the windows of a line too long to be held whole,
// judged as on the whole line. A window that does not start the line is
// matched with the character before it, where "^" never matches and "\b"
// sees that character; one that does not end the line is matched with a
// form of each expression in which "$" never matches and "\b" and "\B"
// never hold at the window's end, so nothing is found there that depends on
// text the window lacks: the windows overlap, and the next one judges it.
// A plain whole word counts only when both its ends lie inside the window
// or at the line's own start or end. Whether keyword 2 or 3 was seen is
// kept over all the line's windows. Belongs to one loader thread.
class LongLineMatch
{
public:
    explicit LongLineMatch(const LineMatcher::Config &config);

    // A new line; the keywords seen so far are forgotten.
    void beginLine();
    // The line's next window. starts: it is the line's first, else before
    // is the character before it; ends: it is the line's last. Returns the
    // position of keyword 1 in window, or -1 (looked for only when
    // wantHit), and notes keywords 2 and 3.
    int feed(const QString &window, bool starts, QChar before, bool ends, bool wantHit);
    // The match feed() last found: its length, and a regular expression's
    // captured groups (1 on).
    int matchLength() const { return length1; }
    const QStringList &matchGroups() const { return groups1; }
    bool keyword2Seen() const { return seen2; }
    bool keyword3Seen() const { return seen3; }

    // The form of a regular expression for a window that does not end its
    // line: "$" never matches, "\b" and "\B" only before a character.
    static QString midPattern(const QString &pattern);

private:
    struct Keyword
    {
        QString text;
        QRegularExpression whole; // for the line's last window
        QRegularExpression mid;   // for the other windows
    };
    Keyword keyword(const QString &text, const QString &pattern) const;
    QRegularExpressionMatch find(const Keyword &k, const QString &text, bool starts, bool ends,
                                 bool wholeWord = false);
    int plainWholeWord(const QString &text, bool starts, bool ends);

    LineMatcher::Config cfg;
    Keyword k1, k2, k3;
    bool japaneseWord; // keyword 1 is a whole-word regexp whose ends WordBreak checks
    bool plainSplits;  // keyword 1 is a plain whole word that cannot be one word
    WordBreak words;
    QString scratch;
    int length1 = 0;
    QStringList groups1;
    bool seen2 = false;
    bool seen3 = false;
};

#endif
