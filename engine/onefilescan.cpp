// One file's scan or count: the probe of its start, the reads in windows,
// the choice between decoding a block whole or its candidate lines only,
// and the matcher's hit list as the file's outcome.
#include "onefilescan.h"

#include <QLoggingCategory>

#include <climits>
#include <cstring>
#include <memory>

#include "engine/bytefinder.h"
#include "engine/encodingdetection.h"
#include "engine/encodingfacts.h"
#include "engine/filematches.h"
#include "engine/fileprobe.h"
#include "engine/keywordprefilter.h"
#include "engine/lineblockreader.h"
#include "engine/literalset.h"
#include "engine/searchplan.h"
#include "engine/searchreport.h"
#include "engine/textdecoder.h"
#include "platform/fileopen.h"

Q_LOGGING_CATEGORY(lcScan, "morfind.engine")

namespace {

// Whether decoding a whole block of lines costs less than decoding its
// candidate lines one by one. The Shift-JIS and EUC-JP codecs open a
// converter for every decoding call under one lock of the whole process;
// with every loader decoding, such a call costs about as much as decoding
// 8 KiB, so a small block with several candidate lines is decoded in one go.
// Both ways give the same lines.
template <class Finder>
bool decodeWholeBlock(TextDecoder::Form form, const char *data, qsizetype size, const Finder &finder)
{
    if (form != TextDecoder::ShiftJis && form != TextDecoder::EucJp)
        return false;
    const qsizetype worthWhole = size / 8192 + 2;
    qsizetype candidates = 0;
    for (qsizetype at = finder.find(data, size, 0); at >= 0;) {
        if (++candidates >= worthWhole)
            return true;
        const void *nl = memchr(data + at, '\n', size_t(size - at));
        if (!nl)
            break;
        at = finder.find(data, size, static_cast<const char *>(nl) - data + 1);
    }
    return false;
}

// Reads on into head, from the bytes it holds, until it holds upTo bytes or
// the file ends, whatever size the file reports (files under /proc report
// 0). *atEnd: the whole file was read.
void readOn(QIODevice &file, qint64 reportedSize, int upTo, QByteArray &head, bool *atEnd)
{
    qint64 got = head.size();
    // Room for one byte more than reported: a file of its reported size
    // leaves the buffer short, and only a larger one makes it grow.
    head.resize(int(qBound<qint64>(got + 1, reportedSize + 1, upTo)));
    *atEnd = false;
    for (;;) {
        if (got == head.size()) {
            if (head.size() >= upTo)
                break;
            head.resize(int(qMin<qint64>(upTo, qint64(head.size()) * 2 + 4096)));
        }
        const qint64 n = file.read(head.data() + got, head.size() - got);
        if (n <= 0) {
            *atEnd = true;
            break;
        }
        got += n;
    }
    head.resize(int(got));
}

} // namespace

// What the probe learnt of the file's start: its first window (the whole
// file when atEnd), the sample the tests looked at, and the encoding.
struct OneFileScan::Probe
{
    QByteArray head;
    bool atEnd = false;
    uint headLength = 0;
    int codeSet = CodeSet::Unknown;
    int lineBreak = LineBreak::CrLf;
    bool bom = false;
    QTextCodec *codec = nullptr;
    std::unique_ptr<LineBlockReader> reader;

    // The encoding the file was read in, which a plain ASCII head leaves to
    // the reader.
    EncodingFacts facts() const
    {
        EncodingFacts facts;
        facts.codeSet = codeSet;
        facts.bom = bom;
        facts.lineBreak = lineBreak;
        if (reader && reader->decidedCodeSet() >= 0) {
            facts.codeSet = reader->decidedCodeSet();
            facts.lineBreak = reader->decidedLineBreak();
        }
        return facts;
    }
};

OneFileScan::OneFileScan(const SearchPlan &plan, Searched searched, const std::atomic<bool> *aborted)
    : plan(plan)
    , matcher(plan.matcherConfig())
    , searched(std::move(searched))
    , aborted(aborted)
{
}

ScanOutcome OneFileScan::error(const QString &message) const
{
    ScanOutcome outcome;
    outcome.kind = ScanOutcome::Error;
    outcome.text = message;
    return outcome;
}

QString OneFileScan::overSize(const QString &path) const
{
    return QStringLiteral("Error File size over %1 MByte:").arg(plan.settings.bigsize) + path;
}

bool OneFileScan::open(const QString &path, FileOpen &source, ScanOutcome *failed) const
{
    // Read through the bare stream: the reads go straight into the file's
    // array, without a copy through a device's buffer or its extra calls.
    switch (source.open(path)) {
    case FileOpen::Opened:
        return true;
    case FileOpen::NotRegular:
        *failed = error(QStringLiteral("Error Not a regular file:") + path);
        return false;
    case FileOpen::Failed:
        break;
    }
    *failed = error(QStringLiteral("Error Open:") + path);
    return false;
}

ScanOutcome OneFileScan::scan(const QString &path, bool report)
{
    FileOpen source;
    ScanOutcome failed;
    if (!open(path, source, &failed))
        return failed;
    return scanOpened(path, source, report);
}

// The size limit, the binary test on the sample (a binary file costs the
// read of its sample only), the first window and the encoding.
bool OneFileScan::probe(const QString &path, FileOpen &source, Probe &p, ScanOutcome *failed) const
{
    const ScanSettings &settings = plan.settings;
    QIODevice &file = source.stream();
    const qint64 limit = qint64(settings.bigsize) * 1048576;
    if (source.openedSize() > limit) {
        *failed = error(overSize(path));
        return false;
    }
    const int sampleRead = qMin(scanWindow, qMax(settings.codechksize, 65536));
    readOn(file, source.openedSize(), sampleRead, p.head, &p.atEnd);
    p.headLength = probeLength(p.head.size(), settings);
    const uchar *bytes = reinterpret_cast<const uchar *>(p.head.constData());
    if (p.head.size() <= limit && memchr(p.head.constData(), 0, p.headLength)
        && isBinarySample(bytes, p.headLength, settings.newfile_detectsize)) {
        // Passed over on purpose: listed with the skipped entries, not
        // with the files that could not be read.
        failed->kind = ScanOutcome::Skipped;
        failed->text = SearchReport::binaryFileEntry(path);
        return false;
    }
    if (p.head.size() <= limit && !p.atEnd && p.head.size() < scanWindow)
        readOn(file, source.openedSize(), scanWindow, p.head, &p.atEnd);
    if (p.head.size() > limit) {
        *failed = error(overSize(path));
        return false;
    }
    bytes = reinterpret_cast<const uchar *>(p.head.constData());
    p.codeSet = autoDetectCodePastAscii(bytes, p.head.size(), p.headLength, &p.lineBreak, &p.bom,
                                        settings.newfile_detectsize);
    if (p.codeSet < 0) {
        *failed = error(QStringLiteral("Error GetFileCode:") + path);
        qCDebug(lcScan) << "scan" << p.codeSet << "getFileCodeSet() error" << path;
        return false;
    }
    p.codec = TextDecoder::codecFor(p.codeSet, p.head.constData(), p.head.size());
    p.reader.reset(new LineBlockReader(file, p.head, p.codec, limit, scanWindow, plan.linecount, p.headLength,
                                       settings.newfile_detectsize));
    return true;
}

ScanOutcome OneFileScan::scanOpened(const QString &path, FileOpen &source, bool report)
{
    Probe p;
    ScanOutcome failed;
    if (!probe(path, source, p, &failed))
        return failed;
    if (plan.linecount)
        return count(path, p);
    return search(path, source, p, report);
}

// The line count: breaks plus one, the reason for none as an error.
ScanOutcome OneFileScan::count(const QString &path, Probe &p) const
{
    qint64 breaks = 0;
    if (p.atEnd) {
        breaks = TextDecoder::countBreaks(p.codec, p.head.constData(), p.head.size());
    } else {
        LineBlockReader::Block block;
        while (p.reader->next(block))
            breaks += block.breaks;
        if (p.reader->overLimit())
            return error(overSize(path));
    }
    ScanOutcome counted;
    counted.kind = ScanOutcome::LineCount;
    counted.text = path;
    counted.lines = int(qMin<qint64>(breaks + 1, INT_MAX));
    return counted;
}

// Whether bytes of form may hold keyword 1: they hold the prefilter's
// literal, or one of its set's, or it has neither.
bool OneFileScan::mayHold(TextDecoder::Form form, const char *data, qsizetype size) const
{
    if (const ByteFinder *finder = plan.prefilter->finder(form))
        return finder->find(data, size, 0) >= 0;
    if (const LiteralSet *set = plan.prefilter->literalSet(form))
        return set->find(data, size, 0) >= 0;
    return true;
}

// One block of whole lines into the matcher.
void OneFileScan::matchBlock(QTextCodec *codec, const char *data, qsizetype size, bool atStart, bool last,
                             qint64 offset)
{
    const TextDecoder::Form form = TextDecoder::formOf(codec);
    if (TextDecoder::linesCutInBytes(form)) {
        if (const ByteFinder *finder = plan.prefilter->finder(form)) {
            if (!decodeWholeBlock(form, data, size, *finder))
                return matcher.feedBytes(data, size, codec, *finder, atStart, last, offset);
        } else if (const LiteralSet *set = plan.prefilter->literalSet(form)) {
            if (!decodeWholeBlock(form, data, size, *set))
                return matcher.feedBytes(data, size, codec, *set, atStart, last, offset);
        }
    }
    LineMatcher::RawBytes raw;
    raw.data = data;
    raw.size = size;
    raw.form = form;
    raw.offset = offset;
    raw.atStart = atStart;
    matcher.feedText(TextDecoder::decode(codec, data, size, atStart), last, offset < 0 ? nullptr : &raw);
}

// The matches in the file's blocks; false when the file grew past the
// limit while it was read.
bool OneFileScan::match(Probe &p)
{
    matcher.beginFile();
    if (p.atEnd) {
        // The whole file in hand: a form that cannot be cut in the bytes is
        // decoded only when its bytes hold the literal.
        const TextDecoder::Form form = TextDecoder::formOf(p.codec);
        if (TextDecoder::linesCutInBytes(form) || mayHold(form, p.head.constData(), p.head.size()))
            matchBlock(p.codec, p.head.constData(), p.head.size(), true, true, 0);
        return true;
    }
    LineBlockReader::Block block;
    while (p.reader->next(block)) {
        switch (block.kind) {
        case LineBlockReader::Bytes:
            matchBlock(block.codec, block.bytes.constData(), block.bytes.size(), block.atStart, block.last,
                       block.offset);
            break;
        case LineBlockReader::Text:
            matcher.feedText(block.text, block.last);
            break;
        case LineBlockReader::LongPart:
            matcher.feedLongPart(block.text, block.lineEnds, block.offset);
            break;
        }
        if (isAborted())
            break;
    }
    return !p.reader->overLimit();
}

ScanOutcome OneFileScan::search(const QString &path, FileOpen &source, Probe &p, bool report)
{
    if (searched)
        searched(path, report);
    QVector<LineMatch> matches;
    if (!plan.prefilter->never()) {
        const bool whole = match(p);
        matches = matcher.endFile();
        if (!whole)
            return error(overSize(path));
    }
    ScanOutcome outcome;
    if (matches.isEmpty() && !plan.fnameflg)
        return outcome;
    for (LineMatch &m : matches)
        m.setFile(path);
    outcome.kind = ScanOutcome::Found;
    outcome.file = new FileMatches;
    outcome.file->record = FileRecord::ofOpen(source);
    outcome.file->record.encoding = p.facts();
    // What the file line holds: the path, and when asked for the encoding
    // the file was read in.
    outcome.file->fileLine = plan.settings.reportEncoding
                                 ? path + QLatin1Char('\t') + outcome.file->record.encoding.text()
                                 : path;
    outcome.file->matches = std::move(matches);
    return outcome;
}
