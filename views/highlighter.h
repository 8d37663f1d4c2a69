#ifndef HIGHLIGHTER_H
#define HIGHLIGHTER_H

#include <QMap>
#include <QRegExp>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTimer>
#include <QVector>

#include "views/commentscanner.h"
#include "views/commentsyntax.h"
#include "views/commenttracker.h"
#include "views/findregexp.h"
#include "views/highlightrule.h"
#include "views/languagelist.h"
#include "views/pendingblocks.h"
#include "views/wordtable.h"

class QTextBlock;
class QTextDocument;
struct ViewSettings;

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
    bool hasPending() const { return pending.any(); }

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
    void finishBlock(const QVector<int> &startStack);
    void applyRules(const QString &text, bool singleLineStep);
    void applyRule(const HighlightRule &rule, const QString &text);
    void applySearchWords(const QString &text);
    void markStrings(const QString &text, QChar quote);
    bool isCommentAt(int position) const;
    void clearComments();
    void noteDeferredChange(int from, int charsRemoved, int charsAdded);
    bool ruleIs(const QString &name, const FindRegExp &pattern) const;
    void setFindRule(const QString &name, const FindRegExp &pattern, const QTextCharFormat &format);
    void refresh();
    void highlightSlice();

    LanguageList languages;
    QMap<QString, HighlightRule> rules;
    // Rebuilt after a rule change.
    WordTable words;
    bool wordTableDirty = true;
    // The scanner reads the syntax's patterns.
    CommentSyntax syntax;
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

    bool grepMode = false;
    bool enabled = false;
    // Each block starts from the comment stack the block above it ended
    // with.
    CommentTracker comments;

    bool deferred = false;
    QMetaObject::Connection deferredChanges;
    // Waiting blocks above the shown ones that are coloured first, at most.
    static constexpr int catchUpBlocks = 2000;
    // A block changed while deferred has no user data until it is
    // highlighted.
    PendingBlocks pending;
    bool lazy = false;
    bool background = false;
    // Set while this highlighter itself re-highlights waiting blocks: the
    // document reports those format changes as changes too.
    bool highlightingPending = false;
    QTimer backgroundTimer;
};

#endif
