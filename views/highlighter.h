#ifndef HIGHLIGHTER_H
#define HIGHLIGHTER_H

#include <QHash>
#include <QMap>
#include <QRegExp>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

#include "views/commentscanner.h"
#include "views/languagelist.h"

class QTextDocument;
struct ViewSettings;

// One colouring rule: every match of the pattern gets the format.
struct HighlightRule {
    QRegExp pattern;
    QTextCharFormat format;
    // For a pattern that is one plain word between word boundaries: the
    // word's index in the highlighter's word table, else -1.
    int word = -1;
};

// Colours one text view's document: the language's reserved words, keywords,
// numbers, string literals and comments, the file lines of the result view
// (grep mode) and the current search words. Main thread only, like the
// document it works on.
class Highlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    // The formats take the settings' syntax colours; definitions are looked
    // up in the settings' language list.
    Highlighter(QTextDocument *document, const ViewSettings &settings);

    // Rebuilds the rule table for a file suffix (or a definition name, which
    // wins when not empty) and re-highlights the document. Two empty strings
    // install only the result-view rules (in grep mode), drop the comments of
    // the language shown before and enable the highlighter without
    // re-highlighting.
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
    bool isEnabled() const { return enabled; }

protected:
    void highlightBlock(const QString &text) override;

private:
    void highlightComments(const QString &text);
    void finishBlock(const QVector<int> &startStack);
    void applyRules(const QString &text, bool singleLineStep);
    void buildWordTable();
    void findWords(const QString &text);
    void markStrings(const QString &text, QChar quote);
    bool isCommentAt(int position) const;
    void clearComments();

    LanguageList languages;
    QRegExp multiStartRx;
    QRegExp multiEndRx;
    QMap<QString, HighlightRule> rules;
    // The plain words of the whole-word rules, found in one pass over each
    // line instead of one regular-expression scan per rule; rebuilt after a
    // rule change. wordStarts holds, per word, where it stands in the block
    // being highlighted.
    QHash<QString, int> wordIds;
    QVector<QVector<int>> wordStarts;
    bool wordTableDirty = true;
    QRegExp singleLineRx;
    bool commentHasApostrophe = false;
    // The literal and comment scans of the block being highlighted.
    CommentScanner scanner;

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
    // comment, innermost last. Each block starts from the stack the block
    // above it ended with.
    QVector<int> commentStack;
};

#endif
