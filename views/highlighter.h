#ifndef HIGHLIGHTER_H
#define HIGHLIGHTER_H

#include <QHash>
#include <QMap>
#include <QRegExp>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTimer>
#include <QVector>

#include "views/commentscanner.h"
#include "views/findregexp.h"
#include "views/languagelist.h"

class QTextBlock;
class QTextDocument;
struct ViewSettings;

// One colouring rule: every match of the pattern gets the format.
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
    void setFindWords(const FindRegExp &pattern1, const FindRegExp &pattern2);
    void setFindWord(const FindRegExp &pattern1);

    // Inserts or replaces the rule of that name; an empty pattern removes it.
    // Takes effect at the next highlighting pass.
    void setRule(const QString &name, const QRegExp &pattern, const QTextCharFormat &format);

    // While deferred, changes to the document are not highlighted as they
    // happen: the changed blocks are left without formats until
    // highlightPending() is asked for them (the view asks for the blocks it
    // shows; blocksPending is emitted when the deferral ends). Bulk appends
    // of many lines pay for the lines shown only.
    void setDeferred(bool on);
    // Highlights the blocks from first to last (inclusive) that were changed
    // while deferred and not highlighted since; with multi-line comments the
    // pending blocks above first as well, since they carry the comments into
    // it. Nothing when no block is pending.
    void highlightPending(const QTextBlock &first, const QTextBlock &last);
    bool hasPending() const { return pendingFrom >= 0; }

    // Lazy: a rule change (setLanguage, setFindWords, setFindWord) marks
    // every block as waiting instead of highlighting the whole document, and
    // asks for the shown blocks at once (blocksPending). With background on
    // as well, the waiting blocks are highlighted from the top in short
    // slices of the event loop until none waits. Off for a bare document.
    void setLazy(bool lazy, bool background);

    // The result view sets this right after construction.
    void setGrepMode(bool on) { grepMode = on; }
    bool isEnabled() const { return enabled; }

signals:
    // Blocks wait for their highlighting: the view highlights those shown.
    void blocksPending();

protected:
    void highlightBlock(const QString &text) override;

private:
    void highlightComments(const QString &text);
    void finishBlock(const QVector<int> &startStack);
    void applyRules(const QString &text, bool singleLineStep);
    void applyRule(const HighlightRule &rule, const QString &text);
    void applySearchWords(const QString &text);
    void buildWordTable();
    void findWords(const QString &text);
    void markStrings(const QString &text, QChar quote);
    bool isCommentAt(int position) const;
    void clearComments();
    void noteDeferredChange(int from, int charsRemoved, int charsAdded);
    bool isPending(const QTextBlock &block) const;
    bool ruleIs(const QString &name, const FindRegExp &pattern) const;
    void setFindRule(const QString &name, const FindRegExp &pattern, const QTextCharFormat &format);
    void refresh();
    void markAllPending();
    void advancePendingMark();
    void highlightSlice();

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

    bool deferred = false;
    QMetaObject::Connection deferredChanges;
    // Number of the first block that may still wait for its highlighting
    // (a block changed while deferred has no user data until it is
    // highlighted); -1 when none waits.
    // Waiting blocks above the shown ones that are coloured first, at most.
    static constexpr int catchUpBlocks = 2000;
    int pendingFrom = -1;
    bool lazy = false;
    bool background = false;
    // Set while this highlighter itself re-highlights waiting blocks: the
    // document reports those format changes as changes too.
    bool highlightingPending = false;
    QTimer backgroundTimer;
};

#endif
