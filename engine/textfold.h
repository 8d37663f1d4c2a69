#ifndef TEXTFOLD_H
#define TEXTFOLD_H

#include <QString>
#include <QVector>

// The folds a search may match through, each turning characters a user
// means as one into one form, applied alike to the keywords and the lines:
// - Variants: characters that one JIS code reaches under two Unicode
//   mappings (the JIS table's and the Windows code page's): U+301C/U+FF5E,
//   U+2212/U+FF0D, U+2016/U+2225, U+2014/U+2015, U+00A2/U+FFE0,
//   U+00A3/U+FFE1, U+00AC/U+FFE2. A user types one form, a file decodes to
//   the other. Each pair folds to one UTF-16 unit, so a folded text keeps
//   every position of the original.
// - Width: full-width ASCII to ASCII (and the ideographic space to a space),
//   half-width katakana to full-width, a half-width voiced or semi-voiced
//   mark combined with the kana before it (ｶﾞ = ガ): the folded text can be
//   shorter, and a map gives each folded character's place in the original.
// - Kana: katakana to hiragana, ヴ/ヵ/ヶ and the iteration marks included.
// Pure functions, any thread.
class TextFold
{
public:
    enum Fold : int {
        None = 0,
        Variants = 0x1,
        Width = 0x2,
        Kana = 0x4,
    };

    // The other form of a paired variant character, or a null QChar.
    static QChar variantPartner(QChar c);
    // Whether text holds a character of a variant pair.
    static bool holdsVariant(const QString &text);
    // text with each paired character in the pair's first form.
    static QString foldVariants(const QString &text);
    // text under folds. When the fold changes the length and map is given,
    // map receives, for each folded character and one past the end, the
    // position in text it begins at; otherwise map is left empty (every
    // position is its own).
    static QString fold(const QString &text, int folds, QVector<int> *map = nullptr);
    // A regular expression under folds: only its literal characters are
    // folded, escapes and the "\p{...}" kind of names stay as written, and a
    // character folded into an ASCII operator is escaped.
    static QString foldPattern(const QString &pattern, int folds);
    // Whether folds leave c as it is and no other character folds into c.
    static bool untouched(QChar c, int folds);
    // The longest run of text of characters untouched by folds: what a
    // search of the raw bytes may look for when every form can stand in the
    // file.
    static QString longestUntouchedRun(const QString &text, int folds);
};

#endif
