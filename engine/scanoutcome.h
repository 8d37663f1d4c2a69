#ifndef SCANOUTCOME_H
#define SCANOUTCOME_H

#include <QString>
#include <QStringList>

// What scanning or counting one file gave, as it waits in the outbox for
// the walker to signal it. Plain value; the hit list it points to is owned
// by whoever holds the outcome until it is signalled.
struct ScanOutcome
{
    enum Kind {
        Nothing,   // searched, no hit, not listed
        Hits,      // text: the file line; list: its hit lines
        NameOnly,  // text: the file line of a file listed without hits
        Error,     // text: the message that tells why the file was not read
        LineCount, // text: the path; lines: its line count
    };
    Kind kind = Nothing;
    QString text;
    QStringList *list = nullptr;
    int lines = 0;
};

#endif
