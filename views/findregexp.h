#ifndef FINDREGEXP_H
#define FINDREGEXP_H

#include <QRegExp>
#include <QString>

// Puts a backslash before each of ( ) [ ] { } ^ . $ * + ? |; a backslash
// already in the text is left as it is.
QString escapeRegExp(const QString &text);

// The pattern that marks a keyword in the views, built with the settings
// store's case, whole-word and regular-expression toggles as they stand at
// the call. An empty text gives an empty pattern. Main thread only.
QRegExp makeFindRegExp(const QString &text);

#endif
