#include "textfile.h"

#include <QCryptographicHash>
#include <QTextCodec>

#include "engine/encodingdetection.h"
#include "engine/encodingfacts.h"
#include "engine/encodingtraits.h"
#include "engine/textdecoder.h"
#include "platform/fileopen.h"
#include "platform/filereplace.h"
#include "platform/nativefile.h"
#include "platform/nativepath.h"
#include "textfile/linediff.h"
#include "textfile/linewriter.h"
#include "textfile/savejournal.h"

namespace {

// The name of codeSet in a refusal: the codec's name.
QString codecLabel(int codeSet, QTextCodec *codec)
{
    if (EncodingTraits::isFileCodeSet(codeSet))
        return QString::fromLatin1(EncodingTraits::of(codeSet).codecName);
    return codec ? QString::fromLatin1(codec->name()) : QString::number(codeSet);
}

// What a load of the file at the system's path read: its bytes and its
// record from the open's own fstat, so the record and the bytes describe
// one file even when another is renamed into place meanwhile.
bool readRecorded(const QByteArray &nativePath, QByteArray *bytes, FileRecord *record)
{
    FileOpen opened;
    if (opened.open(NativePath::toDisplay(nativePath)) != FileOpen::Opened)
        return false;
    *bytes = opened.file().readAll();
    *record = FileRecord::ofOpen(opened);
    return opened.file().error() == QFileDevice::NoError;
}

QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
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

// True when every character of line survives encoding: the encoder reports
// no invalid character and decoding its bytes gives the line back. The
// second test is needed because not every replacement is counted (the UTF-8
// encoder writes "?" for a lone surrogate and reports nothing), and a
// best-fit mapping to a similar character looks like a success.
bool encodesExactly(QTextCodec *codec, int codeSet, const QString &line)
{
    int invalid = 0;
    const QByteArray bytes = LineWriter::encodeLine(codec, codeSet, line, &invalid);
    return invalid == 0 && decode(codec, bytes) == LineWriter::withJisForms(codec, codeSet, line);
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

// The file written: the save's message for every outcome of the replace.
TextFile::SaveResult replaceBytes(TextFileState &state, const QByteArray &bytes, SaveJournal *journal,
                                  QString *error)
{
    const QByteArray path = NativePath::toNative(state.path);
    FileReplace::Plan plan = FileReplace::plan(path);
    const QString marker = journal ? journal->begin(state.path, plan) : QString();
    const FileReplace::Result result = FileReplace::replace(plan, bytes, state.attributes, [&] {
        if (journal)
            journal->touching(marker);
    });
    if (journal)
        journal->end(marker);
    const QString failed = QStringLiteral("セーブ中にエラーが発生しました");
    switch (result) {
    case FileReplace::Replaced:
        return TextFile::Saved;
    case FileReplace::NotPermitted:
        *error = QStringLiteral("書き込み権限がありません: %1").arg(state.path);
        return TextFile::NotPermitted;
    case FileReplace::BackupFailed:
        *error = QStringLiteral(" %1\n　　　　　　↓　　　　　\n %2\nリネーム失敗しました。")
                     .arg(state.path, state.path + QStringLiteral(".bak"));
        return TextFile::RenameFailed;
    case FileReplace::WriteFailed:
        *error = failed;
        return TextFile::OpenFailed;
    case FileReplace::Damaged:
        *error
            = failed
              + QStringLiteral("（元の内容は %1 に残っています）").arg(state.path + QStringLiteral(".bak"));
        return TextFile::OpenFailed;
    }
    return TextFile::OpenFailed;
}

// Fills state from the file's bytes read in codeSet. hasMark: the bytes start
// with the encoding's byte-order mark; writeMark: a save writes one.
void decodeInto(TextFileState &state, const QByteArray &bytes, bool hasMark, bool writeMark)
{
    QTextCodec *codec = TextDecoder::codecOf(state.codeSet);
    if (!codec)
        return;
    const EncodingTraits &traits = EncodingTraits::of(state.codeSet);
    const QByteArray mark = traits.mark();
    const QString decoded = decode(codec, hasMark ? bytes.mid(mark.size()) : bytes);
    splitLines(decoded, &state.lines, &state.lineBreaks);
    state.bom = writeMark && traits.hasMark();
    state.lineBreak = dominantLineBreak(state.lineBreaks);
    // Lossy when the lines, written back unedited, would not give the file's
    // own bytes: invalid sequences turned into replacement characters, a
    // sequence cut off at the end, or byte pairs the codec maps onto the same
    // character as another pair. Comparing the bytes catches all of them,
    // also for the Japanese codecs, which do not count invalid input.
    const LineWriter writer(codec, state.codeSet);
    state.lossy = writer.write(hasMark ? mark : QByteArray(), state.lines, state.lineBreaks) != bytes
                  || holdsBlockSeparators(decoded);
    state.digest = digestOf(bytes);
    state.shown = true;
}

} // namespace

QString TextEncoding::label() const
{
    return EncodingFacts::codeSetLabel(codeSet, bom);
}

QString TextFileState::displayText() const
{
    if (!shown)
        return QStringLiteral("%1プレビューできません。").arg(path);
    return lines.join(QLatin1Char('\n'));
}

bool TextFileState::mixedLineBreaks() const
{
    for (const qint8 kind : lineBreaks) {
        if (kind != lineBreaks.first())
            return true;
    }
    return false;
}

TextFileState TextFile::load(const QString &path, const ScanSettings &settings)
{
    TextFileState state;
    state.path = path;
    QByteArray bytes;
    const QByteArray nativePath = NativePath::toNative(path);
    if (!readRecorded(nativePath, &bytes, &state.record)) {
        // What detection answers for a file it cannot open.
        state.codeSet = settings.newfile_codeset;
        return state;
    }
    int lineBreak = LineBreak::CrLf;
    bool bom = false;
    state.codeSet = detectEncoding(bytes, settings, &lineBreak, &bom);
    if (state.codeSet < CodeSet::Default)
        return state;
    state.attributes = NativeFile::permissions(nativePath);
    decodeInto(state, bytes, bom, bom);
    return state;
}

TextFileState TextFile::loadAs(const QString &path, TextEncoding encoding)
{
    TextFileState state;
    state.path = path;
    state.codeSet = encoding.codeSet;
    state.codeSetChosen = true;
    QByteArray bytes;
    QTextCodec *codec = TextDecoder::codecOf(encoding.codeSet);
    const QByteArray nativePath = NativePath::toNative(path);
    if (!codec || !readRecorded(nativePath, &bytes, &state.record))
        return state;
    state.attributes = NativeFile::permissions(nativePath);
    const QByteArray mark = EncodingTraits::of(encoding.codeSet).mark();
    const bool hasMark = !mark.isEmpty() && bytes.startsWith(mark);
    decodeInto(state, bytes, hasMark, hasMark || encoding.bom);
    return state;
}

QVector<TextEncoding> TextFile::encodingChoices()
{
    QVector<TextEncoding> choices;
    for (const int codeSet : EncodingTraits::choosable()) {
        choices.append({codeSet, false});
        if (EncodingTraits::of(codeSet).markOptional)
            choices.append({codeSet, true});
    }
    return choices;
}

TextFile::SaveResult TextFile::save(TextFileState &state, const QString &text, QString *errorText,
                                    SaveJournal *journal)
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
    QTextCodec *codec = TextDecoder::codecOf(state.codeSet);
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
    const QByteArray mark = state.bom ? EncodingTraits::of(state.codeSet).mark() : QByteArray();
    const QByteArray bytes = LineWriter(codec, state.codeSet).write(mark, lines, breaks);

    const SaveResult written = replaceBytes(state, bytes, journal, &error);
    if (written != Saved)
        return written;
    state.lines = lines;
    state.lineBreaks = breaks;
    // The file now: a save by rename gave it a new inode.
    FileOpen opened;
    if (opened.open(path) == FileOpen::Opened) {
        state.record = FileRecord::ofOpen(opened);
        state.digest = digestOf(bytes);
    }
    return Saved;
}

bool TextFile::restoreBackup(const QString &path, const QString &backup)
{
    QByteArray bytes;
    if (!NativeFile::read(NativePath::toNative(backup), &bytes))
        return false;
    FileReplace::Plan plan = FileReplace::plan(NativePath::toNative(path));
    plan.backup.clear();
    return FileReplace::replace(plan, bytes, InvalidFileAttributes, nullptr) == FileReplace::Replaced;
}

bool TextFile::changedOnDisk(const TextFileState &state)
{
    if (!state.record.known())
        return false;
    FileOpen opened;
    if (opened.open(state.path) != FileOpen::Opened)
        return true;
    if (!FileRecord::ofOpen(opened).sameStateAs(state.record))
        return true;
    const QByteArray bytes = opened.file().readAll();
    return opened.file().error() != QFileDevice::NoError || digestOf(bytes) != state.digest;
}

QString TextFile::statusText(const TextFileState &state)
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
