#ifndef FINDOPTIONS_H
#define FINDOPTIONS_H

// How a keyword is matched: the three toggles of a search, or the find
// dialog's own options.
struct FindOptions
{
    bool ignoreCase = false;
    bool wholeWord = false;
    bool regularExpression = false;
};

#endif
