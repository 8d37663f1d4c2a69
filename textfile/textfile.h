#ifndef TEXTFILE_H
#define TEXTFILE_H

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include "engine/filerecord.h"
#include "engine/scansettings.h"
#include "engine/searchtypes.h"
#include "platform/fileattributes.h"

class SaveJournal;

// An encoding the user can choose for a file instead of the detected one.
// bom asks for a byte-order mark; a file that starts with the mark of the
// chosen Unicode encoding keeps it whatever bom says.
struct TextEncoding
{
    int codeSet = CodeSet::Utf8;
    bool bom = false;

    // "Shift-JIS", "UTF-8 BOM", "UTF-16LE", ...
    QString label() const;
};

// Everything a load learnt about a file, and all a save needs to write it
// back: the caller keeps this value while the file is shown and hands it to
// TextFile::save.
struct TextFileState
{
    QString path;       // the file as the user named it, in shown form (NativePath); a link stays a link
    bool shown = false; // read and decoded; false: displayText() is "cannot preview"
    int codeSet = CodeSet::Unknown;  // a CodeSet value; negative = refused by detection
    bool codeSetChosen = false;      // the user chose the encoding (loadAs), not detection
    bool bom = false;                // a byte-order mark is written before the text
    int lineBreak = LineBreak::CrLf; // the break a new line gets: the file's own kind
    QStringList lines;               // the text as loaded (or last saved), split at its line breaks
    QVector<qint8> lineBreaks;       // lineBreaks[i] ends lines[i]; the last line has none
    // Permission bits at load (platform/fileattributes.h).
    quint32 attributes = InvalidFileAttributes;
    bool lossy = true; // the text cannot be written back as the bytes it came from
    // The file as it was read (or last written): identity, size and time,
    // and a digest of its bytes, which changedOnDisk compares.
    FileRecord record;
    QByteArray digest;

    // The lines with "\n" between them (the preview document's text), or
    // "%1プレビューできません。" with the path for a file that was not shown.
    QString displayText() const;
    // True when the file's lines do not all end with the same kind of break.
    bool mixedLineBreaks() const;
};

// Loading one of the user's text files and writing an edited text back to
// it, in the file's own encoding, byte-order mark and line breaks, line by
// line: a save changes only the bytes of the lines that were edited, and a
// crash during it leaves the old or the new bytes (FileReplace). No widgets
// and no document: the caller shows the texts this class returns. Main
// thread (it reads nothing shared, but a save's step hook is process-wide).
class TextFile
{
public:
    enum SaveResult {
        Saved,        // written; the window shows "セーブしました"
        NoPath,       // empty path: nothing done
        RenameFailed, // the old bytes could not become path + ".bak"; errorText: the box text
        OpenFailed,   // the file could not be opened or written; errorText holds the status text
        Refused,      // nothing written, no ".bak" made: errorText says why (box titled "morfind")
        NotPermitted  // the file may not be written: nothing written, no ".bak"; errorText: the status text
    };

    // Reads the whole file read-only, detects its encoding and line break
    // and decodes it. path is in shown form (NativePath): an escaped name
    // reaches the file of those bytes. The open never blocks and only a
    // regular file is read, so a fifo or device is refused at once. For a
    // refused or unreadable file, shown is false.
    static TextFileState load(const QString &path, const ScanSettings &settings);

    // Reads the file in the encoding the user chose. The save writes it back
    // in that encoding under the same guard as a detected one.
    static TextFileState loadAs(const QString &path, TextEncoding encoding);

    // The encodings offered for loadAs, in menu order.
    static QVector<TextEncoding> encodingChoices();

    // Writes text (lines separated by "\n", "\r\n" or "\r") to the file of
    // state. Each line that was not edited keeps its bytes and its own line
    // break; a new line gets state.lineBreak. The old bytes are kept in
    // path + ".bak", and the file is replaced as FileReplace does: a new
    // file renamed over it where that keeps everything of it, else written
    // in place, so a symbolic link keeps pointing at it and hard links keep
    // sharing it. Refuses, writing nothing, when the file was not shown, its
    // decoding was lossy, text holds a character the encoding cannot
    // represent, or the file may not be written. journal, when given, holds
    // a marker of the save while it runs. On success state describes the
    // file as it now is. Every file operation works on the system's bytes of
    // state.path, so the save writes the very file the load read.
    static SaveResult save(TextFileState &state, const QString &text, QString *errorText,
                           SaveJournal *journal = nullptr);

    // Puts the bytes of backup (the ".bak" of an interrupted save) back into
    // the file at path, as a save would, without making a ".bak" of what is
    // there now. Both paths in shown form.
    static bool restoreBackup(const QString &path, const QString &backup);

    // True when the file is no longer what state was read from: another
    // file in its place, another size or time, or (when those agree)
    // other bytes. False for a file that was not read.
    static bool changedOnDisk(const TextFileState &state);

    // The permanent status field's text for the file: encoding, byte-order
    // mark and line break, e.g. "EUC-JP · LF", "UTF-16LE BOM · CRLF",
    // "UTF-8 · 混在" for mixed breaks, "(指定)" after a chosen encoding and
    // "· 破損あり" when the decode was lossy. Empty for a file not shown.
    static QString statusText(const TextFileState &state);
};

#endif
