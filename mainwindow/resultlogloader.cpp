#include "resultlogloader.h"

#include <QElapsedTimer>
#include <QTextDocument>
#include <QVector>

#include "engine/searchlogreader.h"
#include "mainwindow/resultappender.h"
#include "views/grepeditor.h"

ResultLogLoader::ResultLogLoader(std::unique_ptr<SearchLogReader> reader, GrepEditor *view, int part)
    : reader(std::move(reader))
    , view(view)
    , part(part)
{
    portionTimer.setInterval(0);
    connect(&portionTimer, &QTimer::timeout, this, &ResultLogLoader::showPortion);
}

ResultLogLoader::~ResultLogLoader() = default;

void ResultLogLoader::start()
{
    if (!view || ended || appender)
        return;
    appender = std::make_unique<ResultAppender>(view, ResultAppender::Follow::StayWhereShown);
    portion = ResultAppender::firstPortion;
    partEnd = shown + part;
    showPortion();
    if (appender)
        portionTimer.start();
}

void ResultLogLoader::showPortion()
{
    if (!view) {
        endPart();
        return;
    }
    QVector<QString> lines;
    reader->nextLines(int(qMin<qint64>(portion, partEnd - shown)), &lines);
    QElapsedTimer took;
    took.start();
    appender->add(lines, 0, lines.size());
    portion = ResultAppender::nextPortion(portion, lines.size(), took.nsecsElapsed());
    shown += lines.size();
    // The log's text is no edit of the user's.
    view->document()->setModified(false);
    ended = reader->atEnd();
    if (ended || shown >= partEnd)
        endPart();
}

void ResultLogLoader::endPart()
{
    portionTimer.stop();
    appender.reset();
    if (view)
        view->document()->setModified(false);
    if (ended || !view) {
        ended = true;
        reader.reset();
        emit finished();
    } else {
        emit paused();
    }
}
