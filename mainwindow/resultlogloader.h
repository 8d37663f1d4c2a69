#ifndef RESULTLOGLOADER_H
#define RESULTLOGLOADER_H

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

class GrepEditor;
class ResultAppender;
class SearchLogReader;

// Shows a search log's result text in the result view a portion per turn
// of the event loop, each portion a few ms of work (ResultAppender's run),
// so the window stays responsive while a long log loads. The view stays
// where the user has it (at the top to begin with) and its signals are
// blocked while lines go in, so nothing is previewed. A log longer than partLines lines is shown
// a part at a time: the load pauses after each part and goes on when asked
// (start again), so a huge log neither holds the window for long nor
// takes the memory of all its lines unless the user wants them. Main
// thread only.
class ResultLogLoader : public QObject
{
    Q_OBJECT
public:
    // Lines shown per part of a long log: a search of a million hits logs
    // a million hit lines and its file lines, which fit in one part.
    static const int partLines = 1200000;

    // reader: opened, its header read; view: emptied, its highlighter set;
    // part: the lines of a part.
    ResultLogLoader(std::unique_ptr<SearchLogReader> reader, GrepEditor *view, int part = partLines);
    // Ends the run: the lines shown so far stay, coloured where shown.
    ~ResultLogLoader() override;

    // Shows the next part of the log (the first at the start, the next
    // after paused()): its first portion now, the rest from the event loop.
    void start();

    // Portions of the current part are still to come.
    bool isLoading() const { return appender != nullptr; }
    // A part is shown whole and the log holds more.
    bool isPaused() const { return !appender && !ended; }
    qint64 linesShown() const { return shown; }

signals:
    // A part is shown whole, the log goes on past it.
    void paused();
    // The last line of the log is shown.
    void finished();

private:
    // Shows the next portion; the timer calls it until the part or the log
    // ends.
    void showPortion();
    void endPart();

    std::unique_ptr<SearchLogReader> reader;
    QPointer<GrepEditor> view;
    std::unique_ptr<ResultAppender> appender; // the run of the part shown; null between parts
    QTimer portionTimer;
    const int part;
    int portion = 0;
    qint64 shown = 0;
    qint64 partEnd = 0;
    bool ended = false;
};

#endif
