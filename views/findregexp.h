#ifndef FINDREGEXP_H
#define FINDREGEXP_H

#include <QRegularExpression>
#include <QString>
#include <QVector>

#include <functional>

#include "views/findoptions.h"

#include <memory>

class WordBreak;

// Puts a backslash before each of ( ) [ ] { } ^ . $ * + ? |; a backslash
// already in the text is left as it is.
QString escapeRegExp(const QString &text);

// A keyword as the views look for it, with the search's expression engine
// and its rules: per line, Unicode classes and "\b", whole-word ends beside
// Japanese text judged by WordBreak. Copies share one WordBreak; main thread
// only, like the views.
class FindRegExp
{
public:
    FindRegExp() = default;
    // pattern as the search compiles it; wholeWord: pattern is of
    // WholeWord::wrap's form, whose ends beside Japanese are checked.
    explicit FindRegExp(const QString &pattern, Qt::CaseSensitivity cs = Qt::CaseSensitive,
                        bool wholeWord = false);

    bool isEmpty() const { return source.isEmpty(); }
    bool isValid() const { return rx.isValid(); }
    // The pattern as given, before whole-word ends were made checkable.
    const QString &pattern() const { return source; }
    Qt::CaseSensitivity caseSensitivity() const { return cs; }
    // The position of the first match at or after from, its length in
    // *length; -1 when none (or the pattern is invalid).
    int indexIn(const QString &text, int from, int *length) const;
    // Calls paint with the start and length of each match in text, from the
    // left, as a loop of indexIn() from the end of the last match (past an
    // empty one by a character) finds them. The text is folded and checked
    // once for the whole loop, not once per match: on a long line of many
    // matches that check made the loop quadratic.
    void forEachMatch(const QString &text, const std::function<void(int start, int length)> &paint) const;

    // A text folded once and checked once for many indexIn() calls in it.
    // knownValid: the caller has checked that the text is valid UTF-16, so
    // that only a folded text is checked again.
    class Prepared;
    Prepared prepare(const QString &text, bool knownValid = false) const;

    // A fold of the text the pattern is matched in (the search's folds, the
    // pattern already folded alike): it gives the folded text and, when the
    // length changed, each folded character's place in the original; a
    // match is then reported on the original characters. key tells folds
    // apart for ==.
    using Fold = std::function<QString(const QString &text, QVector<int> *map)>;
    void setFold(const Fold &fold, int key);
    bool isFolded() const { return foldKey != 0; }
    // The same pattern with "$" after it, folded alike: a match only at the
    // end of a line.
    FindRegExp atLineEnd() const;

    bool operator==(const FindRegExp &other) const
    {
        return source == other.source && cs == other.cs && wholeWord == other.wholeWord
               && foldKey == other.foldKey;
    }

private:
    // The text the pattern is matched in: folded, with the map back to the
    // original characters when the fold changed the length.
    struct Subject
    {
        QString text;
        QVector<int> map;
        QRegularExpression::MatchOptions options = QRegularExpression::NoMatchOption;
    };
    Subject subject(const QString &given) const;
    int matchIn(const Subject &subject, int from, int *length) const;

    QString source;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    bool wholeWord = false;
    QRegularExpression rx;
    std::shared_ptr<WordBreak> words; // whole words only
    Fold fold;
    int foldKey = 0;
};

// What FindRegExp::prepare() gives: indexIn() in the prepared text, with
// the same results, without folding and checking the text at each call.
// It reads the expression, and the text it was prepared from unless folded:
// both must outlive it unchanged.
class FindRegExp::Prepared
{
public:
    int indexIn(int from, int *length) const;

private:
    friend class FindRegExp;
    Prepared(const FindRegExp &expr, Subject subject, int size);

    const FindRegExp *expr;
    Subject s;
    int size; // of the text before its fold
};

// The pattern that marks a keyword in the views, matched the way a search
// with these options matches it: a regular expression as it stands (an
// alternation marks each of its branches), plain text escaped (backslashes
// too), a whole word between word ends. An empty text gives an empty pattern.
FindRegExp makeFindRegExp(const QString &text, const FindOptions &options);

#endif
