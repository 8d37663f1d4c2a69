#include "resultfinder.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "dialogs/finddialog.h"
#include "engine/searchtypes.h"
#include "mainwindow/statusnotice.h"
#include "mainwindow/viewhost.h"
#include "settings/configstore.h"
#include "views/findregexp.h"

namespace {
// How long one slice may keep the event loop waiting.
const int sliceMs = 20;
// Lines searched between two looks at the clock.
const int linesPerClockCheck = 1024;
// A fast machine can go through a whole long result inside the time of one
// slice; a slice also ends after this many lines, so a long find always
// gives the event loop its turns, however fast the machine is.
const int linesPerSlice = 64 * linesPerClockCheck;

// Characters copied between two looks at the clock while the view's text
// is copied.
const int charsPerCopyRun = 1 << 20;
// A text up to this size is copied in one piece, its raw text being the
// fastest read there is (a few milliseconds).
const int wholeCopyChars = 4 * charsPerCopyRun;

const QString lineEndEscape = QStringLiteral("\\n");

const QChar lineSeparator = QChar::ParagraphSeparator;

// The positions of the surrogates in text that are not in a pair.
QVector<int> loneSurrogatesIn(const QString &text)
{
    QVector<int> lone;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
            ++i;
        else
            lone << i;
    }
    return lone;
}
} // namespace

ResultFinder::ResultFinder(StatusNotice *status, QObject *parent)
    : QObject(parent)
    , status(status)
{
    nextSlice.setSingleShot(true);
    nextSlice.setInterval(0);
    connect(&nextSlice, &QTimer::timeout, this, &ResultFinder::runSlice);
}

void ResultFinder::setView(QPlainTextEdit *newView)
{
    stop();
    view = newView;
}

FindRegExp ResultFinder::findPattern(const QString &findText, bool ignoreCase, bool wholeWord,
                                     bool regularExpression, int foldFlags)
{
    QString pattern = findText;
    bool atLineEnd = false;
    if (regularExpression) {
        pattern.replace(lineEndEscape, QStringLiteral("$"));
    } else {
        atLineEnd = pattern.endsWith(lineEndEscape);
        if (atLineEnd)
            pattern.chop(lineEndEscape.size());
    }
    const FindRegExp expr
        = ViewHost::foldedFindRegExp(pattern, {ignoreCase, wholeWord, regularExpression}, foldFlags);
    return atLineEnd ? expr.atLineEnd() : expr;
}

void ResultFinder::askAndFind(QWidget *dialogParent)
{
    QString asked;
    if (findDialog::askFindText(asked, dialogParent) && !asked.isEmpty()) {
        text = asked;
        find(false);
    }
}

void ResultFinder::find(bool findBackward)
{
    stop();
    if (!view)
        return;
    const ConfigStore &store = ConfigStore::instance();
    // The results were found through the form's folds: a find folds alike,
    // so that it stops where the search and its marks did.
    const int folds
        = (store.foldkana ? SearchFlag::FoldKana : 0) | (store.foldwidth ? SearchFlag::FoldWidth : 0);
    expr = findPattern(text, store.find_case, store.find_word, store.find_regexp, folds);
    backward = findBackward;
    const QTextCursor cursor = view->textCursor();
    from = backward ? cursor.selectionStart() - 1 : cursor.selectionEnd();
    fromSelection = cursor.hasSelection();
    if (expr.isEmpty() || !expr.isValid() || from < 0) {
        finish(-1);
        return;
    }

    // A folded text may stand in the line in another form.
    useLiteral = !store.find_regexp && !expr.isFolded();
    if (useLiteral) {
        QString needle = text;
        if (needle.endsWith(lineEndEscape))
            needle.chop(lineEndEscape.size());
        useLiteral = !needle.isEmpty();
        literal = QStringMatcher(needle, store.find_case ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }

    takeCopy();
    if (!copying)
        beginSearch();
    running = true;
    runSlice();
}

void ResultFinder::takeCopy()
{
    QTextDocument *document = view->document();
    if (document != copied) {
        disconnect(copyWatch);
        copied = document;
        copyWatch = connect(document, &QTextDocument::contentsChange, this, &ResultFinder::onContentsChange);
        copyFresh = false;
    }
    if (copyFresh)
        return;
    copyChecked = false;
    if (document->characterCount() <= wholeCopyChars) {
        copy = document->toRawText();
        copy.replace(QChar::Nbsp, QLatin1Char(' '));
        copyFresh = true;
        return;
    }
    copy.clear();
    // The document's last position is the end of its last block.
    copyTarget = document->characterCount() - 1;
    copy.reserve(copyTarget);
    copying = true;
    copyFresh = true;
}

// The copy holds what the document's raw text holds: the blocks' texts
// joined by U+2029, so that a position in it is the document's position. A
// cursor's selected text reads the document's fragments directly, about as
// fast as the raw text in one piece; reading block by block is several
// times slower.
bool ResultFinder::extendCopy(const QElapsedTimer &clock)
{
    while (copy.size() < copyTarget) {
        QTextCursor run(copied);
        run.setPosition(copy.size());
        run.setPosition(qMin(copy.size() + charsPerCopyRun, copyTarget), QTextCursor::KeepAnchor);
        copy += run.selectedText().replace(QChar::Nbsp, QLatin1Char(' '));
        if (clock.elapsed() >= sliceMs)
            return copy.size() >= copyTarget;
    }
    return true;
}

void ResultFinder::beginSearch()
{
    copying = false;
    if (!copyChecked) {
        loneSurrogates = loneSurrogatesIn(copy);
        copyChecked = true;
    }
    limit = qMin(from, copy.size());
    lineStart = limit > 0 ? copy.lastIndexOf(lineSeparator, limit - 1) + 1 : 0;
    skipEmptyAt = (!backward && !fromSelection) ? limit : -1;
}

void ResultFinder::runSlice()
{
    if (!running)
        return;
    QElapsedTimer clock;
    clock.start();
    if (copying) {
        if (!copied || !view || view->document() != copied) {
            stop();
            return;
        }
        if (!extendCopy(clock)) {
            nextSlice.start();
            return;
        }
        beginSearch();
        // The rest of the slice's time goes to the search.
    }
    for (int lines = 1;; ++lines) {
        int lineEnd = copy.indexOf(lineSeparator, lineStart);
        if (lineEnd < 0)
            lineEnd = copy.size();
        const int at = matchInLine(lineStart, lineEnd, limit);
        if (at >= 0) {
            finish(at);
            return;
        }
        if (backward) {
            if (lineStart == 0)
                break;
            limit = lineStart - 1;
            lineStart = lineStart > 1 ? copy.lastIndexOf(lineSeparator, lineStart - 2) + 1 : 0;
        } else {
            if (lineEnd >= copy.size())
                break;
            lineStart = lineEnd + 1;
            limit = lineStart;
        }
        if (lines % linesPerClockCheck == 0 && (lines >= linesPerSlice || clock.elapsed() >= sliceMs)) {
            nextSlice.start();
            return;
        }
    }
    finish(-1);
}

// Backwards, the match wanted is the one that starts last at or before the
// limit. Trying every start from the limit down costs a match per
// character; stepping through the line's matches from its start costs one
// per match and gives the same one. The line is prepared once for all of
// them: on a long line with many matches, folding and checking it at each
// would make a step cost the line's length times its matches.
int ResultFinder::matchInLine(int start, int end, int at)
{
    const QString line = QString::fromRawData(copy.constData() + start, end - start);
    if (useLiteral && literal.indexIn(line) < 0)
        return -1;
    const auto lone = std::lower_bound(loneSurrogates.cbegin(), loneSurrogates.cend(), start);
    const FindRegExp::Prepared prepared = expr.prepare(line, lone == loneSurrogates.cend() || *lone >= end);
    const int offset = at - start;
    if (!backward) {
        int found = prepared.indexIn(offset, &matchLength);
        if (found >= 0 && start + found == skipEmptyAt && matchLength == 0)
            found = prepared.indexIn(found + 1, &matchLength);
        return found >= 0 ? start + found : -1;
    }
    int last = -1;
    int length = 0;
    for (int found = prepared.indexIn(0, &length); found >= 0 && found <= offset;
         found = found < line.size() ? prepared.indexIn(found + 1, &length) : -1) {
        last = found;
        matchLength = length;
    }
    return last < 0 ? -1 : start + last;
}

void ResultFinder::finish(int matchStart)
{
    const int length = matchStart >= 0 ? matchLength : 0;
    expr = FindRegExp();
    stop();
    if (matchStart < 0 || !view) {
        status->refuse(tr("見つかりませんでした"));
        emit finished(false);
        return;
    }
    QTextCursor found(view->document());
    found.setPosition(matchStart);
    found.setPosition(matchStart + length, QTextCursor::KeepAnchor);
    view->setTextCursor(found);
    emit finished(true);
}

void ResultFinder::stop()
{
    running = false;
    nextSlice.stop();
    if (copying) {
        // A copy left half made is not used again.
        copying = false;
        copyFresh = false;
        copy.clear();
    }
}

// Lines added at the end (a search appending its hits) leave the text the
// find reads as it was; any other edit changes it under the find, which is
// dropped: what it was looking through is no longer there. Either way the
// next find copies the view again.
void ResultFinder::onContentsChange(int at, int, int)
{
    copyFresh = false;
    if (running && at < copy.size())
        stop();
    if (!running)
        copy.clear();
}
