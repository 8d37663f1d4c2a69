#include "previewfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextDocument>

#include "engine/encodingdetection.h"
#include "engine/encodingfacts.h"

namespace {

QTextCodec *codecFor(int codeSet)
{
    if (codeSet == CodeSet::Default)
        return QTextCodec::codecForLocale();
    if (codeSet < CodeSet::Default || codeSet > CodeSet::Utf32Le)
        return nullptr;
    return QTextCodec::codecForName(codeNames[codeSet]);
}

QString codecLabel(int codeSet, QTextCodec *codec)
{
    if (codeSet > CodeSet::Default && codeSet <= CodeSet::Utf32Le)
        return QString::fromLatin1(codeNames[codeSet]);
    return codec ? QString::fromLatin1(codec->name()) : QString::number(codeSet);
}

bool isUnicode(int codeSet)
{
    return codeSet >= CodeSet::Utf8 && codeSet <= CodeSet::Utf32Le;
}

// The preview's one encoding detection, on the bytes it has just read, by
// the loader's rule: the binary test on the first codechksize bytes, and the
// detector on them unless they are plain ASCII, in which case it looks on to
// the first byte that decides. The preview and the search read a file alike.
int detectEncoding(const QByteArray &bytes, const ScanSettings &settings, int *lineBreak, bool *bom)
{
    const uint length = uint(qBound<qint64>(0, settings.codechksize, bytes.size()));
    const uchar *data = reinterpret_cast<const uchar *>(bytes.constData());
    if (isBinarySample(data, length, settings.newfile_detectsize))
        return CodeSet::Binary;
    return autoDetectCodePastAscii(data, bytes.size(), length, lineBreak, bom,
                                   settings.newfile_detectsize);
}

// Decodes bytes that hold no byte-order mark (the caller strips it). Bytes
// of a sequence cut off by the end stay in the state and are not part of the
// text, which the load's comparison then reports as lossy.
QString decode(QTextCodec *codec, const QByteArray &bytes)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->toUnicode(bytes.constData(), bytes.size(), &state);
}

// Encodes one line, without a header and without its line break, starting
// from a fresh state: a line's bytes then depend on nothing but the line.
// The ISO-2022-JP encoder does not return to ASCII at the end of its input,
// but it does before a line break, so a "\n" is encoded along and dropped
// again: every line ends in ASCII, as in a well-formed file.
QByteArray encodeLine(QTextCodec *codec, int codeSet, const QString &line, int *invalidChars)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QByteArray bytes;
    if (codeSet == CodeSet::Iso2022Jp && !line.isEmpty()) {
        const QString closed = line + QLatin1Char('\n');
        bytes = codec->fromUnicode(closed.constData(), closed.size(), &state);
        bytes.chop(1);
    } else {
        bytes = codec->fromUnicode(line.constData(), line.size(), &state);
    }
    if (invalidChars)
        *invalidChars = state.invalidChars;
    return bytes;
}

QByteArray byteOrderMark(QTextCodec *codec, int codeSet)
{
    if (!isUnicode(codeSet))
        return QByteArray();
    const QString mark{QChar(QChar::ByteOrderMark)};
    return encodeLine(codec, codeSet, mark, nullptr);
}

// A file's bytes rebuilt from its lines, one line at a time, each followed
// by its own break. The load compares this with the file, so a file that
// loads without loss is exactly what a save of the unedited lines writes.
class LineWriter
{
public:
    LineWriter(QTextCodec *codec, int codeSet) : codec(codec), codeSet(codeSet)
    {
        for (int kind = LineBreak::Cr; kind <= LineBreak::CrLf; ++kind)
            breakBytes[kind] =
                encodeLine(codec, codeSet, PreviewFile::lineBreakString(kind), nullptr);
    }

    QByteArray write(const QByteArray &mark, const QStringList &lines,
                     const QVector<qint8> &breaks) const
    {
        QByteArray out = mark;
        for (int i = 0; i < lines.size(); ++i) {
            out += encodeLine(codec, codeSet, lines.at(i), nullptr);
            if (i < breaks.size())
                out += breakBytes[breaks.at(i)];
        }
        return out;
    }

private:
    QTextCodec *codec;
    int codeSet;
    QByteArray breakBytes[3];
};

// True when every character of line survives encoding: the encoder reports
// no invalid character and decoding its bytes gives the line back. The
// second test is needed because not every replacement is counted (the UTF-8
// encoder writes "?" for a lone surrogate and reports nothing), and a
// best-fit mapping to a similar character looks like a success.
bool encodesExactly(QTextCodec *codec, int codeSet, const QString &line)
{
    int invalid = 0;
    const QByteArray bytes = encodeLine(codec, codeSet, line, &invalid);
    return invalid == 0 && decode(codec, bytes) == line;
}

// The first character of line the encoding cannot carry; false when no
// single character is to blame.
bool firstUnencodable(QTextCodec *codec, int codeSet, const QString &line, QString *character)
{
    for (int i = 0; i < line.size(); ++i) {
        const bool pair =
            line.at(i).isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate();
        const QString one = line.mid(i, pair ? 2 : 1);
        if (!encodesExactly(codec, codeSet, one)) {
            *character = one;
            return true;
        }
        if (pair)
            ++i;
    }
    return false;
}

QString codePointLabel(const QString &character)
{
    const uint codePoint = character.size() == 2 ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                                                 : character.at(0).unicode();
    return QStringLiteral("U+") + QString::number(codePoint, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// Splits text at every "\r\n", lone "\r" and "\n", noting which break ended
// each line. The last line ends with none (it is empty when the text ends
// with a break), so there is one break fewer than lines.
void splitLines(const QString &text, QStringList *lines, QVector<qint8> *breaks)
{
    lines->clear();
    breaks->clear();
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines->append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            breaks->append(LineBreak::CrLf);
            ++i;
        } else {
            breaks->append(c == QLatin1Char('\r') ? LineBreak::Cr : LineBreak::Lf);
        }
        start = i + 1;
    }
    lines->append(text.mid(start));
}

// The file's own line break, by the detector's rule applied to the whole
// text: CR when CR outnumbers LF more than twice, LF the other way round,
// CRLF otherwise, also for a file without any break. For a file whose lines
// all end alike that is their kind.
int dominantLineBreak(const QVector<qint8> &breaks)
{
    qint64 cr = 0;
    qint64 lf = 0;
    for (const qint8 kind : breaks) {
        if (kind != LineBreak::Lf)
            ++cr;
        if (kind != LineBreak::Cr)
            ++lf;
    }
    if (cr > 2 * lf)
        return LineBreak::Cr;
    if (lf > 2 * cr)
        return LineBreak::Lf;
    return LineBreak::CrLf;
}

// Characters that a text document turns into block breaks of its own; a
// file holding them would come back with line breaks in their place.
bool holdsBlockSeparators(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == 0x2029 || u == 0xFDD0 || u == 0xFDD1)
            return true;
    }
    return false;
}

// Pairs of equal lines, oldLines[first] == newLines[second], in increasing
// order: a longest common subsequence of oldLines[oldBegin, oldEnd) and
// newLines[newBegin, newEnd), found by Myers' greedy O((N + M) D) method.
// False when more than maxEdits lines would have to be inserted or deleted;
// the caller then takes the whole range as changed.
bool commonLines(const QStringList &oldLines, int oldBegin, int oldEnd, const QStringList &newLines,
                 int newBegin, int newEnd, int maxEdits, QVector<QPair<int, int>> *pairs)
{
    const int n = oldEnd - oldBegin;
    const int m = newEnd - newBegin;
    const int limit = qMin(n + m, maxEdits);
    const int offset = limit + 1;
    // v[offset + k]: the furthest old index reached on diagonal k (old - new).
    QVector<int> v(2 * limit + 3, 0);
    QVector<QVector<int>> trace;
    for (int d = 0; d <= limit; ++d) {
        trace.append(v);
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                        ? v[offset + k + 1]
                        : v[offset + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && oldLines.at(oldBegin + x) == newLines.at(newBegin + y)) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x < n || y < m)
                continue;
            // Walk back through the recorded fronts, collecting the snakes.
            QVector<QPair<int, int>> reversed;
            for (int back = d; back >= 0; --back) {
                const QVector<int> &front = trace.at(back);
                const int kk = x - y;
                int previousX = 0;
                int previousY = 0;
                if (back > 0) {
                    const bool down = kk == -back || (kk != back && front[offset + kk - 1] <
                                                                        front[offset + kk + 1]);
                    const int previousK = down ? kk + 1 : kk - 1;
                    previousX = front[offset + previousK];
                    previousY = previousX - previousK;
                }
                while (x > previousX && y > previousY) {
                    --x;
                    --y;
                    reversed.append(qMakePair(oldBegin + x, newBegin + y));
                }
                x = previousX;
                y = previousY;
            }
            pairs->reserve(pairs->size() + reversed.size());
            for (int i = reversed.size() - 1; i >= 0; --i)
                pairs->append(reversed.at(i));
            return true;
        }
    }
    return false;
}

// More edits than this between two saves are taken as one changed stretch
// between the unchanged first and last lines; it bounds the diff's memory
// (twice the limit squared integers) and time.
const int maxDiffEdits = 1000;

// The break after each line of newLines. A line the diff matches with an
// unchanged old line keeps that line's break; within a stretch of changed
// lines the breaks are handed out from the end of the stretch, so joining
// two lines keeps the second one's break and splitting a line gives the new
// break to the first part; lines beyond the old ones get newBreak, as does an
// old last line (which had none) that now has lines after it.
QVector<qint8> breaksAfterEdit(const QStringList &oldLines, const QVector<qint8> &oldBreaks,
                               const QStringList &newLines, int newBreak)
{
    const int n = oldLines.size();
    const int m = newLines.size();
    auto breakOf = [&](int oldIndex) -> qint8 {
        return oldIndex < oldBreaks.size() ? oldBreaks.at(oldIndex) : qint8(newBreak);
    };

    int prefix = 0;
    while (prefix < n && prefix < m && oldLines.at(prefix) == newLines.at(prefix))
        ++prefix;
    int suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix &&
           oldLines.at(n - 1 - suffix) == newLines.at(m - 1 - suffix))
        ++suffix;

    QVector<QPair<int, int>> pairs;
    for (int i = 0; i < prefix; ++i)
        pairs.append(qMakePair(i, i));
    if (n - suffix > prefix && m - suffix > prefix)
        commonLines(oldLines, prefix, n - suffix, newLines, prefix, m - suffix, maxDiffEdits,
                    &pairs);
    for (int i = suffix; i > 0; --i)
        pairs.append(qMakePair(n - i, m - i));
    pairs.append(qMakePair(n, m)); // closes the last stretch

    QVector<qint8> breaks(qMax(0, m - 1), qint8(newBreak));
    auto setBreak = [&](int newIndex, int oldIndex) {
        if (newIndex < breaks.size())
            breaks[newIndex] = breakOf(oldIndex);
    };
    int oldPos = 0;
    int newPos = 0;
    for (const QPair<int, int> &pair : pairs) {
        // The changed stretch old [oldPos, pair.first) -> new [newPos, pair.second).
        const int oldCount = pair.first - oldPos;
        const int newCount = pair.second - newPos;
        for (int k = 0; k < qMin(oldCount, newCount); ++k)
            setBreak(pair.second - 1 - k, pair.first - 1 - k);
        if (pair.first < n)
            setBreak(pair.second, pair.first);
        oldPos = pair.first + 1;
        newPos = pair.second + 1;
    }
    return breaks;
}

// Reads a regular file whole; false for anything else (a folder, a device or
// a pipe, whose reading may never end) or when it cannot be read.
bool readRegularFile(const QString &path, QByteArray *bytes)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// Writes bytes to the file that path opens (through a link, its target),
// truncating it but keeping its inode; true when all of it reached the file.
bool writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

bool writeAndCheck(const QString &path, const QByteArray &bytes)
{
    QByteArray again;
    return writeInPlace(path, bytes) && readRegularFile(path, &again) && again == bytes;
}

// Proves before the file is touched that its file system takes the new
// bytes: a hidden temporary copy beside the file, read back and removed
// again. Its space is free again for the real write, which needs no more
// than that (the truncation frees the old bytes). True as well when no
// temporary file can be made there (a folder the user may not write to):
// the write in place still puts the old bytes back when it fails.
bool spaceForNewBytes(const QString &target, const QByteArray &bytes)
{
    const QFileInfo targetInfo(target);
    QTemporaryFile probe(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() +
                         QStringLiteral(".XXXXXX"));
    if (!probe.open())
        return true;
    if (probe.write(bytes) != bytes.size() || !probe.flush() || !probe.seek(0))
        return false;
    return probe.readAll() == bytes;
}

// Removes an old ".bak" (a link there is removed, not followed). A
// read-only one is made writable first where the system asks for that.
bool removeBackup(const QString &backup)
{
    const QFileInfo info(backup);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (QFile::remove(backup))
        return true;
    if (info.isSymLink() || !info.isFile())
        return false;
    setFileAttributes(backup, getFileAttributes(backup) | 0600);
    return QFile::remove(backup);
}

// Keeps the old bytes as a new file backup, with the old file's permission
// bits, and reads it back; a backup that is not complete is removed.
bool writeBackup(const QString &backup, const QByteArray &oldBytes, quint32 attributes)
{
    if (!removeBackup(backup))
        return false;
    QFile file(backup);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                   file.write(oldBytes) == oldBytes.size() && file.flush();
    file.close();
    QByteArray again;
    written = written && file.error() == QFileDevice::NoError && readRegularFile(backup, &again) &&
              again == oldBytes;
    if (!written) {
        QFile::remove(backup);
        return false;
    }
    if (attributes != InvalidFileAttributes)
        setFileAttributes(backup, attributes);
    return true;
}

// The file a path names once every symbolic link on the way is followed,
// also when the last one points at nothing (the file a write creates).
QString resolvedPath(const QString &path)
{
    QString current = path;
    for (int depth = 0; depth < 40; ++depth) { // the system's own limit of links in a row
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        current = info.symLinkTarget();
    }
    return current;
}

// Writes bytes to the file path names. The file is written in place: a
// link keeps pointing at it, hard links keep sharing it, its owner stays.
// So that a failed write never leaves a cut-off file behind, the new bytes
// are first tried on a temporary copy, the old bytes are kept in path +
// ".bak" and in memory, the written file is read back, and the old bytes go
// back in if it does not hold the new ones. attributes (the permission bits
// at load) are set again afterwards.
PreviewFile::SaveResult writeKeepingTheFile(const QString &path, const QByteArray &bytes,
                                            quint32 attributes, QString *error)
{
    const QString target = resolvedPath(path);
    const QFileInfo info(target);
    const bool existed = info.exists();
    // A device or a pipe is neither read back nor copied: its reading may
    // never end.
    const bool regular = !existed || info.isFile();
    const QString failed = QStringLiteral("セーブ中にエラーが発生しました");
    QByteArray oldBytes;
    if ((existed && regular && !readRegularFile(target, &oldBytes)) ||
        (regular && !spaceForNewBytes(target, bytes))) {
        *error = failed;
        return PreviewFile::OpenFailed;
    }
    const QString backup = path + QStringLiteral(".bak");
    const bool backedUp = !oldBytes.isEmpty();
    if (backedUp && !writeBackup(backup, oldBytes, getFileAttributes(target))) {
        *error = QStringLiteral(" %1\n　　　　　　↓　　　　　\n %2\nリネーム失敗しました。")
                     .arg(path, backup);
        return PreviewFile::RenameFailed;
    }

    // A read-only file is made writable for the write; its bits come back below.
    const quint32 current = getFileAttributes(target);
    const bool madeWritable = existed && current != InvalidFileAttributes && !(current & 0200) &&
                              setFileAttributes(target, current | 0200);
    const bool written = regular ? writeAndCheck(target, bytes) : writeInPlace(target, bytes);
    bool restored = true;
    if (!written) {
        if (!existed)
            QFile::remove(target);
        else if (regular)
            restored = writeAndCheck(target, oldBytes);
    }
    if (existed && attributes != InvalidFileAttributes)
        setFileAttributes(target, attributes & 0777);
    else if (madeWritable)
        setFileAttributes(target, current);
    if (!written) {
        *error = failed;
        if (!restored && backedUp)
            *error += QStringLiteral("（元の内容は %1 に残っています）").arg(backup);
        return PreviewFile::OpenFailed;
    }
    return PreviewFile::Saved;
}

// Fills state from the file's bytes read in codeSet. hasMark: the bytes start
// with the encoding's byte-order mark; writeMark: a save writes one.
void decodeInto(PreviewFileState &state, const QByteArray &bytes, bool hasMark, bool writeMark)
{
    QTextCodec *codec = codecFor(state.codeSet);
    if (!codec)
        return;
    const QByteArray mark = byteOrderMark(codec, state.codeSet);
    const QString decoded = decode(codec, hasMark ? bytes.mid(mark.size()) : bytes);
    splitLines(decoded, &state.lines, &state.lineBreaks);
    state.bom = writeMark && isUnicode(state.codeSet);
    state.lineBreak = dominantLineBreak(state.lineBreaks);
    // Lossy when the lines, written back unedited, would not give the file's
    // own bytes: invalid sequences turned into replacement characters, a
    // sequence cut off at the end, or byte pairs the codec maps onto the same
    // character as another pair. Comparing the bytes catches all of them,
    // also for the Japanese codecs, which do not count invalid input.
    const LineWriter writer(codec, state.codeSet);
    state.lossy =
        writer.write(hasMark ? mark : QByteArray(), state.lines, state.lineBreaks) != bytes ||
        holdsBlockSeparators(decoded);
    state.shown = true;
}

} // namespace

QString PreviewEncoding::label() const
{
    return EncodingFacts::codeSetLabel(codeSet, bom);
}

QString PreviewFileState::displayText() const
{
    if (!shown)
        return QStringLiteral("%1プレビューできません。").arg(path);
    return lines.join(QLatin1Char('\n'));
}

bool PreviewFileState::mixedLineBreaks() const
{
    for (const qint8 kind : lineBreaks) {
        if (kind != lineBreaks.first())
            return true;
    }
    return false;
}

QString PreviewFile::lineBreakString(int lineBreak)
{
    switch (lineBreak) {
    case LineBreak::Cr:
        return QStringLiteral("\r");
    case LineBreak::Lf:
        return QStringLiteral("\n");
    default:
        return QStringLiteral("\r\n");
    }
}

PreviewFileState PreviewFile::load(const QString &path, const ScanSettings &settings)
{
    PreviewFileState state;
    state.path = path;
    QByteArray bytes;
    if (!readRegularFile(path, &bytes)) {
        // What detection answers for a file it cannot open.
        state.codeSet = settings.newfile_codeset;
        return state;
    }
    int lineBreak = LineBreak::CrLf;
    bool bom = false;
    state.codeSet = detectEncoding(bytes, settings, &lineBreak, &bom);
    if (state.codeSet < CodeSet::Default)
        return state;
    state.attributes = getFileAttributes(path);
    decodeInto(state, bytes, bom, bom);
    return state;
}

PreviewFileState PreviewFile::loadAs(const QString &path, PreviewEncoding encoding)
{
    PreviewFileState state;
    state.path = path;
    state.codeSet = encoding.codeSet;
    state.codeSetChosen = true;
    QByteArray bytes;
    QTextCodec *codec = codecFor(encoding.codeSet);
    if (!codec || !readRegularFile(path, &bytes))
        return state;
    state.attributes = getFileAttributes(path);
    const QByteArray mark = byteOrderMark(codec, encoding.codeSet);
    const bool hasMark = !mark.isEmpty() && bytes.startsWith(mark);
    decodeInto(state, bytes, hasMark, hasMark || encoding.bom);
    return state;
}

QVector<PreviewEncoding> PreviewFile::encodingChoices()
{
    return {
        {CodeSet::ShiftJis, false}, {CodeSet::EucJp, false},   {CodeSet::Iso2022Jp, false},
        {CodeSet::Utf8, false},     {CodeSet::Utf8, true},     {CodeSet::Utf16Le, false},
        {CodeSet::Utf16Be, false},  {CodeSet::Utf32Le, false}, {CodeSet::Utf32Be, false},
    };
}

PreviewFile::SaveResult PreviewFile::save(PreviewFileState &state, const QString &text,
                                          QString *errorText)
{
    QString ignoredText;
    QString &error = errorText ? *errorText : ignoredText;
    error.clear();
    const QString &path = state.path;
    if (path.isEmpty())
        return NoPath;

    // A preview that does not hold the file's own text must never reach the
    // file: everything below is checked before the file is touched, so a
    // refusal leaves the file and its ".bak" exactly as they were.
    QTextCodec *codec = codecFor(state.codeSet);
    if (!state.shown) {
        error = QStringLiteral("%1\nはプレビューできなかったファイルなので保存しません。").arg(path);
        return Refused;
    }
    if (!codec) {
        error = QStringLiteral("%1\nの文字コード（%2）を扱えないため保存しませんでした。")
                    .arg(path, codecLabel(state.codeSet, codec));
        return Refused;
    }
    if (state.lossy) {
        error = QStringLiteral(
                    "%1\nは %2 として読み込んだときに文字に変換できないバイト列がありました。\n"
                    "保存すると編集していない部分まで元の内容が失われるため、保存しませんでした。")
                    .arg(path, codecLabel(state.codeSet, codec));
        return Refused;
    }

    QStringList lines;
    QVector<qint8> ignoredBreaks;
    splitLines(text, &lines, &ignoredBreaks);
    for (int i = 0; i < lines.size(); ++i) {
        if (encodesExactly(codec, state.codeSet, lines.at(i)))
            continue;
        QString character;
        if (firstUnencodable(codec, state.codeSet, lines.at(i), &character)) {
            error =
                QStringLiteral("%1\nの %2 行目の文字「%3」（%4）は %5 で表せません。\n"
                               "保存すると文字が失われるため、保存しませんでした。")
                    .arg(path)
                    .arg(i + 1)
                    .arg(character, codePointLabel(character), codecLabel(state.codeSet, codec));
        } else {
            error = QStringLiteral("%1\nには %2 で表せない文字が含まれています。\n"
                                   "保存すると文字が失われるため、保存しませんでした。")
                        .arg(path, codecLabel(state.codeSet, codec));
        }
        return Refused;
    }
    const QVector<qint8> breaks =
        breaksAfterEdit(state.lines, state.lineBreaks, lines, state.lineBreak);
    const QByteArray mark = state.bom ? byteOrderMark(codec, state.codeSet) : QByteArray();
    const QByteArray bytes = LineWriter(codec, state.codeSet).write(mark, lines, breaks);

    const SaveResult written = writeKeepingTheFile(path, bytes, state.attributes, &error);
    if (written != Saved)
        return written;
    state.lines = lines;
    state.lineBreaks = breaks;
    return Saved;
}

QString PreviewFile::statusText(const PreviewFileState &state)
{
    if (!state.shown)
        return QString();
    EncodingFacts facts;
    facts.codeSet = state.codeSet;
    facts.bom = state.bom;
    facts.lineBreak = state.lineBreak;
    facts.mixedLineBreaks = state.mixedLineBreaks();
    facts.chosen = state.codeSetChosen;
    facts.lossy = state.lossy;
    return facts.text();
}

QString PreviewFile::documentText(const QTextDocument *document)
{
    QString text;
    if (!document)
        return text;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin())
            text += QLatin1Char('\n');
        text += block.text();
    }
    return text;
}
