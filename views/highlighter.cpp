#include "highlighter.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFont>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextDocument>

#include "languageconfig.h"
#include "languagedefinition.h"
#include "platform/wholeword.h"
#include "viewsettings.h"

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

// The comment stack a block was highlighted from and the one it ended
// with. The next block starts from the end, so re-highlighting any block
// after an edit gives what a pass from the first block gives; the start
// tells whether a block is still up to date with the block above it.
class CommentStackData : public QTextBlockUserData
{
public:
    CommentStackData(const QVector<int> &start, const QVector<int> &end)
        : start(start)
        , end(end)
    {
    }
    QVector<int> start;
    QVector<int> end;
};

// A word character as a regular expression's word boundary sees it.
bool isWordCharacter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    return c.isLetterOrNumber() || c.isMark();
}

// The word of a case-sensitive pattern "\bword\b" whose word is made of
// word characters only: it matches exactly the runs of word characters that
// equal the word. Empty for every other pattern.
QString plainWholeWord(const QRegExp &rx)
{
    if (rx.patternSyntax() != QRegExp::RegExp || rx.caseSensitivity() != Qt::CaseSensitive)
        return QString();
    const QString p = rx.pattern();
    const QLatin1String edge("\\b");
    if (p.size() < 5 || !p.startsWith(edge) || !p.endsWith(edge))
        return QString();
    // A search's whole word is wrapped in a group, a reserved word is not.
    const QString grouped = WholeWord::unwrap(p);
    const QString word = grouped.isNull() ? p.mid(2, p.size() - 4) : grouped;
    for (const QChar c : word) {
        if (!isWordCharacter(c))
            return QString();
    }
    return word;
}

// The block state for a comment depth. The toolkit highlights the block
// below an edit only when the edited block's state changed, and a block made
// by a split starts at the toolkit's default state: each depth therefore has
// a second value, used when the state must change for the block below to be
// highlighted again.
int blockState(int depth, bool alternate)
{
    if (alternate)
        return -2 - depth;
    return depth == 0 ? -1 : depth;
}

} // namespace

Highlighter::Highlighter(QTextDocument *document, const ViewSettings &settings)
    : QSyntaxHighlighter(document)
    , languages(settings.languages)
{
    const QColor back = settings.background;
    multiLineCommentFormat = colourFormat(settings.comment, back);
    singleLineCommentFormat = colourFormat(settings.comment, back);
    literalFormat = colourFormat(settings.literal, back);
    keywordFormat = colourFormat(settings.keyword, back);
    reserveFormat = colourFormat(settings.reserved, back);
    valueFormat = colourFormat(settings.value, back);
    fileNameFormat = colourFormat(settings.fileName, back);
    fileNameFormat.setFontWeight(QFont::Bold);
    find1Format = colourFormat(settings.find1, back);
    find2Format = colourFormat(settings.find2, back);
    scanner.setPatterns(&singleLineRx, &multiStartRx, &multiEndRx, commentHasApostrophe);
    backgroundTimer.setSingleShot(true);
    backgroundTimer.setInterval(0);
    connect(&backgroundTimer, &QTimer::timeout, this, &Highlighter::highlightSlice);
}

void Highlighter::setLazy(bool on, bool inBackground)
{
    lazy = on;
    background = on && inBackground;
}

// A rule change: the whole document again, at once or (lazy) where shown
// first and the rest when shown or in the background.
void Highlighter::refresh()
{
    if (!lazy) {
        rehighlight();
        pendingFrom = -1;
        return;
    }
    markAllPending();
    emit blocksPending();
    if (background && pendingFrom >= 0)
        backgroundTimer.start();
}

void Highlighter::markAllPending()
{
    QTextDocument *doc = document();
    if (!doc)
        return;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block.userData())
            block.setUserData(nullptr);
    }
    pendingFrom = 0;
}

void Highlighter::advancePendingMark()
{
    if (pendingFrom < 0)
        return;
    QTextBlock mark = document()->findBlockByNumber(pendingFrom);
    while (mark.isValid() && mark.userData())
        mark = mark.next();
    pendingFrom = mark.isValid() ? mark.blockNumber() : -1;
}

// Main thread, from the background timer: the waiting blocks from the top,
// for a few milliseconds, then the event loop again.
void Highlighter::highlightSlice()
{
    if (!enabled || pendingFrom < 0 || deferred)
        return;
    QElapsedTimer clock;
    clock.start();
    const QScopedValueRollback<bool> own(highlightingPending, true);
    QTextBlock block = document()->findBlockByNumber(pendingFrom);
    for (; block.isValid() && clock.elapsed() < 8; block = block.next()) {
        if (!block.userData())
            rehighlightBlock(block);
    }
    advancePendingMark();
    if (pendingFrom >= 0)
        backgroundTimer.start();
}

void Highlighter::clearComments()
{
    singleLineRx = QRegExp();
    commentHasApostrophe = false;
    multiStartRx = QRegExp();
    multiEndRx = QRegExp();
    multiLine = false;
    commentStack.clear();
    scanner.setPatterns(&singleLineRx, &multiStartRx, &multiEndRx, commentHasApostrophe);
}

void Highlighter::setLanguage(const QString &suffix, const QString &name)
{
    rules.clear();
    wordTableDirty = true;
    enabled = true;

    const QString valuePattern = QStringLiteral("\\btrue\\b|\\bfalse\\b|\\b[0-9]+\\b|\\b0x[0-9A-Fa-f]+\\b");
    if (grepMode) {
        setRule(QStringLiteral("Grep"), rulePattern(QStringLiteral("^::[^\n]*")), fileNameFormat);
        setRule(QStringLiteral("Value"), rulePattern(valuePattern), valueFormat);
    }
    // A file without a suffix or without a definition shows no comments of
    // the language shown before it.
    if (suffix.isEmpty() && name.isEmpty()) {
        clearComments();
        return;
    }

    const LanguageDefinition *d = LanguageConfig::instance().definitionFor(languages, suffix, name);
    if (!d) {
        qDebug() << suffix << name << "LanguageOption Readfile error";
        clearComments();
        return;
    }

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

    if (d->multiLineStart.isEmpty() || d->multiLineEnd.isEmpty()) {
        multiStartRx = QRegExp();
        multiEndRx = QRegExp();
        multiLine = false;
    } else {
        multiStartRx = rulePattern(d->multiLineStart);
        multiEndRx = rulePattern(d->multiLineEnd);
        multiLine = true;
    }
    scanner.setPatterns(&singleLineRx, &multiStartRx, &multiEndRx, commentHasApostrophe);

    commentStack.clear();
    refresh();
}

void Highlighter::setDeferred(bool on)
{
    QTextDocument *doc = document();
    if (on == deferred || !doc)
        return;
    // The toolkit's own connection highlights every changed block at once;
    // while deferred only the changed range is noted instead.
    if (on) {
        if (!disconnect(doc, SIGNAL(contentsChange(int, int, int)), this,
                        SLOT(_q_reformatBlocks(int, int, int))))
            return; // nothing to defer through: stay immediate
        deferredChanges
            = connect(doc, &QTextDocument::contentsChange, this, &Highlighter::noteDeferredChange);
    } else {
        disconnect(deferredChanges);
        connect(doc, SIGNAL(contentsChange(int, int, int)), this, SLOT(_q_reformatBlocks(int, int, int)));
    }
    deferred = on;
    if (!on && pendingFrom >= 0) {
        emit blocksPending();
        if (background)
            backgroundTimer.start();
    }
}

// Main thread, while deferred: the blocks of the changed range lose their
// user data, which marks them as waiting (new blocks have none). A change
// that only removes text is noted the same way.
void Highlighter::noteDeferredChange(int from, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved);
    if (highlightingPending)
        return;
    QTextDocument *doc = document();
    QTextBlock block = doc->findBlock(from);
    if (!block.isValid())
        return;
    const int first = block.blockNumber();
    // Only the first and the last block of the range can be blocks that
    // were there before; the ones between are new.
    block.setUserData(nullptr);
    QTextBlock last = doc->findBlock(from + charsAdded);
    if (last.isValid())
        last.setUserData(nullptr);
    pendingFrom = pendingFrom < 0 ? first : qMin(pendingFrom, first);
}

bool Highlighter::isPending(const QTextBlock &block) const
{
    return pendingFrom >= 0 && !block.userData() && block.blockNumber() >= pendingFrom;
}

void Highlighter::highlightPending(const QTextBlock &first, const QTextBlock &last)
{
    if (!enabled || pendingFrom < 0 || !first.isValid())
        return;
    const QScopedValueRollback<bool> own(highlightingPending, true);
    QTextBlock block = first;
    // Comments reach a block from the blocks above it. Without a background
    // pass the waiting blocks above are done first, while they are few; with
    // one, or with many waiting (a view that follows the end of a result of
    // a million lines would lay out every line it passes), the shown blocks
    // come first and the blocks above are corrected when they are coloured
    // (a block whose comment stack changes forces the block below again).
    if (multiLine && !background && pendingFrom < first.blockNumber()
        && first.blockNumber() - pendingFrom <= catchUpBlocks)
        block = document()->findBlockByNumber(pendingFrom);
    const int lastNumber = last.isValid() ? last.blockNumber() : first.blockNumber();
    for (; block.isValid() && block.blockNumber() <= lastNumber; block = block.next()) {
        if (isPending(block))
            rehighlightBlock(block);
    }
    advancePendingMark();
}

// Whether the search-word rule of that name already matches pattern.
bool Highlighter::ruleIs(const QString &name, const FindRegExp &pattern) const
{
    const auto it = rules.constFind(name);
    return it == rules.constEnd() ? pattern.isEmpty() : it->find == pattern;
}

void Highlighter::setFindWords(const FindRegExp &pattern1, const FindRegExp &pattern2)
{
    // The same words again (each preview step marks them) would colour every
    // block as it is coloured already.
    if (ruleIs(QStringLiteral("zFind_1"), pattern1) && ruleIs(QStringLiteral("zFind_2"), pattern2))
        return;
    setFindRule(QStringLiteral("zFind_1"), pattern1, find1Format);
    setFindRule(QStringLiteral("zFind_2"), pattern2, find2Format);
    commentStack.clear();
    refresh();
}

void Highlighter::setFindWord(const FindRegExp &pattern1)
{
    setFindWords(pattern1, FindRegExp());
}

void Highlighter::setRule(const QString &name, const QRegExp &pattern, const QTextCharFormat &format)
{
    wordTableDirty = true;
    if (pattern.isEmpty()) {
        rules.remove(name);
        return;
    }
    rules.insert(name, HighlightRule{pattern, format, -1, false, FindRegExp(), 0});
}

// The search words match with the search's engine, never through the word
// table: their ends beside Japanese text follow the dictionary.
void Highlighter::setFindRule(const QString &name, const FindRegExp &pattern, const QTextCharFormat &format)
{
    wordTableDirty = true;
    if (pattern.isEmpty()) {
        rules.remove(name);
        return;
    }
    rules.insert(name, HighlightRule{QRegExp(), format, -1, true, pattern, 0});
}

void Highlighter::buildWordTable()
{
    wordIds.clear();
    for (HighlightRule &rule : rules) {
        const QString word = rule.searchWord ? QString() : plainWholeWord(rule.pattern);
        rule.word = -1;
        if (word.isEmpty())
            continue;
        rule.wordLength = word.size();
        rule.word = wordIds.value(word, -1);
        if (rule.word < 0) {
            rule.word = wordIds.size();
            wordIds.insert(word, rule.word);
        }
    }
    wordStarts.resize(wordIds.size());
    wordTableDirty = false;
}

void Highlighter::findWords(const QString &text)
{
    for (QVector<int> &starts : wordStarts)
        starts.clear();
    if (wordIds.isEmpty())
        return;
    const QChar *d = text.constData();
    const int n = text.size();
    int i = 0;
    while (i < n) {
        if (!isWordCharacter(d[i])) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < n && isWordCharacter(d[i]))
            ++i;
        const int id = wordIds.value(QString::fromRawData(d + start, i - start), -1);
        if (id >= 0)
            wordStarts[id].append(start);
    }
}

void Highlighter::highlightBlock(const QString &text)
{
    if (!enabled)
        return;

    // Start from the stack the previous block ended with (empty at the top
    // of the document), whichever block the toolkit highlights first.
    const QTextBlock previous = currentBlock().previous();
    const auto *carried = previous.isValid() ? static_cast<CommentStackData *>(previous.userData()) : nullptr;
    const QVector<int> startStack = carried && multiLine ? carried->end : QVector<int>();
    commentStack = startStack;

    // An empty line keeps the comment it lies in.
    if (!text.isEmpty()) {
        scanner.start(text);
        applyRules(text, multiLine);
        if (multiLine)
            highlightComments(text);
        applySearchWords(text);
        scanner.release();
    }
    finishBlock(startStack);
}

// The state follows the stack as the block leaves it: a line that closes its
// last open comment ends outside, even after passing through a nested close.
// When the block below was highlighted from another stack than this block
// ends with, the state changes, so that the toolkit highlights it again.
void Highlighter::finishBlock(const QVector<int> &startStack)
{
    int state = blockState(commentStack.size(), false);
    const QTextBlock next = currentBlock().next();
    if (next.isValid()) {
        const auto *below = static_cast<CommentStackData *>(next.userData());
        // A block still waiting for its highlighting gets it when it is
        // shown, from the block above it: it need not be forced now (that
        // would run through every waiting block below).
        const bool belowStale = below ? below->start != commentStack : !isPending(next);
        if (belowStale && state == currentBlockState())
            state = blockState(commentStack.size(), true);
    }
    setCurrentBlockState(state);
    setCurrentBlockUserData(new CommentStackData(startStack, commentStack));
}

void Highlighter::highlightComments(const QString &text)
{
    const int b = currentBlock().blockNumber() + 1;
    // A block that begins inside a comment is comment from its first
    // character, also when it holds an opening delimiter before the close.
    bool continuing = !commentStack.isEmpty();

    int s = scanner.commentStart(0);
    int from = 0;
    if (commentStack.isEmpty() && s >= 0)
        from = s + scanner.startLength();

    int e = scanner.commentEnd(from);
    if (s >= 0 && e < 0)
        commentStack.push_back(b);
    else if (e >= 0 && s > e)
        s = -1;

    for (;;) {
        if (commentStack.isEmpty() && s < 0)
            break;
        const int r = s >= 0 && !continuing ? s : 0;
        continuing = false;
        e = scanner.commentEnd(from);
        int next = r;
        int start = 0;
        int length = 0;
        if (e >= 0 || !commentStack.isEmpty()) {
            if (e < 0) {
                start = r;
                length = text.length() - r;
                next = r + scanner.startLength();
            } else {
                const int endLength = scanner.endLength();
                if (!commentStack.isEmpty())
                    commentStack.pop_back();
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

        if (commentStack.isEmpty()) {
            s = scanner.commentStart(next);
            if (s < 0)
                break;
            commentStack.push_back(b);
            from = s + scanner.startLength();
            continue;
        }
        if (e < 0)
            break;
    }
}

// Every rule but the search words, in the order of their names (a later
// rule paints over an earlier one), then the comments and literals over them.
void Highlighter::applyRules(const QString &text, bool singleLineStep)
{
    const int length = text.length();
    if (wordTableDirty)
        buildWordTable();
    findWords(text);
    for (const HighlightRule &rule : qAsConst(rules)) {
        if (!rule.searchWord)
            applyRule(rule, text);
    }

    if (singleLineStep) {
        const int c = scanner.singleLineComment(0);
        if (c >= 0)
            setFormat(c, length - c, singleLineCommentFormat);
    }

    markStrings(text, doubleQuote);
    if (!commentHasApostrophe)
        markStrings(text, apostrophe);
}

void Highlighter::applyRule(const HighlightRule &rule, const QString &text)
{
    if (rule.searchWord) {
        int n = 0;
        for (int i = rule.find.indexIn(text, 0, &n); i >= 0;
             i = rule.find.indexIn(text, i + qMax(n, 1), &n)) {
            setFormat(i, n, rule.format);
            if (i + n >= text.length())
                break;
        }
        return;
    }
    if (rule.pattern.isEmpty())
        return;
    if (rule.word >= 0) {
        for (const int start : qAsConst(wordStarts.at(rule.word)))
            setFormat(start, rule.wordLength, rule.format);
        return;
    }
    const int length = text.length();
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

// Last of all: the marks of the searched words win over every other colour,
// the second word's over the first's. The word table was filled for this
// block by applyRules.
void Highlighter::applySearchWords(const QString &text)
{
    for (const HighlightRule &rule : qAsConst(rules)) {
        if (rule.searchWord)
            applyRule(rule, text);
    }
}

bool Highlighter::isCommentAt(int position) const
{
    const QTextCharFormat given = format(position);
    return given == singleLineCommentFormat || given == multiLineCommentFormat;
}

// A literal runs from a quote to its closing quote (see CommentScanner). A
// quote inside a comment opens nothing: the search goes on after the quote
// that follows it.
void Highlighter::markStrings(const QString &text, QChar quote)
{
    int i = scanner.nextQuote(quote, 0);
    while (i >= 0) {
        int start;
        if (isCommentAt(i)) {
            const int following = scanner.nextQuote(quote, i + 1);
            start = following < 0 ? text.length() + 1 : following + 1;
        } else {
            const int c = scanner.closingQuote(quote, i + 1);
            if (c < 0)
                return;
            const int n = c - i + 1;
            setFormat(i, n, literalFormat);
            if (i + n >= text.length())
                return;
            start = i + 1 + n;
        }
        i = scanner.nextQuote(quote, start);
    }
}
