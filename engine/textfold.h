#ifndef TEXTFOLD_H
#define TEXTFOLD_H

#include <QString>

// Characters that one JIS code reaches under two Unicode mappings (the JIS
// table's and the Windows code page's): U+301C/U+FF5E, U+2212/U+FF0D,
// U+2016/U+2225, U+2014/U+2015, U+00A2/U+FFE0, U+00A3/U+FFE1,
// U+00AC/U+FFE2. A user types one form, a file decodes to the other, and
// both mean the same character, so a search treats each pair as one. Each
// pair folds to one UTF-16 unit, so a folded text keeps every position of
// the original: a hit found in the folded line is the original's.
// Pure functions, any thread.
class TextFold
{
public:
    // The other form of a paired character, or a null QChar.
    static QChar variantPartner(QChar c);
    // Whether text holds a character of a pair.
    static bool holdsVariant(const QString &text);
    // text with each paired character in the pair's first form.
    static QString foldVariants(const QString &text);
    // The longest run of text without a paired character: what a search of
    // the raw bytes may look for when either form can stand in the file.
    static QString longestRunWithoutVariants(const QString &text);
};

#endif
