#ifndef MIGEMOQUERY_H
#define MIGEMOQUERY_H

#include <QString>

// Romaji turned into a regular expression of the Japanese words it may be
// typed for ("kensaku" -> an expression matching 検索, けんさく, ケンサク,
// ｹﾝｻｸ, ...), by the migemo library and its dictionary. The expression uses
// the search engine's syntax ("|", "(?:...)", "[...]") and never matches a
// line break. Every character of the query or the dictionary is in it as a
// literal ("c++" gives "...|c\+\+"), so typed text is found as typed. The
// dictionary is loaded at the first query and kept; one mutex (the query
// lock) serialises every use of the library. Any thread.
class MigemoQuery
{
public:
    // Whether romaji can be searched: the library is built in and its
    // dictionary is found.
    static bool available();
    // Why romaji cannot be searched (empty when it can).
    static QString unavailableReason();
    // The expression for romaji, or a null string when unavailable.
    static QString expression(const QString &romaji);
    // Text as an expression that matches it, escaped as the expression
    // above escapes it.
    static QString literal(const QString &text);
};

#endif
