#ifndef RESULTFINDER_H
#define RESULTFINDER_H

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringMatcher>
#include <QTimer>
#include <QVector>

#include "views/findregexp.h"

class QPlainTextEdit;
class QTextDocument;
class QWidget;
class StatusNotice;

// Finds a text in the result view, forwards or backwards from its cursor,
// with the find options of the settings store (find/case, find/word,
// find/regexp) and the folds of the form's toggles, and selects the match. Each line of the view is matched
// on its own. The view's text is copied once and searched in that copy until the view changes: reading a view
// line by line costs several times more than matching it. The copy is made in slices too, a run of text at a
// time, so a first find in a long result never holds the window for the
// whole of it. A long result is searched in slices, handing control
// back to the event loop between them so that the window keeps answering; a
// short one is done within the call. No match beeps and says so in the
// status bar. Main thread only.
class ResultFinder : public QObject
{
    Q_OBJECT

public:
    explicit ResultFinder(StatusNotice *status, QObject *parent = nullptr);

    // The view to search; a find under way in the previous view stops.
    void setView(QPlainTextEdit *view);

    // Asks for a find text with the find dialog; an accepted text that is not
    // empty becomes the find text and is looked for forwards.
    void askAndFind(QWidget *dialogParent);
    // Looks for the find text after the cursor (backward: before it). A find
    // under way stops first.
    void find(bool backward);

    void setFindText(const QString &findText) { text = findText; }

    // The expression a find text is looked for with. A regular expression is
    // used as written; otherwise every character stands for itself. In both,
    // a "\n" (backslash, n) means the end of a line: everywhere in an
    // expression, at the end of a plain text. foldFlags: the SearchFlag
    // folds (kana, width) it matches through; the variant pairs fold by
    // their setting, as in a search.
    static FindRegExp findPattern(const QString &findText, bool ignoreCase, bool wholeWord,
                                  bool regularExpression, int foldFlags = 0);

signals:
    // A find ended: found means the match is now the view's selection.
    void finished(bool found);

private:
    // Begins making the copy fresh and watches the view's document for edits.
    void takeCopy();
    // Copies runs of the document until the copy is complete (true) or the
    // slice's time is up (false).
    bool extendCopy(const QElapsedTimer &clock);
    // The find's start in the complete copy.
    void beginSearch();
    void runSlice();
    // The match in the line [start, end) of the copy that starts at or after
    // (backward: at or before) position at; -1 when none.
    int matchInLine(int start, int end, int at);
    void finish(int matchStart);
    void stop();
    void onContentsChange(int at, int charsRemoved, int charsAdded);

    StatusNotice *status;
    QPointer<QPlainTextEdit> view;
    QString text;

    // The view's text, one character per document position, blocks
    // separated by U+2029 and no-break spaces read as spaces (as Qt's own
    // document search reads them); fresh until the document changes, and
    // let go of then unless a find is still reading it.
    QString copy;
    bool copyFresh = false;
    // Where the complete copy holds a surrogate that is not in a pair, in
    // order: a line without one is matched without the expression engine's
    // check of it at each match. copyChecked: found for the copy as it is.
    QVector<int> loneSurrogates;
    bool copyChecked = false;
    QPointer<QTextDocument> copied;
    QMetaObject::Connection copyWatch;
    // While the copy is being made (copying, with running): the document's
    // length when it began; the copy is complete at that size. copyFresh is
    // set when the copy begins and cleared by an edit meanwhile.
    int copyTarget = 0;
    bool copying = false;
    // The cursor the find started from, kept while the copy is made.
    int from = 0;
    bool fromSelection = false;

    // The find under way: the line to search next and the limit in it.
    bool running = false;
    bool backward = false;
    FindRegExp expr;
    int matchLength = 0; // of the match matchInLine found last
    // Plain text only: a line without this string holds no match.
    QStringMatcher literal;
    bool useLiteral = false;
    int lineStart = 0;
    int limit = 0;
    // Forwards, a match that is empty and sits exactly at the cursor is the
    // one the previous find stopped at; -1 when there is none to skip.
    int skipEmptyAt = -1;
    QTimer nextSlice;
};

#endif
