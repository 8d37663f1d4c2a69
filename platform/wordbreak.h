#ifndef WORDBREAK_H
#define WORDBREAK_H

#include <QRegularExpression>
#include <QString>

#include <memory>

// Whole-word ends in text that mixes Japanese and other scripts. Japanese is
// written without spaces and its letters are all word characters, so "\b"
// finds no end inside it; where either neighbour of an end is Japanese (Han,
// kana, the CJK symbols and the full-width forms) the end must be a word
// boundary of the dictionary-based word breaker of the Japanese locale,
// which segments これ|は|テスト|です and keeps テストケース whole. Between
// two other characters the "\b" rule stays. The breaker runs only on a line
// that holds a candidate, once per line. One per thread: the breaker keeps
// the line it segments.
class WordBreak
{
public:
    WordBreak();
    ~WordBreak();
    WordBreak(const WordBreak &) = delete;
    WordBreak &operator=(const WordBreak &) = delete;

    // Loads ICU's breaker and dictionary on the calling thread, so that the
    // threads started after it find its shared data made (ICU's own locks
    // are out of ThreadSanitizer's sight, like Qt's). Any thread.
    static void prepare();
    // A character a whole word's end looks at with the dictionary.
    static bool isJapanese(uint codePoint);
    // A regular-expression character class of those characters.
    static QString japaneseClass();
    // A word character as "\b" sees it (letters, digits, marks, "_").
    static bool isWordCharacter(QChar c);
    // Whether a character on either side of pos in line is Japanese.
    static bool japaneseAround(const QString &line, int pos);

    // Whether a whole word may begin or end at pos of line: a dictionary
    // boundary beside a Japanese character; elsewhere true when the pattern
    // holds "\b" itself (asciiRule false), else the "\b" rule.
    bool edgeHolds(const QString &line, int pos, bool asciiRule);
    // The first match of rx in line from from whose two ends hold as whole
    // word ends (rx being of WholeWord::candidates' form, its start held to
    // "\b" here unless beside Japanese), trying the next
    // start when an end fails. A match ending at openEnd does not count
    // (the text goes on past it unseen). Returns a match without a hit when
    // none.
    QRegularExpressionMatch firstWholeWord(const QRegularExpression &rx, const QString &line, int from,
                                           QRegularExpression::MatchOptions options, int openEnd = -1);

    // What firstWholeWord gives for a regular expression that is the text
    // literal (in WholeWord::candidates' form) whose matches QString's
    // search under cs finds exactly: the position of the first occurrence
    // of literal whose ends hold, or -1; without running an expression
    // where both neighbours of an end are ASCII.
    int firstWholeLiteral(const QString &line, const QString &literal, Qt::CaseSensitivity cs,
                          QRegularExpression::MatchOptions options, int openEnd = -1);

private:
    bool isBoundary(const QString &line, int pos);
    // "\b" at pos as the expressions read it.
    bool regexpEdge(const QString &line, int pos, QRegularExpression::MatchOptions options);

    struct Breaker;                    // ICU's word break iterator (its headers stay in the source)
    std::unique_ptr<Breaker> iterator; // made at the first Japanese end; null when ICU has none
    bool triedBreaker = false;
    QString text;                // the line the breaker segments (it reads these characters)
    QRegularExpression wordEdge; // "\b" as the search's expressions read it
    QRegularExpression wordEnd;  // the end WholeWord::candidates adds after the pattern
};

#endif
