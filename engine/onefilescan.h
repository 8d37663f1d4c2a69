#ifndef ONEFILESCAN_H
#define ONEFILESCAN_H

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

#include "engine/linematcher.h"
#include "engine/scanoutcome.h"
#include "engine/textdecoder.h"

class ByteFinder;
class FileOpen;
class QTextCodec;
class SearchPlan;

// Searching or counting one file, start to end, on the calling thread: the
// open, the probe of its start (size limit, binary test, encoding), the
// reads in windows of whole lines, the decoding and the matcher. Each loader
// has one, with a matcher of its own; tests run it directly.
class OneFileScan
{
public:
    // searched: called once a file has passed the probe in a search (not in
    // the line-count mode), before it is matched; report is passed on.
    // aborted, when given, cuts a file in windows short between windows.
    using Searched = std::function<void(const QString &path, bool report)>;
    OneFileScan(const SearchPlan &plan, Searched searched = {}, const std::atomic<bool> *aborted = nullptr);

    // Opens a queued file; false with *failed set to the error when it
    // cannot be read.
    bool open(const QString &path, FileOpen &source, ScanOutcome *failed) const;
    // The search's or the count's outcome for the file at path, open in
    // source.
    ScanOutcome scanOpened(const QString &path, FileOpen &source, bool report = false);
    // open and scanOpened.
    ScanOutcome scan(const QString &path, bool report = false);

private:
    struct Probe;
    bool probe(const QString &path, FileOpen &source, Probe &p, ScanOutcome *failed) const;
    ScanOutcome count(const QString &path, Probe &p) const;
    ScanOutcome search(const QString &path, FileOpen &source, Probe &p, bool report);
    bool match(Probe &p);
    bool mayHold(TextDecoder::Form form, const char *data, qsizetype size) const;
    void matchBlock(QTextCodec *codec, const char *data, qsizetype size, bool atStart, bool last,
                    qint64 offset);
    ScanOutcome error(const QString &message) const;
    QString overSize(const QString &path) const;
    bool isAborted() const { return aborted && aborted->load(std::memory_order_acquire); }

    const SearchPlan &plan;
    LineMatcher matcher;
    Searched searched;
    const std::atomic<bool> *aborted;
};

#endif
