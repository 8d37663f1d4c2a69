#include "previewfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextDocument>

#include "engine/encodingdetection.h"
#include "platform/fileattributes.h"

namespace {

const int codeSetIso2022Jp = 3;
const int firstUnicodeCodeSet = 4;   // UTF-8 to UTF-32LE carry a byte-order mark
const int lastCodeSet = 8;

QTextCodec *codecFor(int codeSet)
{
    if (codeSet == 0)
        return QTextCodec::codecForLocale();
    if (codeSet < 0 || codeSet > lastCodeSet)
        return nullptr;
    return QTextCodec::codecForName(codeNames[codeSet]);
}

QString codecLabel(int codeSet, QTextCodec *codec)
{
    if (codeSet > 0 && codeSet <= lastCodeSet)
        return QString::fromLatin1(codeNames[codeSet]);
    return codec ? QString::fromLatin1(codec->name()) : QString::number(codeSet);
}

// Decodes the whole file. The conversion state makes the Unicode codecs take
// a leading byte-order mark as a header and drop it; bytes of a sequence cut
// off by the end of the file stay in the state and are not part of the text.
QString decode(QTextCodec *codec, const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    return codec->toUnicode(bytes.constData(), bytes.size(), &state);
}

// Encodes without any header; the caller adds the byte-order mark. The
// ISO-2022-JP encoder does not return to ASCII at the end of its input, but
// it does before a line break, so a "\n" is encoded along and dropped again:
// the text then ends in ASCII as a well-formed file does.
QByteArray encode(QTextCodec *codec, int codeSet, const QString &text, int *invalidChars)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QByteArray bytes;
    if (codeSet == codeSetIso2022Jp && !text.isEmpty()) {
        const QString closed = text + QLatin1Char('\n');
        bytes = codec->fromUnicode(closed.constData(), closed.size(), &state);
        bytes.chop(1);
    } else {
        bytes = codec->fromUnicode(text.constData(), text.size(), &state);
    }
    if (invalidChars)
        *invalidChars = state.invalidChars;
    return bytes;
}

QByteArray byteOrderMark(QTextCodec *codec, int codeSet, bool bom)
{
    if (!bom || codeSet < firstUnicodeCodeSet)
        return QByteArray();
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QChar mark(QChar::ByteOrderMark);
    return codec->fromUnicode(&mark, 1, &state);
}

// True when every character of text survives encoding: the encoder reports no
// invalid character and decoding its bytes gives text back. The second test
// is needed because not every replacement is counted (the UTF-8 encoder
// writes "?" for a lone surrogate and reports nothing), and a best-fit
// mapping to a similar character looks like a success.
bool encodesExactly(QTextCodec *codec, int codeSet, const QString &text, QByteArray *bytes)
{
    int invalid = 0;
    *bytes = encode(codec, codeSet, text, &invalid);
    return invalid == 0 && decode(codec, *bytes) == text;
}

// The first character of text the encoding cannot carry, with its line
// (from 1); false when no single character is to blame.
bool firstUnencodable(QTextCodec *codec, int codeSet, const QString &text, QString *character, int *line)
{
    int lineNumber = 1;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n')) {
            ++lineNumber;
            continue;
        }
        const int length = (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        const QString one = text.mid(i, length);
        QByteArray ignored;
        if (!encodesExactly(codec, codeSet, one, &ignored)) {
            *character = one;
            *line = lineNumber;
            return true;
        }
        i += length - 1;
    }
    return false;
}

QString codePointLabel(const QString &character)
{
    const uint codePoint = character.size() == 2 ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                                                 : character.at(0).unicode();
    return QStringLiteral("U+") + QString::number(codePoint, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// The document keeps "\n" as its only line separator: "\r\n" pairs and lone
// "\r" become "\n", so a CRLF file and an LF file get the same block numbers
// and a save can put the file's own line break back in one place.
QString withNewlines(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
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

} // namespace

QString PreviewFile::lineBreakString(int lineBreak)
{
    switch (lineBreak) {
    case 0:
        return QStringLiteral("\r");
    case 1:
        return QStringLiteral("\n");
    default:
        return QStringLiteral("\r\n");
    }
}

PreviewLoadResult PreviewFile::load(const QString &path, const ScanSettings &settings)
{
    PreviewLoadResult result;
    result.text = QStringLiteral("%1プレビューできません。").arg(path);

    int lineBreak = 2;
    bool bom = false;
    result.codeSet = getFileCodeSet(path, &lineBreak, &bom, settings);
    if (result.codeSet < 0)
        return result;
    result.lineBreak = lineBreak;
    result.bom = bom;

    QTextCodec *codec = codecFor(result.codeSet);
    QFile file(path);
    if (!codec || !file.open(QIODevice::ReadOnly))
        return result;
    result.attributes = getFileAttributes(path);
    const QByteArray bytes = file.readAll();
    file.close();

    const QString decoded = decode(codec, bytes);
    // Lossy when the text, written back unedited, would not give the file's
    // own bytes: invalid sequences turned into replacement characters, a
    // sequence cut off at the end, or byte pairs the codec maps onto the same
    // character as another pair. Comparing the bytes catches all of them,
    // also for the Japanese codecs, which do not count invalid input.
    const QByteArray again = byteOrderMark(codec, result.codeSet, bom) + encode(codec, result.codeSet, decoded, nullptr);
    result.lossy = again != bytes || holdsBlockSeparators(decoded);
    result.text = withNewlines(decoded);
    result.shown = true;
    return result;
}

PreviewFile::SaveResult PreviewFile::save(const QString &path, const QString &text, int codeSet, int lineBreak, bool bom,
                                          quint32 attributes, bool lossy, QString *errorText)
{
    QString ignoredText;
    QString &error = errorText ? *errorText : ignoredText;
    error.clear();
    if (path.isEmpty())
        return NoPath;

    // A preview that does not hold the file's own text must never reach the
    // file: everything below is checked before the old file is touched, so a
    // refusal leaves the file and its ".bak" exactly as they were.
    QTextCodec *codec = codecFor(codeSet);
    if (codeSet < 0) {
        error = QStringLiteral("%1\nはプレビューできなかったファイルなので保存しません。").arg(path);
        return Refused;
    }
    if (!codec) {
        error = QStringLiteral("%1\nの文字コード（%2）を扱えないため保存しませんでした。").arg(path, codecLabel(codeSet, codec));
        return Refused;
    }
    if (lossy) {
        error = QStringLiteral("%1\nは %2 として読み込んだときに文字に変換できないバイト列がありました。\n"
                               "保存すると編集していない部分まで元の内容が失われるため、保存しませんでした。")
                    .arg(path, codecLabel(codeSet, codec));
        return Refused;
    }

    const QString lines = withNewlines(text);
    QString broken = lines;
    if (lineBreak != 1)
        broken.replace(QLatin1Char('\n'), lineBreakString(lineBreak));
    QByteArray body;
    if (!encodesExactly(codec, codeSet, broken, &body)) {
        QString character;
        int line = 0;
        if (firstUnencodable(codec, codeSet, lines, &character, &line)) {
            error = QStringLiteral("%1\nの %2 行目の文字「%3」（%4）は %5 で表せません。\n"
                                   "保存すると文字が失われるため、保存しませんでした。")
                        .arg(path)
                        .arg(line)
                        .arg(character, codePointLabel(character), codecLabel(codeSet, codec));
        } else {
            error = QStringLiteral("%1\nには %2 で表せない文字が含まれています。\n"
                                   "保存すると文字が失われるため、保存しませんでした。")
                        .arg(path, codecLabel(codeSet, codec));
        }
        return Refused;
    }
    const QByteArray bytes = byteOrderMark(codec, codeSet, bom) + body;

    const QFileInfo info(path);
    const bool existed = info.exists();
    const QString backup = path + QStringLiteral(".bak");
    bool renamed = false;
    if (existed && info.size() > 0) {
        if (QFileInfo::exists(backup)) {
            setFileAttributes(backup, getFileAttributes(backup) | 0600);
            QFile::remove(backup);
        }
        if (!QFile::rename(path, backup)) {
            error = QStringLiteral(" %1\n　　　　　　↓　　　　　\n %2\nリネーム失敗しました。").arg(path, backup);
            return RenameFailed;
        }
        renamed = true;
    }

    QFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (written) {
        written = file.write(bytes) == bytes.size() && file.flush();
        file.close();
        written = written && file.error() == QFileDevice::NoError;
    }
    if (!written) {
        // The old content is only in the ".bak" now; a half-written file in
        // its place would pass for the real one, so put the old file back.
        if (renamed) {
            QFile::remove(path);
            QFile::rename(backup, path);
        }
        error = QStringLiteral("セーブ中にエラーが発生しました");
        return OpenFailed;
    }
    if (existed && attributes != InvalidFileAttributes)
        setFileAttributes(path, attributes & 0777);
    return Saved;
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
