#ifndef SCALEBENCH_H
#define SCALEBENCH_H

#include <QString>

// The window benchmark's figures of results at scale that are not a search:
// a width change of a long result view, a log longer than a million lines
// loaded at start-up, and a result document filled on a worker thread and
// installed in the view (what the toolkit's document costs off the main
// thread). Main thread.
namespace ScaleBench {

// A result view of hits lines made three times wider or narrower: the
// longest stall of each change, and whether the top line and the cursor
// stayed where they were.
void widthChange(int hits);
// A log of hits lines as the standing log of folder, loaded by a new
// window: the time until it is shown whole, the longest stall, the lines
// shown and the memory taken.
void startUpLog(const QString &folder, int hits);
// hits lines filled into a document on a worker thread, then handed to the
// main thread and installed in a result view: the worker's time, the
// install's stall and the time from the start to the view's first paint.
void workerDocument(int hits);

} // namespace ScaleBench

#endif
