#ifndef FINDREGEXP_H
#define FINDREGEXP_H

#include <QRegExp>
#include <QString>

#include "views/findoptions.h"

// Puts a backslash before each of ( ) [ ] { } ^ . $ * + ? |; a backslash
// already in the text is left as it is.
QString escapeRegExp(const QString &text);

// The pattern that marks a keyword in the views, matched the way a search
// with these options matches it: a regular expression as it stands (an
// alternation marks each of its branches), plain text escaped, a whole word
// between word boundaries. An empty text gives an empty pattern.
QRegExp makeFindRegExp(const QString &text, const FindOptions &options);

#endif
