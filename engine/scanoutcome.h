#ifndef SCANOUTCOME_H
#define SCANOUTCOME_H

#include <QString>

struct FileMatches;

// What scanning or counting one file gave, as it waits in the outbox for
// the walker to signal it. Plain value; the file's matches it points to are
// owned by whoever holds the outcome until it is signalled.
struct ScanOutcome
{
    enum Kind {
        Nothing,   // searched, no hit, not listed
        Found,     // file: its hits, or none for a file listed by name only
        Error,     // text: the message that tells why the file was not read
        Skipped,   // text: the skipped entry of a file passed over on purpose (a binary file)
        LineCount, // text: the path; lines: its line count
    };
    Kind kind = Nothing;
    QString text;
    FileMatches *file = nullptr;
    int lines = 0;
};

#endif
