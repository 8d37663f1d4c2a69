#ifndef TESTS_LINEREFERENCE_H
#define TESTS_LINEREFERENCE_H

#include <QRegularExpression>
#include <QString>

#include "platform/wholeword.h"
#include "platform/wordbreak.h"

// Keyword rules on one whole line, written plainly for the tests to compare
// the engine's pipeline (windows, raw bytes, threads) with: a regular
// expression with Unicode classes, the case rule and whole-word ends (the
// dictionary beside Japanese, "\b" elsewhere); a plain whole word at the
// first plain occurrence when one occurrence is a word.
class LineReference
{
public:
    LineReference(const QString &keyword, bool regexp, bool wholeWord, Qt::CaseSensitivity cs)
        : keyword(keyword)
        , regexp(regexp)
        , wholeWord(wholeWord)
        , cs(cs)
        , rx(regexp && wholeWord ? WholeWord::candidates(keyword) : keyword,
             QRegularExpression::UseUnicodePropertiesOption
                 | (cs == Qt::CaseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                              : QRegularExpression::NoPatternOption))
    {
    }

    // Where the keyword is found in line, or -1.
    int indexIn(const QString &line)
    {
        if (regexp) {
            const QRegularExpressionMatch m
                = wholeWord ? words.firstWholeWord(rx, line, 0, QRegularExpression::NoMatchOption)
                            : rx.match(line);
            return m.hasMatch() ? m.capturedStart() : -1;
        }
        const int first = line.indexOf(keyword, 0, cs);
        if (!wholeWord || first < 0)
            return first;
        for (int i = 1; i < keyword.size(); ++i)
            if (!WordBreak::japaneseAround(keyword, i)
                && WordBreak::isWordCharacter(keyword.at(i - 1)) != WordBreak::isWordCharacter(keyword.at(i)))
                return -1;
        for (int pos = first; pos >= 0; pos = line.indexOf(keyword, pos + 1, cs))
            if (words.edgeHolds(line, pos, true) && words.edgeHolds(line, pos + keyword.size(), true))
                return first;
        return -1;
    }

private:
    QString keyword;
    bool regexp, wholeWord;
    Qt::CaseSensitivity cs;
    QRegularExpression rx;
    WordBreak words;
};

#endif
