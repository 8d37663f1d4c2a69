// The replace written into the user's files.
#include "replacer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QTextCodec>

#include "engine/encodingtraits.h"
#include "engine/textdecoder.h"
#include "platform/fileattributes.h"
#include "platform/filereplace.h"
#include "platform/nativefile.h"
#include "platform/nativepath.h"
#include "textfile/linewriter.h"
#include "textfile/replacejournal.h"
#include "textfile/textfile.h"

namespace {

QString decode(QTextCodec *codec, const QByteArray &bytes)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->toUnicode(bytes.constData(), bytes.size(), &state);
}

// The bytes of line in the file's encoding, or an empty QByteArray (null)
// when a character of it cannot be written: character receives the first.
QByteArray encodeExactly(QTextCodec *codec, int codeSet, const QString &line, QString *character)
{
    int invalid = 0;
    const QByteArray bytes = LineWriter::encodeLine(codec, codeSet, line, &invalid);
    if (invalid == 0 && decode(codec, bytes) == line)
        return bytes.isNull() ? QByteArray("") : bytes;
    for (int i = 0; i < line.size(); ++i) {
        const bool pair
            = line.at(i).isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate();
        const QString one = line.mid(i, pair ? 2 : 1);
        int bad = 0;
        const QByteArray encoded = LineWriter::encodeLine(codec, codeSet, one, &bad);
        if (bad != 0 || decode(codec, encoded) != one) {
            *character = one;
            break;
        }
        i += pair ? 1 : 0;
    }
    return QByteArray();
}

QString codePointLabel(const QString &character)
{
    const uint codePoint = character.size() == 2 ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                                                 : character.at(0).unicode();
    return QStringLiteral("U+")
           + QString::number(codePoint, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// Why the file may not be written, or empty: a read-only file or folder is
// left alone even where this process could write it anyway.
QString writeRefusal(const QString &path)
{
    const QByteArray target = NativeFile::resolvedPath(NativePath::toNative(path));
    NativeFile::Status file, folder;
    const int slash = target.lastIndexOf('/');
    const QByteArray folderPath = slash > 0 ? target.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    if (!NativeFile::status(target, &file) || (file.mode & 0222) == 0 || !NativeFile::mayWrite(target))
        return QStringLiteral("書き込み権限がありません: %1").arg(path);
    if (!NativeFile::status(folderPath, &folder) || (folder.mode & 0222) == 0)
        return QStringLiteral("フォルダが読み取り専用のため置換しませんでした: %1").arg(path);
    return QString();
}

// The file's bytes with the checked lines exchanged: every byte outside
// them is copied from the old bytes. False when the old lines do not lie
// where their own encoding says (the file would not be rebuilt exactly).
bool splice(const Replacer::Prepared &p, const QVector<qint8> &breaks, QTextCodec *codec, int codeSet,
            int markSize, QByteArray *out)
{
    QByteArray breakBytes[3];
    const char *breakText[3] = {"\r", "\n", "\r\n"};
    for (int kind = 0; kind < 3; ++kind)
        breakBytes[kind]
            = LineWriter::encodeLine(codec, codeSet, QString::fromLatin1(breakText[kind]), nullptr);
    out->clear();
    qsizetype at = markSize;
    out->append(p.oldBytes.left(markSize));
    for (int i = 0; i < p.oldLines.size(); ++i) {
        const QByteArray old = LineWriter::encodeLine(codec, codeSet, p.oldLines.at(i), nullptr);
        if (p.oldBytes.mid(at, old.size()) != old)
            return false;
        out->append(p.newLines.at(i) == p.oldLines.at(i)
                        ? old
                        : LineWriter::encodeLine(codec, codeSet, p.newLines.at(i), nullptr));
        at += old.size();
        if (i < breaks.size()) {
            const QByteArray &lineBreak = breakBytes[breaks.at(i)];
            if (p.oldBytes.mid(at, lineBreak.size()) != lineBreak)
                return false;
            out->append(lineBreak);
            at += lineBreak.size();
        }
    }
    return at == p.oldBytes.size();
}

// The checked lines into p.newLines, each confirmed unchanged in the file
// and encodable; false with p's status and message set otherwise.
bool applyLines(const ReplaceFile &file, QTextCodec *codec, int codeSet, Replacer::Prepared &p)
{
    p.newLines = p.oldLines;
    for (const ReplaceLine &line : file.lines) {
        if (!line.checked || line.after == line.before)
            continue;
        if (line.line < 1 || line.line > p.oldLines.size() || p.oldLines.at(line.line - 1) != line.before) {
            p.status = Replacer::Changed;
            p.message = QStringLiteral("検索後に変更されたため置換しませんでした: %1").arg(file.path);
            return false;
        }
        QString character;
        if (encodeExactly(codec, codeSet, line.after, &character).isNull()) {
            p.message
                = QStringLiteral("%1\nの %2 行目の文字「%3」（%4）は %5 で表せないため置換しませんでした。")
                      .arg(file.path)
                      .arg(line.line)
                      .arg(character, character.isEmpty() ? QString() : codePointLabel(character),
                           EncodingFacts::codeSetLabel(codeSet, false));
            return false;
        }
        p.newLines[line.line - 1] = line.after;
        ++p.hits;
    }
    return true;
}

bool sameFileAsSearched(const ReplaceFile &file, const TextFileState &state)
{
    return state.record.sameStateAs(file.record) && state.codeSet == file.record.encoding.codeSet;
}

} // namespace

int Replacer::Outcome::filesWritten() const
{
    int n = 0;
    for (const Prepared &p : files)
        n += p.status == Written ? 1 : 0;
    return n;
}

int Replacer::Outcome::hitsReplaced() const
{
    int n = 0;
    for (const Prepared &p : files)
        n += p.status == Written ? p.hits : 0;
    return n;
}

Replacer::Prepared Replacer::prepare(const ReplaceFile &file)
{
    Prepared p;
    p.path = file.path;
    const int codeSet = file.record.encoding.codeSet;
    QTextCodec *codec = TextDecoder::codecOf(codeSet);
    const TextFileState state = TextFile::loadAs(file.path, TextEncoding{codeSet, file.record.encoding.bom});
    if (!state.shown || !codec || !sameFileAsSearched(file, state)) {
        p.status = Changed;
        p.message = QStringLiteral("検索後に変更されたため置換しませんでした: %1").arg(file.path);
        return p;
    }
    EncodingFacts facts; // as the search detected it, not as a chosen encoding
    facts.codeSet = codeSet;
    facts.bom = state.bom;
    facts.lineBreak = state.lineBreak;
    facts.mixedLineBreaks = state.mixedLineBreaks();
    p.encoding = facts.text();
    if (state.lossy) {
        p.message = QStringLiteral("%1\nは %2 として読み込むと元のバイト列に戻らないため置換しませんでした。")
                        .arg(file.path, EncodingFacts::codeSetLabel(codeSet, state.bom));
        return p;
    }
    p.oldLines = state.lines;
    const QByteArray mark = state.bom ? EncodingTraits::of(codeSet).mark() : QByteArray();
    p.oldBytes = LineWriter(codec, codeSet).write(mark, state.lines, state.lineBreaks);
    if (QCryptographicHash::hash(p.oldBytes, QCryptographicHash::Sha1) != state.digest) {
        p.status = Changed;
        p.message = QStringLiteral("検索後に変更されたため置換しませんでした: %1").arg(file.path);
        return p;
    }
    if (!applyLines(file, codec, codeSet, p))
        return p;
    if (p.hits == 0) {
        p.status = Unchanged;
        return p;
    }
    // Two ways to the new bytes must agree: the old bytes with the replaced
    // lines exchanged, and the whole text written afresh.
    if (!splice(p, state.lineBreaks, codec, codeSet, mark.size(), &p.newBytes)
        || p.newBytes != LineWriter(codec, codeSet).write(mark, p.newLines, state.lineBreaks)) {
        p.message = QStringLiteral("%1\nを置換前と同じバイト列で書き戻せないため置換しませんでした。")
                        .arg(file.path);
        return p;
    }
    p.status = Ready;
    return p;
}

namespace {

// A batch of files is journalled with one sync before any of them is
// touched; its size bounds the bytes held at once.
constexpr qint64 kBatchBytes = 64 << 20;
constexpr int kBatchFiles = 256;

// Writes one prepared and journalled file; a file in a folder renamed into
// is noted in folders, which are synced once each after the batch.
void writePrepared(Replacer::Prepared &p, QHash<QByteArray, QByteArray> &folders)
{
    const QByteArray native = NativePath::toNative(p.path);
    FileReplace::Plan plan = FileReplace::plan(native);
    plan.backup.clear(); // the journal holds the old bytes, synced
    plan.syncFolder = false;
    const FileReplace::Result result = FileReplace::replace(plan, p.newBytes, InvalidFileAttributes, nullptr);
    folders.insert(plan.target.left(plan.target.lastIndexOf('/') + 1), plan.target);
    // FileReplace reads the new bytes back from the disk before they take
    // the file's place (or, in place, before the old ones are let go).
    if (result == FileReplace::Replaced) {
        p.status = Replacer::Written;
        return;
    }
    // Damaged: an in-place write failed half way; the old bytes go back.
    if (result == FileReplace::Damaged) {
        FileReplace::Plan back = FileReplace::plan(native);
        back.backup.clear();
        FileReplace::replace(back, p.oldBytes, InvalidFileAttributes, nullptr);
    }
    p.status = Replacer::Failed;
    p.message = result == FileReplace::NotPermitted
                    ? QStringLiteral("書き込み権限がありません: %1").arg(p.path)
                    : QStringLiteral("置換中にエラーが発生しました: %1").arg(p.path);
}

// A replace under way: the journal, opened with the first file to write,
// and what became of every file, by its place in the request.
struct Run
{
    Run(const QString &folder, int keep, const std::function<bool()> &cancelled)
        : journal(folder)
        , keep(keep)
        , cancelled(cancelled)
    {
    }

    ReplaceJournal journal;
    int keep;
    const std::function<bool()> &cancelled;
    bool open = false;
    bool stopped = false;
    int written = 0;
    QMap<int, Replacer::Prepared> done;

    void writeBatch(QVector<QPair<int, Replacer::Prepared>> &batch);
};

void Run::writeBatch(QVector<QPair<int, Replacer::Prepared>> &batch)
{
    if (batch.isEmpty())
        return;
    bool journalled = !stopped && (open || (open = journal.begin(keep)));
    for (const auto &item : qAsConst(batch)) {
        const Replacer::Prepared &p = item.second;
        journalled = journalled
                     && journal.add({p.path, p.oldBytes,
                                     QCryptographicHash::hash(p.newBytes, QCryptographicHash::Sha1)});
    }
    journalled = journalled && journal.sync();
    QHash<QByteArray, QByteArray> folders;
    for (auto &item : batch) {
        Replacer::Prepared &p = item.second;
        if (!stopped && cancelled && cancelled())
            stopped = true;
        if (stopped) {
            p.status = Replacer::Cancelled;
            p.message = QStringLiteral("中止したため置換しませんでした: %1").arg(p.path);
        } else if (!journalled) {
            p.status = Replacer::Failed;
            p.message = QStringLiteral("置換の記録を書けないため置換しませんでした: %1").arg(p.path);
        } else {
            if (written > 0)
                ReplaceJournal::betweenFiles();
            writePrepared(p, folders);
            written += p.status == Replacer::Written ? 1 : 0;
        }
        p.oldBytes.clear();
        p.newBytes.clear();
        done.insert(item.first, p);
    }
    for (const QByteArray &target : qAsConst(folders))
        NativeFile::syncFolderOf(target);
    batch.clear();
}

} // namespace

Replacer::Outcome Replacer::run(const QVector<ReplaceFile> &files, const QString &folder, int keep,
                                const std::function<bool()> &cancelled)
{
    Run run(folder, keep, cancelled);
    QVector<QPair<int, Prepared>> batch;
    qint64 held = 0;
    for (int i = 0; i < files.size(); ++i) {
        const ReplaceFile &file = files.at(i);
        if (file.checkedCount() == 0)
            continue;
        Prepared p = prepare(file);
        const QString refusal = p.status == Ready ? writeRefusal(p.path) : QString();
        if (!refusal.isEmpty()) {
            p.status = Refused;
            p.message = refusal;
        }
        if (p.status == Ready) {
            held += p.oldBytes.size() + p.newBytes.size();
            batch.append({i, p});
            if (held >= kBatchBytes || batch.size() >= kBatchFiles) {
                run.writeBatch(batch);
                held = 0;
            }
        } else if (p.status != Unchanged) {
            run.done.insert(i, p);
        }
    }
    run.writeBatch(batch);
    Outcome outcome;
    outcome.files = run.done.values().toVector();
    if (run.open) {
        run.journal.finish();
        outcome.journal = run.journal.fileName();
    }
    return outcome;
}
