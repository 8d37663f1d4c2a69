#include "previewfile.h"

#include <QTextBlock>
#include <QTextCodec>
#include <QTextDocument>

#include "engine/encodingdetection.h"
#include "engine/encodingfacts.h"
#include "mainwindow/linediff.h"
#include "mainwindow/linewriter.h"
#include "platform/nativefile.h"
#include "platform/nativepath.h"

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
    return autoDetectCodePastAscii(data, bytes.size(), length, lineBreak, bom, settings.newfile_detectsize);
}

// Decodes bytes that hold no byte-order mark (the caller strips it). Bytes
// of a sequence cut off by the end stay in the state and are not part of the
// text, which the load's comparison then reports as lossy.
QString decode(QTextCodec *codec, const QByteArray &bytes)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->toUnicode(bytes.constData(), bytes.size(), &state);
}

QByteArray byteOrderMark(QTextCodec *codec, int codeSet)
{
    if (!isUnicode(codeSet))
        return QByteArray();
    const QString mark{QChar(QChar::ByteOrderMark)};
    return LineWriter::encodeLine(codec, codeSet, mark, nullptr);
}

// True when every character of line survives encoding: the encoder reports
// no invalid character and decoding its bytes gives the line back. The
// second test is needed because not every replacement is counted (the UTF-8
// encoder writes "?" for a lone surrogate and reports nothing), and a
// best-fit mapping to a similar character looks like a success.
bool encodesExactly(QTextCodec *codec, int codeSet, const QString &line)
{
    int invalid = 0;
    const QByteArray bytes = LineWriter::encodeLine(codec, codeSet, line, &invalid);
    return invalid == 0 && decode(codec, bytes) == line;
}

// The first character of line the encoding cannot carry; false when no
// single character is to blame.
bool firstUnencodable(QTextCodec *codec, int codeSet, const QString &line, QString *character)
{
    for (int i = 0; i < line.size(); ++i) {
        const bool pair
            = line.at(i).isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate();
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
    return QStringLiteral("U+")
           + QString::number(codePoint, 16).toUpper().rightJustified(4, QLatin1Char('0'));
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

bool writeAndCheck(const QByteArray &path, const QByteArray &bytes)
{
    QByteArray again;
    return NativeFile::writeInPlace(path, bytes) && NativeFile::read(path, &again) && again == bytes;
}

// Removes an old ".bak" (a link there is removed, not followed). A
// read-only one is made writable first where the system asks for that.
bool removeBackup(const QByteArray &backup)
{
    const bool link = NativeFile::isSymLink(backup);
    const NativeFile::Type type = NativeFile::type(backup);
    if (type == NativeFile::Missing && !link)
        return true;
    if (NativeFile::remove(backup))
        return true;
    if (link || type != NativeFile::Regular)
        return false;
    NativeFile::setPermissions(backup, NativeFile::permissions(backup) | 0600);
    return NativeFile::remove(backup);
}

// Keeps the old bytes as a new file backup, with the old file's permission
// bits, and reads it back; a backup that is not complete is removed.
bool writeBackup(const QByteArray &backup, const QByteArray &oldBytes, quint32 attributes)
{
    if (!removeBackup(backup))
        return false;
    if (!NativeFile::writeNew(backup, oldBytes))
        return false;
    QByteArray again;
    if (!NativeFile::read(backup, &again) || again != oldBytes) {
        NativeFile::remove(backup);
        return false;
    }
    if (attributes != InvalidFileAttributes)
        NativeFile::setPermissions(backup, attributes);
    return true;
}

// Writes bytes to the file path names (in the system's bytes; shownPath is
// the same path for messages). The file is written in place: a link keeps
// pointing at it, hard links keep sharing it, its owner stays. So that a
// failed write never leaves a cut-off file behind, the new bytes are first
// tried on a temporary copy, the old bytes are kept in path + ".bak" and in
// memory, the written file is read back, and the old bytes go back in if it
// does not hold the new ones. attributes (the permission bits at load) are
// set again afterwards.
PreviewFile::SaveResult writeKeepingTheFile(const QByteArray &path, const QString &shownPath,
                                            const QByteArray &bytes, quint32 attributes, QString *error)
{
    const QByteArray target = NativeFile::resolvedPath(path);
    const NativeFile::Type type = NativeFile::type(target);
    const bool existed = type != NativeFile::Missing;
    // A device or a pipe is neither read back nor copied: its reading may
    // never end.
    const bool regular = type != NativeFile::Other;
    const QString failed = QStringLiteral("セーブ中にエラーが発生しました");
    QByteArray oldBytes;
    if ((existed && regular && !NativeFile::read(target, &oldBytes))
        || (regular && NativeFile::probeSpace(target, bytes) == NativeFile::DoesNotFit)) {
        *error = failed;
        return PreviewFile::OpenFailed;
    }
    const QByteArray backup = path + ".bak";
    const QString shownBackup = shownPath + QStringLiteral(".bak");
    const bool backedUp = !oldBytes.isEmpty();
    if (backedUp && !writeBackup(backup, oldBytes, NativeFile::permissions(target))) {
        *error = QStringLiteral(" %1\n　　　　　　↓　　　　　\n %2\nリネーム失敗しました。")
                     .arg(shownPath, shownBackup);
        return PreviewFile::RenameFailed;
    }

    // A read-only file is made writable for the write; its bits come back below.
    const quint32 current = NativeFile::permissions(target);
    const bool madeWritable = existed && current != InvalidFileAttributes && !(current & 0200)
                              && NativeFile::setPermissions(target, current | 0200);
    const bool written = regular ? writeAndCheck(target, bytes) : NativeFile::writeInPlace(target, bytes);
    bool restored = true;
    if (!written) {
        if (!existed)
            NativeFile::remove(target);
        else if (regular)
            restored = writeAndCheck(target, oldBytes);
    }
    if (existed && attributes != InvalidFileAttributes)
        NativeFile::setPermissions(target, attributes & 0777);
    else if (madeWritable)
        NativeFile::setPermissions(target, current);
    if (!written) {
        *error = failed;
        if (!restored && backedUp)
            *error += QStringLiteral("（元の内容は %1 に残っています）").arg(shownBackup);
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
    state.lossy = writer.write(hasMark ? mark : QByteArray(), state.lines, state.lineBreaks) != bytes
                  || holdsBlockSeparators(decoded);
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
    if (!NativeFile::read(NativePath::toNative(path), &bytes)) {
        // What detection answers for a file it cannot open.
        state.codeSet = settings.newfile_codeset;
        return state;
    }
    int lineBreak = LineBreak::CrLf;
    bool bom = false;
    state.codeSet = detectEncoding(bytes, settings, &lineBreak, &bom);
    if (state.codeSet < CodeSet::Default)
        return state;
    state.attributes = NativeFile::permissions(NativePath::toNative(path));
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
    const QByteArray nativePath = NativePath::toNative(path);
    if (!codec || !NativeFile::read(nativePath, &bytes))
        return state;
    state.attributes = NativeFile::permissions(nativePath);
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

PreviewFile::SaveResult PreviewFile::save(PreviewFileState &state, const QString &text, QString *errorText)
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
        error = QStringLiteral("%1\nは %2 として読み込んだときに文字に変換できないバイト列がありました。\n"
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
            error = QStringLiteral("%1\nの %2 行目の文字「%3」（%4）は %5 で表せません。\n"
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
    const QVector<qint8> breaks
        = LineDiff::breaksAfterEdit(state.lines, state.lineBreaks, lines, state.lineBreak);
    const QByteArray mark = state.bom ? byteOrderMark(codec, state.codeSet) : QByteArray();
    const QByteArray bytes = LineWriter(codec, state.codeSet).write(mark, lines, breaks);

    const SaveResult written
        = writeKeepingTheFile(NativePath::toNative(path), path, bytes, state.attributes, &error);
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
