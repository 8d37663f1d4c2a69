#include "highlightrule.h"

#include "wordtable.h"

void HighlightRule::forEachMatch(const QString &text, const WordTable &words,
                                 const std::function<void(int start, int length)> &paint) const
{
    if (searchWord) {
        find.forEachMatch(text, paint);
        return;
    }
    if (pattern.isEmpty())
        return;
    if (word >= 0) {
        for (const int start : words.startsOf(word))
            paint(start, wordLength);
        return;
    }
    const int length = text.length();
    int i = pattern.indexIn(text, 0);
    while (i >= 0) {
        const int n = pattern.matchedLength();
        paint(i, n);
        if (i + n >= length)
            break;
        i = pattern.indexIn(text, i + qMax(n, 1));
    }
}
