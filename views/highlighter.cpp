/*
 * Colours a document block by block: pattern rules first, then strings, then multi-line comments
 * on top. setLanguage and the find-word setters change the rules, and highlightBlock applies them.
 * Open comments travel from block to block as a stack in the blocks' user data, and the block
 * state repeats the depth so that Qt knows when to go on to the next block. The search patterns
 * are shared members that remember their latest match, so a match length must be read before the
 * same pattern searches again.
 */
#include "highlighter.h"

#include <QDebug>
#include <QFont>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextDocument>

#include "languageconfig.h"
#include "languagedefinition.h"
#include "settings/configstore.h"

namespace {

const QChar doubleQuote = QLatin1Char('"');
const QChar apostrophe = QLatin1Char('\'');

QRegExp rulePattern(const QString &pattern)
{
    return QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp);
}

QTextCharFormat colourFormat(const QColor &foreground, const QColor &background)
{
    QTextCharFormat format;
    format.setForeground(foreground);
    format.setBackground(background);
    return format;
}

// The comment stack as it stands at the end of a block. The next block
// starts from it, so re-highlighting any block after an edit gives what a
// pass from the first block gives.
class CommentStackData : public QTextBlockUserData
{
public:
    explicit CommentStackData(const QVector<int> &stack)
        : stack(stack)
    {
    }
    QVector<int> stack;
};

// Lengths of zero would let the comment loop stand still on a delimiter
// pattern that matches an empty string; a delimiter always covers at least
// one character.
int delimiterLength(const QRegExp &rx)
{
    return qMax(1, rx.matchedLength());
}

} // namespace

Highlighter::Highlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
    , quoteRx(rulePattern(QStringLiteral("\"[^\"]*")))
    , apostropheRx(rulePattern(QStringLiteral("'[^']*")))
{
    // The colours are read from the store here, at construction; setLanguage and the find-word
    // setters reuse these formats.
    const ConfigStore &store = ConfigStore::instance();
    const QColor back = store.backcolor;
    multiLineCommentFormat = colourFormat(store.commentcolor, back);
    singleLineCommentFormat = colourFormat(store.commentcolor, back);
    literalFormat = colourFormat(store.reteralcolor, back);
    keywordFormat = colourFormat(store.keywordcolor, back);
    reserveFormat = colourFormat(store.reservecolor, back);
    valueFormat = colourFormat(store.valuecolor, back);
    fileNameFormat = colourFormat(store.fnamecolor, back);
    fileNameFormat.setFontWeight(QFont::Bold);
    find1Format = colourFormat(store.findcolor1, back);
    find2Format = colourFormat(store.findcolor2, back);
}

void Highlighter::setLanguage(const QString &suffix, const QString &name)
{
    // This drops the find-word rules too, so they have to be set again after a change of language.
    rules.clear();
    enabled = true;

    const QString valuePattern = QStringLiteral("\\btrue\\b|\\bfalse\\b|\\b[0-9]+\\b|\\b0x[0-9A-Fa-f]+\\b");
    if (grepMode) {
        setRule(QStringLiteral("Grep"), rulePattern(QStringLiteral("^::[^\n]*")), fileNameFormat);
        setRule(QStringLiteral("Value"), rulePattern(valuePattern), valueFormat);
    }
    // With neither suffix nor name, the comment delimiters stay as they were and no rehighlight is
    // started here.
    if (suffix.isEmpty() && name.isEmpty())
        return;

    const LanguageDefinition *d = LanguageConfig::instance().definitionFor(suffix, name);
    if (!d) {
        qDebug() << suffix << name << "LanguageOption Readfile error";
        // A file without a definition shows no comments of the language
        // shown before it.
        singleLineRx = QRegExp();
        commentHasApostrophe = false;
        multiStartRx = QRegExp();
        multiEndRx = QRegExp();
        multiLine = false;
        return;
    }

    // Both reserve loops share one counter to keep the rule names apart: two word entries take
    // Reserve_0 and Reserve_1, and the first plain entry becomes Reserve_2. Restarting in between
    // would overwrite rules.
    int i = 0;
    for (const QString &e : d->wordReserve) {
        if (!e.isEmpty())
            setRule(QStringLiteral("Reserve_%1").arg(i++), rulePattern("\\b" + e + "\\b"), reserveFormat);
    }
    for (const QString &e : d->reserve) {
        if (!e.isEmpty())
            setRule(QStringLiteral("Reserve_%1").arg(i++), rulePattern(e), reserveFormat);
    }
    i = 0;
    // Word entries are fenced with \b, so int is not found inside print; the plain entries after
    // them are used as patterns as they stand.
    for (const QString &e : d->wordKeywords) {
        if (!e.isEmpty())
            setRule(QStringLiteral("KeyWord_%1").arg(i++), rulePattern("\\b" + e + "\\b"), keywordFormat);
    }
    for (const QString &e : d->keywords) {
        if (!e.isEmpty())
            setRule(QStringLiteral("KeyWord_%1").arg(i++), rulePattern(e), keywordFormat);
    }
    setRule(QStringLiteral("Value"), rulePattern(valuePattern), valueFormat);

    // Whether apostrophes quote literals depends on this language alone, not
    // on the one shown before it.
    if (d->singleLine.isEmpty()) {
        singleLineRx = QRegExp();
        commentHasApostrophe = false;
    } else {
        singleLineRx = rulePattern(d->singleLine);
        commentHasApostrophe = d->singleLine.contains(apostrophe);
    }
    if (!grepMode)
        setRule(QStringLiteral("Comment"), singleLineRx, singleLineCommentFormat);

    // Both delimiters are needed; with only one given, multi-line handling is off.
    if (d->multiLineStart.isEmpty() || d->multiLineEnd.isEmpty()) {
        multiStartRx = QRegExp();
        multiEndRx = QRegExp();
        multiLine = false;
    } else {
        multiStartRx = rulePattern(d->multiLineStart);
        multiEndRx = rulePattern(d->multiLineEnd);
        multiLine = true;
    }

    commentStack.clear();
    rehighlight();
}

void Highlighter::setFindWords(const QRegExp &pattern1, const QRegExp &pattern2)
{
    // setRule adds nothing for an empty pattern, so two empty patterns clear the marks.
    rules.remove(QStringLiteral("zFind_1"));
    rules.remove(QStringLiteral("zFind_2"));
    setRule(QStringLiteral("zFind_1"), pattern1, find1Format);
    setRule(QStringLiteral("zFind_2"), pattern2, find2Format);
    commentStack.clear();
    rehighlight();
}

void Highlighter::setFindWord(const QRegExp &pattern1)
{
    // Both rules go, so a second word set earlier loses its marks as well.
    rules.remove(QStringLiteral("zFind_1"));
    rules.remove(QStringLiteral("zFind_2"));
    setRule(QStringLiteral("zFind_1"), pattern1, find1Format);
    commentStack.clear();
    rehighlight();
}

void Highlighter::setRule(const QString &name, const QRegExp &pattern, const QTextCharFormat &format)
{
    if (pattern.isEmpty()) {
        rules.remove(name);
        return;
    }
    rules.insert(name, HighlightRule{pattern, format});
}

void Highlighter::highlightBlock(const QString &text)
{
    if (!enabled)
        return;

    // Start from the stack the previous block ended with (empty at the top
    // of the document), whichever block the toolkit highlights first.
    const QTextBlock previous = currentBlock().previous();
    // The cast relies on CommentStackData being the only kind of user data put on this document's
    // blocks.
    const auto *carried = previous.isValid() ? static_cast<CommentStackData *>(previous.userData()) : nullptr;
    commentStack = carried ? carried->stack : QVector<int>();

    if (text.isEmpty()) {
        // An empty line inside an open comment hands on depth and stack unchanged, so the comment
        // continues below it.
        setCurrentBlockState(multiLine && previousBlockState() >= 1 ? previousBlockState() : -1);
        setCurrentBlockUserData(new CommentStackData(commentStack));
        return;
    }

    setCurrentBlockState(-1);
    if (!multiLine) {
        // Outside grep mode the Comment rule already colours line comments here, so the extra step
        // is off.
        applyRules(text, false);
        setCurrentBlockUserData(new CommentStackData(commentStack));
        return;
    }

    // setFormat overwrites, so the rules run before the comment loop; the other way round,
    // keywords and strings would show through comments.
    applyRules(text, true);
    // The stack holds the number, counted from 1, of the block each comment opened in; the loop
    // below goes by its depth alone.
    const int b = currentBlock().blockNumber() + 1;
    // A block that begins inside a comment is comment from its first
    // character, also when it holds an opening delimiter before the close.
    bool continuing = !commentStack.isEmpty();

    int s = findCommentStart(text, 0);
    int from = 0;
    if (commentStack.isEmpty() && s >= 0)
        from = s + delimiterLength(multiStartRx);

    int e = findCommentEnd(text, from);
    // An opening with no close after it adds a level even inside a carried comment: depth 1
    // becomes 2, and two closes are then needed.
    if (s >= 0 && e < 0)
        commentStack.push_back(b);
    else if (e >= 0 && s > e)
        s = -1;

    for (;;) {
        if (commentStack.isEmpty() && s < 0)
            break;
        const int r = s >= 0 && !continuing ? s : 0;
        continuing = false;
        e = findCommentEnd(text, from);
        int next = r;
        int start = 0;
        int length = 0;
        if (e < 0 && commentStack.isEmpty()) {
            next = r;
        } else {
            if (e < 0) {
                start = r;
                length = text.length() - r;
                next = r + delimiterLength(multiStartRx);
            } else {
                const int endLength = delimiterLength(multiEndRx);
                if (!commentStack.isEmpty())
                    commentStack.pop_back();
                // An empty stack means the outermost comment has ended, and the colour stops
                // behind the close. Otherwise an outer comment is still open and the line stays
                // comment to its end.
                if (commentStack.isEmpty()) {
                    length = e - r + endLength;
                    start = r > e ? from : r;
                } else {
                    start = r;
                    length = text.length() - r;
                }
                next = e + endLength;
                from = next;
            }
            if (length > 0)
                setFormat(start, length, multiLineCommentFormat);
        }

        // Outside a comment again, another opening on the same line is looked for; pushing it here
        // lets the next round treat it as open.
        if (commentStack.isEmpty()) {
            s = findCommentStart(text, next);
            if (s < 0)
                break;
            commentStack.push_back(b);
            from = s + delimiterLength(multiStartRx);
            continue;
        }
        // No close is left while a comment is open, so the stack carries over to the next block.
        if (e < 0)
            break;
    }

    // The state is 1 inside one open comment; deeper nesting counts up, so a
    // change of depth makes the toolkit carry on with the next block. It
    // follows the stack as the block leaves it: a line that closes its last
    // open comment ends outside, even after passing through a nested close.
    if (!commentStack.isEmpty())
        setCurrentBlockState(commentStack.size());
    // The block takes ownership of the new object.
    setCurrentBlockUserData(new CommentStackData(commentStack));
}

void Highlighter::applyRules(const QString &text, bool singleLineStep)
{
    const int length = text.length();
    // Where matches overlap, the rule visited later shows.
    for (const HighlightRule &rule : qAsConst(rules)) {
        if (rule.pattern.isEmpty())
            continue;
        int i = rule.pattern.indexIn(text, 0);
        while (i >= 0) {
            const int n = rule.pattern.matchedLength();
            setFormat(i, n, rule.format);
            if (i + n >= length)
                break;
            // An empty match moves on by one character.
            i = rule.pattern.indexIn(text, i + qMax(n, 1));
        }
    }

    if (singleLineStep) {
        // The line comment is coloured before the strings, because markStrings recognises comments
        // by their format and leaves quotes inside them alone.
        const int c = findSingleLineComment(text, 0);
        if (c >= 0)
            setFormat(c, length - c, singleLineCommentFormat);
    }

    markStrings(text, quoteRx, doubleQuote);
    if (!commentHasApostrophe)
        markStrings(text, apostropheRx, apostrophe);
}

bool Highlighter::isCommentAt(int position) const
{
    const QTextCharFormat given = format(position);
    return given == singleLineCommentFormat || given == multiLineCommentFormat;
}

void Highlighter::markStrings(const QString &text, QRegExp &pattern, QChar quote)
{
    int i = pattern.indexIn(text, 0);
    while (i >= 0) {
        int start;
        if (isCommentAt(i)) {
            // The match holds the quote and the text up to the next quote, so the extra 1 steps
            // past that second quote: for "ab" at index 0 the match is 3 long and the search
            // resumes at 4.
            start = i + 1 + pattern.matchedLength();
        } else {
            const int c = findClosingQuote(text, i + 1, quote);
            // An unclosed quote ends the marking, and the rest of the line keeps its colours.
            if (c < 0)
                return;
            const int n = c - i + 1;
            setFormat(i, n, literalFormat);
            if (i + n >= text.length())
                return;
            start = i + 1 + n;
        }
        i = pattern.indexIn(text, start);
    }
}

int Highlighter::findClosingQuote(const QString &text, int from, QChar quote)
{
    // A quote after a backslash does not close: in "a\"b" the one at index 3 is passed over and 5
    // is returned. from is 0 when a caller's own search found no quote; the caller then discards
    // the result.
    for (int p = qMax(from, 0); p < text.length(); ++p) {
        if (p == 0) {
            if (text.at(0) == quote)
                return 0;
        } else if (p >= 2 && text.at(p) == quote && text.at(p - 1) != QLatin1Char('\\')) {
            return p;
        }
    }
    return -1;
}

// Takes the first marker and walks the strings from the left to see whether one encloses it. In s
// = "a//b"; the marker is at 6 and the string runs from 4 to 9, so the result is -1. An unclosed
// string hides nothing.
int Highlighter::findSingleLineComment(const QString &text, int from)
{
    if (singleLineRx.isEmpty())
        return -1;
    const int c = singleLineRx.indexIn(text, from);
    if (c < 0)
        return c;

    int p = from;
    while (p < text.length()) {
        int q = quoteRx.indexIn(text, p);
        int k = findClosingQuote(text, q + 1, doubleQuote);
        // Apostrophes are tried only when no double quote is left from p on, and not at all when
        // the comment pattern itself contains one.
        if (q < 0) {
            if (commentHasApostrophe)
                return c;
            q = apostropheRx.indexIn(text, p);
            k = findClosingQuote(text, q + 1, apostrophe);
            if (q < 0)
                return c;
        }
        if (k < 0)
            return c;
        if (q < c && c < k)
            return -1;
        p = k + 1;
    }
    return c;
}

int Highlighter::findCommentStart(const QString &text, int from)
{
    return findDelimiter(text, from, multiStartRx);
}

int Highlighter::findCommentEnd(const QString &text, int from)
{
    return findDelimiter(text, from, multiEndRx);
}

int Highlighter::findDelimiter(const QString &text, int from, QRegExp &delimiter)
{
    const int c = findSingleLineComment(text, from);
    const int m = delimiter.indexIn(text, from);
    if (c >= 0 && c < m)
        return -1;
    if (m < 0)
        return -1;

    int q = quoteRx.indexIn(text, from);
    int k = findClosingQuote(text, q + 1, doubleQuote);
    if (q < 0) {
        if (commentHasApostrophe)
            return m;
        q = apostropheRx.indexIn(text, from);
        k = findClosingQuote(text, q + 1, apostrophe);
    }
    if (q >= 0 && k >= 0 && q < k && ((q < m && m < k) || k < m))
        return findDelimiter(text, k + 1, delimiter);
    return m;
}
