#ifndef RESULTAPPENDER_H
#define RESULTAPPENDER_H

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QVector>

class QPlainTextEdit;

// Appends many lines to a plain-text view at once: one string, one cursor
// insertion, so the document and its layout are updated once per call
// instead of once per line; a result view's highlighter colours only the
// lines shown (the rest when they are scrolled to). The lines are written by
// the program, not typed: they leave no undo step behind (the toolkit would
// keep two records per line, and undo would take results away). Main thread
// only, like the view.
//
// An object of the class is one run of appends, the end-of-search pass: for
// as long as it lives the highlighter stays deferred, and the scroll bars,
// the scroll to the end, the layout and colours of the lines shown and the
// repaint follow the document at most every showIntervalMs instead of after
// every portion, so a long run pays for the lines shown a few times a second
// and not once per portion. The view's signals are blocked while the run
// changes it, so nothing is previewed.
class ResultAppender
{
public:
    // Appends lines [from, to) as new paragraphs, as appendPlainText would
    // one by one (the first line of an empty view takes its only block), and
    // keeps the view scrolled to its end when it was there.
    static void append(QPlainTextEdit *view, const QVector<QString> &lines, int from, int to);

    // Where the view is kept while the lines come: at the end when it is
    // there at the start (a search's result), or where it is (a log, shown
    // from its top).
    enum class Follow {
        EndWhenThere,
        StayWhereShown,
    };

    explicit ResultAppender(QPlainTextEdit *view, Follow start = Follow::EndWhenThere);
    // Ends the run: the view shows its lines, scrolled as add() would leave
    // it, and its highlighter colours them at once again.
    ~ResultAppender();
    ResultAppender(const ResultAppender &) = delete;
    ResultAppender &operator=(const ResultAppender &) = delete;

    // Appends lines [from, to) as append() does; the view catches up with
    // them when showIntervalMs have passed since it last did, or at the end
    // of the run. The view follows the end while the user leaves it there:
    // a view at its end when the run starts (Follow::EndWhenThere), or
    // scrolled there by the user during the run, is scrolled to the new end.
    void add(const QVector<QString> &lines, int from, int to);

    static const int showIntervalMs = 100;

    // The size of the next portion of a run whose last portion of lines
    // took tookNs: about sliceMs of work, from firstPortion lines on, at
    // most doubling or halving from one portion to the next, up to
    // maxPortion. The event loop runs between two portions, so the window
    // answers within a few tens of ms even when the document's insertion
    // now and then copies one of its arrays (up to 32 MiB, some 30 ms).
    static int nextPortion(int portion, int lines, qint64 tookNs);
    static constexpr int firstPortion = 800;
    static constexpr int maxPortion = 51200;
    static const int sliceMs = 8;

private:
    // Brings the view up to the lines written: the scroll bars take the
    // document's size, a view that follows the end scrolls to it, and the
    // next turn of the event loop repaints it.
    void show();

    // A view torn down during the run (it runs the event loop) ends it.
    QPointer<QPlainTextEdit> view;
    QElapsedTimer sinceShown;
    bool undoWas = true;
    bool follow = false;
    // The scroll bar's value when this run last left the view (the
    // insertions leave it as it is): another value means the user scrolled.
    int leftAt = 0;
};

#endif
