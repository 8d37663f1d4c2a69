#include "highlighter.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFont>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>

#include "languageconfig.h"
#include "languagedefinition.h"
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
    syntax.attach(scanner);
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
        pending.clear();
        return;
    }
    if (document())
        pending.markAll(document());
    emit blocksPending();
    if (background && pending.any())
        backgroundTimer.start();
}

// Main thread, from the background timer: the waiting blocks from the top,
// for a few milliseconds, then the event loop again.
void Highlighter::highlightSlice()
{
    if (!enabled || !pending.any() || deferred)
        return;
    QElapsedTimer clock;
    clock.start();
    const QScopedValueRollback<bool> own(highlightingPending, true);
    QTextBlock block = document()->findBlockByNumber(pending.first());
    for (; block.isValid() && clock.elapsed() < 8; block = block.next()) {
        if (!block.userData())
            rehighlightBlock(block);
    }
    pending.advance(document());
    if (pending.any())
        backgroundTimer.start();
}

void Highlighter::clearComments()
{
    syntax.clear();
    syntax.attach(scanner);
    comments.clear();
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

    syntax.set(*d);
    if (!grepMode)
        setRule(QStringLiteral("Comment"), syntax.singleLine(), singleLineCommentFormat);
    syntax.attach(scanner);

    comments.clear();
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
    if (!on && pending.any()) {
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
    pending.markChange(document(), from, charsAdded);
}

void Highlighter::highlightPending(const QTextBlock &first, const QTextBlock &last)
{
    if (!enabled || !pending.any() || !first.isValid())
        return;
    const QScopedValueRollback<bool> own(highlightingPending, true);
    QTextBlock block = first;
    // Comments reach a block from the blocks above it. Without a background
    // pass the waiting blocks above are done first, while they are few; with
    // one, or with many waiting (a view that follows the end of a result of
    // a million lines would lay out every line it passes), the shown blocks
    // come first and the blocks above are corrected when they are coloured
    // (a block whose comment stack changes forces the block below again).
    if (syntax.hasMultiLine() && !background && pending.first() < first.blockNumber()
        && first.blockNumber() - pending.first() <= catchUpBlocks)
        block = document()->findBlockByNumber(pending.first());
    const int lastNumber = last.isValid() ? last.blockNumber() : first.blockNumber();
    for (; block.isValid() && block.blockNumber() <= lastNumber; block = block.next()) {
        if (pending.isPending(block))
            rehighlightBlock(block);
    }
    pending.advance(document());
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
    comments.clear();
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

void Highlighter::highlightBlock(const QString &text)
{
    if (!enabled)
        return;

    // Start from the stack the previous block ended with (empty at the top
    // of the document), whichever block the toolkit highlights first.
    const QTextBlock previous = currentBlock().previous();
    const auto *carried
        = previous.isValid() ? static_cast<CommentTracker::BlockData *>(previous.userData()) : nullptr;
    const QVector<int> startStack = carried && syntax.hasMultiLine() ? carried->end : QVector<int>();
    comments.setStack(startStack);

    // An empty line keeps the comment it lies in.
    if (!text.isEmpty()) {
        scanner.start(text);
        applyRules(text, syntax.hasMultiLine());
        if (syntax.hasMultiLine())
            comments.scan(text, currentBlock().blockNumber(), scanner, [this](int start, int length) {
                setFormat(start, length, multiLineCommentFormat);
            });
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
    const QVector<int> &endStack = comments.stack();
    int state = CommentTracker::blockState(endStack.size(), false);
    const QTextBlock next = currentBlock().next();
    if (next.isValid()) {
        const auto *below = static_cast<CommentTracker::BlockData *>(next.userData());
        // A block still waiting for its highlighting gets it when it is
        // shown, from the block above it: it need not be forced now (that
        // would run through every waiting block below).
        const bool belowStale = below ? below->start != endStack : !pending.isPending(next);
        if (belowStale && state == currentBlockState())
            state = CommentTracker::blockState(endStack.size(), true);
    }
    setCurrentBlockState(state);
    setCurrentBlockUserData(new CommentTracker::BlockData(startStack, endStack));
}

// Every rule but the search words, in the order of their names (a later
// rule paints over an earlier one), then the comments and literals over them.
void Highlighter::applyRules(const QString &text, bool singleLineStep)
{
    const int length = text.length();
    if (wordTableDirty) {
        words.build(rules);
        wordTableDirty = false;
    }
    words.find(text);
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
    if (!syntax.apostropheInComment())
        markStrings(text, apostrophe);
}

void Highlighter::applyRule(const HighlightRule &rule, const QString &text)
{
    rule.forEachMatch(text, words,
                      [this, &rule](int start, int length) { setFormat(start, length, rule.format); });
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
