// The keyword rules on the lines of one file: candidate lines found in text
// or raw bytes, keyword 2's window, keyword 3, and each hit as a value.
#include "linematcher.h"

#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/blockregexp.h"
#include "engine/bytefinder.h"
#include "engine/caseclasses.h"
#include "engine/keywordprefilter.h"
#include "engine/literalset.h"
#include "engine/longlinematch.h"
#include "engine/resultline.h"
#include "engine/textdecoder.h"
#include "engine/textfold.h"
#include "platform/threadcalls.h"
#include "platform/wholeword.h"

namespace {

// How candidate lines are found in a decoded text: a text every match
// holds, keyword 1's own expression (one that matches inside a line), the
// expression over the block (BlockRegexp), or none.
enum class Find { Plain, Regexp, Block, EveryLine };

// The length of the byte-order mark data begins with, if it begins the
// file.
qsizetype markLength(const char *data, qsizetype size, TextDecoder::Form form, bool atStart)
{
    if (!atStart)
        return 0;
    const int unit = TextDecoder::unitSize(form);
    if (unit == 1) {
        const bool mark = form == TextDecoder::Utf8 && size >= 3 && memcmp(data, "\xEF\xBB\xBF", 3) == 0;
        return mark ? 3 : 0;
    }
    static const char *const marks[] = {"\xFF\xFE", "\xFE\xFF", "\xFF\xFE\0\0", "\0\0\xFE\xFF"};
    const char *mark = marks[form - TextDecoder::Utf16LE];
    return size >= unit && memcmp(data, mark, size_t(unit)) == 0 ? unit : 0;
}

// The lines of the raw bytes a decoded block was read from, walked in
// order to the byte offset of each line asked for: the breaks are counted as
// the decoded text has them (LF, CRLF, a lone CR), in units of the form,
// each found with memchr on its low byte.
class RawLines
{
public:
    explicit RawLines(const LineMatcher::RawBytes *raw)
        : raw(raw)
    {
        if (!raw)
            return;
        unit = TextDecoder::unitSize(raw->form);
        low = raw->form == TextDecoder::Utf16BE || raw->form == TextDecoder::Utf32BE ? unit - 1 : 0;
        at = markLength(raw->data, raw->size, raw->form, raw->atStart);
    }

    // The offset in the file of the text's line index (from 0), or -1.
    qint64 offsetOf(qsizetype index)
    {
        if (!raw)
            return -1;
        for (; line < index && at < raw->size; ++line) {
            if (lf != -1 && lf < at)
                lf = unitOf('\n', at);
            if (cr != -1 && cr < at)
                cr = unitOf('\r', at);
            const qsizetype next = lf < 0 ? cr : (cr < 0 ? lf : std::min(lf, cr));
            if (next < 0) {
                at = raw->size;
                break;
            }
            at = next + unit;
            if (next == cr && lf == at)
                at += unit;
        }
        return raw->offset + at;
    }

private:
    // The start of the first unit at or after from whose value is c.
    qsizetype unitOf(char c, qsizetype from) const
    {
        const auto *d = reinterpret_cast<const uchar *>(raw->data);
        const qsizetype size = raw->size - (unit - 1 - low);
        for (qsizetype k = from + low; k < size;) {
            const void *hit = memchr(d + k, c, size_t(size - k));
            if (!hit)
                return -1;
            k = static_cast<const uchar *>(hit) - d;
            const qsizetype start = k - low;
            if (start % unit == 0) {
                bool zero = true;
                for (int b = 0; b < unit && zero; ++b)
                    zero = b == low || d[start + b] == 0;
                if (zero)
                    return start;
            }
            k = start - start % unit + unit + low;
        }
        return -1;
    }

    const LineMatcher::RawBytes *raw;
    int unit = 1;
    int low = 0;        // where a unit's low byte lies in it
    qsizetype at = 0;   // the first byte of line
    qsizetype line = 0; // the line walked to
    // The next LF and CR units at or after at: stale below it, -1 when
    // there is none, -2 before the first search.
    qsizetype lf = -2, cr = -2;
};

// Lines of a decoded text.
struct TextSource
{
    const QString &text;
    Find find;
    const QString &keyword1;
    Qt::CaseSensitivity cs;
    const QRegularExpression &rx1;
    const BlockRegexp *block;
    const QString &subject;  // text as rx1 reads it (see LineMatcher::matchable)
    const QString &shown;    // the text its lines are taken from: text before folding
    const QVector<int> &map; // each position of text in shown, when they differ
    RawLines raw;            // the bytes text was decoded from
    int firstLine;           // the number of text's first line

    qsizetype size() const { return text.size(); }
    // A position at or after from where keyword 1 may begin, or -1; *reach:
    // the lines up to the one holding it are judged one by one. A plain
    // word and a regular expression without operators match inside one
    // line, so their first match from a line's start is that line's first.
    // A block match may run on over breaks: the lines it spans are judged
    // before the block is searched again, so that a match reaching far
    // ahead is not found again from every line it covers.
    qsizetype findCandidate(qsizetype from, qsizetype *reach)
    {
        qsizetype at = from;
        *reach = text.size();
        switch (find) {
        case Find::Plain:
            at = text.indexOf(keyword1, int(from), cs);
            *reach = at;
            break;
        case Find::Regexp:
            at = rx1.match(subject, int(from), QRegularExpression::NormalMatch, LineMatcher::checked)
                     .capturedStart();
            *reach = at;
            break;
        case Find::Block: {
            qsizetype end = 0;
            switch (block->find(subject, from, &at, &end)) {
            case BlockRegexp::Found:
                *reach = std::max(at, end - 1);
                break;
            case BlockRegexp::None:
                at = -1;
                break;
            case BlockRegexp::Failed:
                at = from;
                break;
            }
            break;
        }
        case Find::EveryLine:
            break;
        }
        return at;
    }
    // The byte offset in the file of line number lineNo, beginning at start.
    qint64 offsetOf(qsizetype, int lineNo) { return raw.offsetOf(lineNo - firstLine); }
    qsizetype lineStart(qsizetype pos, qsizetype floor) const
    {
        const ushort *d = text.utf16();
        for (qsizetype k = pos; k > floor; --k)
            if (d[k - 1] == '\n')
                return k;
        return floor;
    }
    int countBreaks(qsizetype from, qsizetype to) const
    {
        const ushort *d = text.utf16();
        return int(std::count(d + from, d + to, ushort('\n')));
    }
    qsizetype lineEnd(qsizetype from) const
    {
        const int e = text.indexOf(QLatin1Char('\n'), int(from));
        return e < 0 ? text.size() : e;
    }
    qsizetype nextLine(qsizetype end) const { return end + 1; }
    QString line(qsizetype from, qsizetype end) const
    {
        if (map.isEmpty())
            return shown.mid(int(from), int(end - from));
        return shown.mid(map.at(int(from)), map.at(int(end)) - map.at(int(from)));
    }
};

// Lines of raw bytes in a form whose lines are cut in the bytes. Without a
// lone CR in the block every line ends at a 0x0A byte (a CR before it goes
// with the line); with one, a CR ends a line too, and a CRLF is one break.
// Finder: a ByteFinder or a LiteralSet.
template <class Finder>
struct ByteSource
{
    const char *data;
    qsizetype bytes;
    QTextCodec *codec;
    const Finder &finder;
    bool atStart;
    bool loneCr;
    qint64 offset; // of data's first byte in the file, or -1
    // A plain whole word whose occurrences are the finder's, with ASCII
    // characters at both ends, in a form where a byte below 0x80 is always
    // that character: its length in bytes (0: none) and whether its first
    // and last characters are word characters.
    int wordLength;
    bool firstWord, lastWord;

    // Whether an end of an occurrence beside the byte outside it may be a
    // word end: always beside a byte above 0x7F (the decoded line decides)
    // and at a line's edge; else the word-character rule.
    static bool edgeMayHold(uchar outside, bool insideWord)
    {
        if (outside >= 0x80 || outside == '\n' || outside == '\r')
            return true;
        return WordBreak::isWordCharacter(QChar(outside)) != insideWord;
    }
    bool mayBeWord(qsizetype at) const
    {
        return edgeMayHold(at > 0 ? uchar(data[at - 1]) : uchar('\n'), firstWord)
               && edgeMayHold(at + wordLength < bytes ? uchar(data[at + wordLength]) : uchar('\n'), lastWord);
    }

    qsizetype size() const { return bytes; }
    qint64 offsetOf(qsizetype start, int) const
    {
        if (offset < 0)
            return -1;
        return offset + start
               + (start == 0 ? markLength(data, bytes, TextDecoder::formOf(codec), atStart) : 0);
    }
    // An occurrence that cannot be a whole word is passed over: its line
    // is not decoded for it.
    qsizetype findCandidate(qsizetype from, qsizetype *reach) const
    {
        qsizetype at = finder.find(data, bytes, from);
        while (at >= 0 && wordLength > 0 && !mayBeWord(at))
            at = finder.find(data, bytes, at + 1);
        *reach = at;
        return at;
    }
    // A CR that is the first half of a CRLF is found after its LF, which
    // lies nearer to pos; so the later of the two bytes ends the line before.
    qsizetype lineStart(qsizetype pos, qsizetype floor) const
    {
        if (pos <= floor)
            return floor;
        const void *nl = memrchr(data + floor, '\n', size_t(pos - floor));
        qsizetype start = nl ? (static_cast<const char *>(nl) - data) + 1 : floor;
        if (loneCr) {
            const void *cr = memrchr(data + start, '\r', size_t(pos - start));
            if (cr)
                start = (static_cast<const char *>(cr) - data) + 1;
        }
        return start;
    }
    // Every range counted begins and ends at a line's start (or the block's
    // end, where a CR ends a line of its own), so the raw count of the bytes
    // is the count of the lines: a CR of a CRLF is never counted apart from
    // its LF, and without a lone CR in the block only LFs are counted.
    int countBreaks(qsizetype from, qsizetype to) const
    {
        return int(TextDecoder::countByteBreaks(data + from, to - from));
    }
    qsizetype lineEnd(qsizetype from) const
    {
        const void *nl = memchr(data + from, '\n', size_t(bytes - from));
        const qsizetype lf = nl ? static_cast<const char *>(nl) - data : bytes;
        if (!loneCr)
            return lf;
        const void *cr = memchr(data + from, '\r', size_t(lf - from));
        return cr ? static_cast<const char *>(cr) - data : lf;
    }
    // Where the line after the one ending at end begins.
    qsizetype nextLine(qsizetype end) const
    {
        const bool crlf = loneCr && data[end] == '\r' && end + 1 < bytes && data[end + 1] == '\n';
        return end + (crlf ? 2 : 1);
    }
    QString line(qsizetype from, qsizetype end) const
    {
        // The break goes with the line, so that a sequence cut off by it
        // decodes as it does in the whole text.
        const qsizetype stop = end < bytes ? std::min(nextLine(end), bytes) : end;
        return TextDecoder::decodeLine(codec, data + from, stop - from, atStart && from == 0);
    }
};

} // namespace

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
