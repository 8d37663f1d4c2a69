#ifndef HIGHLIGHTER_H
#define HIGHLIGHTER_H

#include <QMap>
#include <QRegExp>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

class QTextDocument;

// One colouring rule: every match of the pattern gets the format.
struct HighlightRule
{
    QRegExp pattern;
    QTextCharFormat format;
};

// Colours one text view's document: the language's reserved words, keywords,
// numbers, string literals and comments, the file lines of the result view
// (grep mode) and the current search words. Main thread only, like the
// document it works on.
class Highlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    // The formats take their colours from the settings store, read once here.
    explicit Highlighter(QTextDocument *document);

    // Rebuilds the rule table for a file suffix (or a definition name, which
    // wins when not empty) and re-highlights the document. Two empty strings
    // install only the result-view rules (in grep mode) and enable the
    // highlighter without re-highlighting.
    void setLanguage(const QString &suffix, const QString &name);

    // The search-word rules "zFind_1" and "zFind_2"; an empty pattern removes
    // its rule. setFindWord also removes the second word. Both re-highlight.
    void setFindWords(const QRegExp &pattern1, const QRegExp &pattern2);
    void setFindWord(const QRegExp &pattern1);

    // Inserts or replaces the rule of that name; an empty pattern removes it.
    // Takes effect at the next highlighting pass.
    void setRule(const QString &name, const QRegExp &pattern, const QTextCharFormat &format);

    // The result view sets this right after construction.
    void setGrepMode(bool on) { grepMode = on; }
    bool isGrepMode() const { return grepMode; }
    bool isEnabled() const { return enabled; }

protected:
    void highlightBlock(const QString &text) override;

private:
    void applyRules(const QString &text, bool singleLineStep);
    void markStrings(const QString &text, QRegExp &pattern, QChar quote);
    static int findClosingQuote(const QString &text, int from, QChar quote);
    int findSingleLineComment(const QString &text, int from);
    int findCommentStart(const QString &text, int from);
    int findCommentEnd(const QString &text, int from);
    int findDelimiter(const QString &text, int from, QRegExp &delimiter);
    bool isCommentAt(int position) const;

    QRegExp multiStartRx;
    QRegExp multiEndRx;
    QMap<QString, HighlightRule> rules;
    QRegExp quoteRx;
    QRegExp apostropheRx;
    QRegExp singleLineRx;
    bool commentHasApostrophe = false;

    QTextCharFormat multiLineCommentFormat;
    QTextCharFormat singleLineCommentFormat;
    QTextCharFormat literalFormat;
    QTextCharFormat keywordFormat;
    QTextCharFormat reserveFormat;
    QTextCharFormat valueFormat;
    QTextCharFormat fileNameFormat;
    QTextCharFormat find1Format;
    QTextCharFormat find2Format;

    bool multiLine = false;
    bool grepMode = false;
    bool enabled = false;
    // Block number + 1 of the block that opened each still-open multi-line
    // comment, innermost last. Carried from block to block in the order the
    // toolkit highlights them.
    QVector<int> commentStack;
};

#endif
