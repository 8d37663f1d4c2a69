// The keyword rules on the lines of one file: candidate lines found in text
// or raw bytes, keyword 2's window, keyword 3, and each hit as a value.
#include "linematcher.h"

#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/blockregexp.h"
#include "engine/bytefinder.h"
#include "engine/bytesource.h"
#include "engine/caseclasses.h"
#include "engine/keywordprefilter.h"
#include "engine/literalset.h"
#include "engine/longlinematch.h"
#include "engine/resultline.h"
#include "engine/textdecoder.h"
#include "engine/textfold.h"
#include "engine/textsource.h"
#include "platform/threadcalls.h"
#include "platform/wholeword.h"

LineMatcher::~LineMatcher() = default;

LineMatcher::LineMatcher(const Config &config)
    : cfg(config)
    , rx1(compile(config.wholeWord && config.useRegexp ? WholeWord::candidatesOfWrapped(config.keyword1)
                                                       : config.keyword1,
                  config.cs))
    , rx2(compile(config.keyword2, config.cs))
    , rx3(compile(config.keyword3, config.cs))
    , japaneseWord(config.wholeWord && config.useRegexp && !WholeWord::unwrap(config.keyword1).isNull())
    , literalRegexp(config.useRegexp
                    && (KeywordPrefilter::isPlainPattern(config.keyword1)
                        || !KeywordPrefilter::requiredLiteral(config.keyword1, true).isEmpty()))
    , plainSplits(!config.useRegexp && config.wholeWord && splitsAtWordEdge(config.keyword1))
    , requiredText(config.useRegexp && !literalRegexp ? textFinderLiteral(config.keyword1, config.cs)
                                                      : QString())
{
    if (japaneseWord) {
        const QString inner = WholeWord::unwrap(config.keyword1);
        if (KeywordPrefilter::isPlainPattern(inner) && textFinderLiteral(inner, config.cs) == inner)
            wholeLiteral = inner;
    }
    if (!config.useRegexp || literalRegexp || !requiredText.isEmpty())
        return;
    // A whole word's candidate form adds only look-arounds at its end that
    // see no break (a Japanese character or "\b"): the pattern inside
    // decides.
    const QString inner = japaneseWord ? WholeWord::unwrap(config.keyword1) : config.keyword1;
    if (!BlockRegexp::keepsLineMeaning(inner))
        return;
    blockRx.reset(new BlockRegexp(japaneseWord ? WholeWord::candidates(inner) : inner, config.cs));
    if (!blockRx->isValid())
        blockRx.reset();
}

QString LineMatcher::textFinderLiteral(const QString &pattern, Qt::CaseSensitivity cs)
{
    const QString literal = KeywordPrefilter::regexpLiteral(pattern);
    if (cs == Qt::CaseInsensitive) {
        // QString's caseless search and the expression's must agree on
        // every character: only those matched by themselves or their ASCII
        // case pair are taken.
        for (const uint c : literal.toUcs4())
            if (CaseClasses::classify(c) == CaseClasses::Other)
                return QString();
    }
    return literal;
}

QRegularExpression LineMatcher::compile(const QString &pattern, Qt::CaseSensitivity cs,
                                        QRegularExpression::PatternOptions extra)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption | extra;
    if (cs == Qt::CaseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression rx(pattern, options);
    rx.optimize();
    return rx;
}

const QString &LineMatcher::matchable(const QString &text, QString &scratch)
{
    const QChar *d = text.constData();
    const int n = text.size();
    int bad = -1;
    for (int i = 0; i < n && bad < 0; ++i) {
        if (d[i].isHighSurrogate() && i + 1 < n && d[i + 1].isLowSurrogate())
            ++i;
        else if (d[i].isSurrogate())
            bad = i;
    }
    if (bad < 0)
        return text;
    scratch = text;
    QChar *w = scratch.data();
    for (int i = bad; i < n; ++i) {
        if (w[i].isHighSurrogate() && i + 1 < n && w[i + 1].isLowSurrogate())
            ++i;
        else if (w[i].isSurrogate())
            w[i] = QChar::ReplacementCharacter;
    }
    return scratch;
}

bool LineMatcher::splitsAtWordEdge(const QString &keyword)
{
    for (int i = 1; i < keyword.size(); ++i) {
        if (WordBreak::japaneseAround(keyword, i))
            continue;
        if (WordBreak::isWordCharacter(keyword.at(i - 1)) != WordBreak::isWordCharacter(keyword.at(i)))
            return true;
    }
    return false;
}

qint64 LineMatcher::twoPerNonAsciiColumns(qint64 column, const QChar *text, qsizetype n, int tabcolm)
{
    const int tab = std::max(tabcolm, 1);
    for (qsizetype k = 0; k < n; ++k) {
        const ushort c = text[k].unicode();
        if (c > 0x7F)
            column += 2;
        else if (c == '\t')
            column += tab - column % tab;
        else
            column += 1;
    }
    return column;
}

int LineMatcher::keyword1Pos(const QString &line)
{
    if (!wholeLiteral.isEmpty()) {
        matchGroups.clear();
        const int pos = words.firstWholeLiteral(matchable(line, scratch), wholeLiteral, cfg.cs, checked);
        matchLength = pos < 0 ? 0 : wholeLiteral.size();
        return pos;
    }
    if (cfg.useRegexp) {
        const QString &subject = matchable(line, scratch);
        const QRegularExpressionMatch m
            = japaneseWord ? words.firstWholeWord(rx1, subject, 0, checked)
                           : rx1.match(subject, 0, QRegularExpression::NormalMatch, checked);
        matchGroups.clear();
        if (!m.hasMatch()) {
            matchLength = 0;
            return -1;
        }
        matchLength = m.capturedLength();
        for (int g = 1; g <= rx1.captureCount(); ++g)
            matchGroups.append(m.captured(g));
        return m.capturedStart();
    }
    matchLength = cfg.keyword1.size();
    if (!cfg.wholeWord)
        return line.indexOf(cfg.keyword1, 0, cfg.cs);
    if (plainSplits)
        return -1;
    // A word of its own: both ends of one occurrence are word ends. The
    // position stays the first plain occurrence, as the stored logs show it.
    const int first = line.indexOf(cfg.keyword1, 0, cfg.cs);
    for (int pos = first; pos >= 0; pos = line.indexOf(cfg.keyword1, pos + 1, cfg.cs)) {
        if (words.edgeHolds(line, pos, true) && words.edgeHolds(line, pos + matchLength, true))
            return first;
    }
    return -1;
}

bool LineMatcher::holdsKeyword2(const QString &line)
{
    if (!cfg.useRegexp)
        return line.indexOf(cfg.keyword2, 0, cfg.cs) >= 0;
    return rx2.match(matchable(line, scratch), 0, QRegularExpression::NormalMatch, checked).hasMatch();
}

bool LineMatcher::holdsKeyword3(const QString &line)
{
    if (!cfg.useRegexp)
        return line.indexOf(cfg.keyword3, 0, cfg.cs) >= 0;
    return rx3.match(matchable(line, scratch), 0, QRegularExpression::NormalMatch, checked).hasMatch();
}

const QString &LineMatcher::foldedLine(const QString &line)
{
    if (!cfg.folds)
        return line;
    foldScratch = TextFold::fold(line, cfg.folds, &foldMap);
    return foldScratch;
}

int LineMatcher::unfoldHit(int pos, const QVector<int> &map)
{
    if (pos < 0 || map.isEmpty())
        return pos;
    const int end = map.at(pos + matchLength);
    pos = map.at(pos);
    matchLength = end - pos;
    return pos;
}

template <class Source>
void LineMatcher::matchLine(const QString &line, Source &source, qsizetype start)
{
    // A fold keeps every position, so a hit in the folded line is the
    // original's; the original is what the result shows.
    const QString &subject = foldedLine(line);
    const int pos = unfoldHit(keyword1Pos(subject), cfg.folds ? foldMap : QVector<int>());
    // Keyword 2 counts on the hit's line and the lines of its window.
    const bool waiting = pos >= 0 || (hitLineNo > 0 && qint64(hitLineNo) + cfg.plusline >= lineNo);
    settleLine(pos, line, 0, cfg.hasKeyword2 && waiting && holdsKeyword2(subject),
               cfg.hasKeyword3 && pos >= 0 && holdsKeyword3(subject),
               pos >= 0 ? source.offsetOf(start, lineNo) : -1);
}

void LineMatcher::settleLine(int pos, const QString &line, qint64 column, bool keyword2, bool keyword3,
                             qint64 offset)
{
    if (pos >= 0) {
        hitOffset = offset;
        hitPos = pos;
        hitLength = matchLength;
        hitGroups = matchGroups;
        hitLineNo = lineNo;
        hitColumn = column;
        pending = line;
    }
    const bool report = cfg.hasKeyword2
                            ? (hitLineNo > 0 && qint64(hitLineNo) + cfg.plusline >= lineNo && keyword2)
                            : hitLineNo > 0;
    if (pos >= 0 && keyword3) {
        pending.clear();
    } else if (report && !pending.isEmpty()) {
        const qint64 at = twoPerNonAsciiColumns(hitColumn, pending.constData(), hitPos, cfg.tabcolm) + 1;
        hits.append(LineMatch(hitLineNo, hitPos, hitLength, at, pending, hitGroups));
        hits.last().setOffset(hitOffset);
        hitLineNo = -1;
        hitPos = -1;
        pending.clear();
    }
}

template <class Source>
void LineMatcher::run(Source &source, bool last)
{
    const qsizetype size = source.size();
    qsizetype start = 0;    // start of line lineNo
    qsizetype judgeTo = -1; // the lines beginning up to here are judged without a search
    for (;;) {
        // The text after a block's last break is the next block's.
        if (!last && start >= size)
            break;
        // Between a waiting keyword-1 line and the end of its keyword-2
        // window every line counts; elsewhere only lines that may hold
        // keyword 1 change anything.
        const bool inWindow
            = cfg.hasKeyword2 && !pending.isEmpty() && qint64(hitLineNo) + cfg.plusline >= lineNo;
        if (!inWindow && start > judgeTo) {
            const qsizetype candidate = source.findCandidate(start, &judgeTo);
            if (candidate < 0) {
                // The next block begins with the line after this block's
                // last break.
                if (!last)
                    lineNo += source.countBreaks(start, size);
                break;
            }
            const qsizetype lineBegin = source.lineStart(candidate, start);
            lineNo += source.countBreaks(start, lineBegin);
            start = lineBegin;
        }
        const qsizetype end = source.lineEnd(start);
        const QString line = source.line(start, end);
        yieldThread();
        matchLine(line, source, start);
        if (end >= size)
            break;
        start = source.nextLine(end);
        ++lineNo;
    }
}

void LineMatcher::beginFile()
{
    lineNo = 1;
    hitLineNo = -1;
    hitPos = -1;
    hitColumn = 0;
    hitOffset = -1;
    pending.clear();
    hits.clear();
    forgetLongLine();
}

void LineMatcher::feedText(const QString &text, bool last, const RawBytes *raw)
{
    // A regular expression with operators is looked for on the lines that
    // hold the text all its matches contain.
    const Find find = !cfg.useRegexp || !requiredText.isEmpty()
                          ? Find::Plain
                          : (literalRegexp ? Find::Regexp : (blockRx ? Find::Block : Find::EveryLine));
    if (cfg.folds)
        foldBlockScratch = TextFold::fold(text, cfg.folds, &blockMap);
    else
        blockMap.clear();
    const QString &folded = cfg.folds ? foldBlockScratch : text;
    const bool byExpression = find == Find::Regexp || find == Find::Block;
    TextSource source{folded,
                      find,
                      requiredText.isEmpty() ? cfg.keyword1 : requiredText,
                      cfg.cs,
                      rx1,
                      blockRx.get(),
                      byExpression ? matchable(folded, blockScratch) : folded,
                      text,
                      blockMap,
                      RawLines(raw),
                      lineNo};
    run(source, last);
}

void LineMatcher::feedBytes(const char *data, qsizetype size, QTextCodec *codec, const ByteFinder &finder,
                            bool atStart, bool last, qint64 offset)
{
    feedRaw(data, size, codec, finder, atStart, last, offset);
}

void LineMatcher::feedBytes(const char *data, qsizetype size, QTextCodec *codec, const LiteralSet &set,
                            bool atStart, bool last, qint64 offset)
{
    feedRaw(data, size, codec, set, atStart, last, offset);
}

template <class Finder>
void LineMatcher::feedRaw(const char *data, qsizetype size, QTextCodec *codec, const Finder &finder,
                          bool atStart, bool last, qint64 offset)
{
    const TextDecoder::Form form = TextDecoder::formOf(codec);
    const bool loneCr = TextDecoder::hasLoneCr(form, data, size);
    int wordLength = 0;
    if constexpr (std::is_same<Finder, ByteFinder>::value)
        wordLength = wordBytes(form, codec, finder);
    const QString &k = cfg.keyword1;
    const bool firstWord = wordLength > 0 && WordBreak::isWordCharacter(k.front());
    const bool lastWord = wordLength > 0 && WordBreak::isWordCharacter(k.back());
    ByteSource<Finder> source{data,   size,   codec,      finder,    atStart,
                              loneCr, offset, wordLength, firstWord, lastWord};
    run(source, last);
}

int LineMatcher::wordBytes(TextDecoder::Form form, QTextCodec *codec, const ByteFinder &finder)
{
    int &known = wordByteLength[form];
    if (known >= 0)
        return known;
    known = 0;
    const QString &k = cfg.keyword1;
    if (cfg.useRegexp || !cfg.wholeWord || plainSplits || cfg.folds || k.isEmpty()
        || (form != TextDecoder::Utf8 && form != TextDecoder::EucJp) || k.front().unicode() >= 0x80
        || k.back().unicode() >= 0x80)
        return known;
    // The finder looks for the keyword's longest run of safe bytes: only
    // when that is the whole keyword are its occurrences the keyword's.
    const QByteArray bytes = form == TextDecoder::Utf8 ? k.toUtf8() : codec->fromUnicode(k);
    if (bytes.toLower() == finder.needle().toLower())
        known = bytes.size();
    return known;
}

void LineMatcher::feedLongPart(const QString &part, bool lineEnds, qint64 offset)
{
    const QString window = longTail + part;
    yieldThread();
    if (!longLine)
        longLine.reset(new LongLineMatch(cfg));
    const bool starts = !longStarted;
    if (starts) {
        longLine->beginLine();
        longOffset = offset;
    }
    // A line reports its first hit only, with that hit's window.
    // A folded window is matched; the hit is mapped back to the window.
    QVector<int> map;
    const QString folded = cfg.folds ? TextFold::fold(window, cfg.folds, &map) : window;
    const QString before = cfg.folds ? TextFold::fold(QString(longBefore), cfg.folds) : QString(longBefore);
    matchLength = 0;
    int pos = longLine->feed(folded, starts, before.at(0), lineEnds, longHitPos < 0);
    if (pos >= 0) {
        matchLength = longLine->matchLength();
        pos = unfoldHit(pos, map);
        longHitPos = pos;
        longHitLength = matchLength;
        longHitGroups = longLine->matchGroups();
        longHit = window;
        longHitColumn = longColumn;
    }
    if (lineEnds) {
        matchLength = longHitLength;
        matchGroups = longHitGroups;
        settleLine(longHitPos, longHit, longHitColumn, longLine->keyword2Seen(), longLine->keyword3Seen(),
                   longOffset);
        forgetLongLine();
        ++lineNo;
        return;
    }
    longStarted = true;
    const int keep = std::min<int>(overlap, window.size());
    if (keep < window.size())
        longBefore = window.at(window.size() - keep - 1);
    longColumn = twoPerNonAsciiColumns(longColumn, window.constData(), window.size() - keep, cfg.tabcolm);
    longTail = window.right(keep);
}

void LineMatcher::forgetLongLine()
{
    longTail.clear();
    longHit.clear();
    longHitGroups.clear();
    longColumn = 0;
    longHitColumn = 0;
    longHitPos = -1;
    longHitLength = 0;
    longOffset = -1;
    longStarted = false;
    longBefore = QChar();
}

QVector<LineMatch> LineMatcher::endFile()
{
    QVector<LineMatch> out;
    out.swap(hits);
    pending.clear();
    forgetLongLine();
    return out;
}
