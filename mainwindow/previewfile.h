#ifndef PREVIEWFILE_H
#define PREVIEWFILE_H

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include "engine/scansettings.h"
#include "engine/searchtypes.h"
#include "platform/fileattributes.h"

class QTextDocument;

// An encoding the user can choose for a file instead of the detected one.
// bom asks for a byte-order mark; a file that starts with the mark of the
// chosen Unicode encoding keeps it whatever bom says.
struct PreviewEncoding
{
    int codeSet = CodeSet::Utf8;
    bool bom = false;

    // "Shift-JIS", "UTF-8 BOM", "UTF-16LE", ...
    QString label() const;
};

// Everything the preview learnt about a file when it loaded it, and all a
// save needs to write it back: the window keeps this value while the file is
// shown and hands it to PreviewFile::save.
struct PreviewFileState
{
    QString path;       // the file as the user named it, in shown form (NativePath); a link stays a link
    bool shown = false; // read and decoded; false: displayText() is "cannot preview"
    int codeSet = CodeSet::Unknown;  // index into codeNames; negative = refused by detection
    bool codeSetChosen = false;      // the user chose the encoding (loadAs), not detection
    bool bom = false;                // a byte-order mark is written before the text
    int lineBreak = LineBreak::CrLf; // the break a new line gets: the file's own kind
    QStringList lines;               // the text as loaded (or last saved), split at its line breaks
    QVector<qint8> lineBreaks;       // lineBreaks[i] ends lines[i]; the last line has none
    // Permission bits at load (platform/fileattributes.h).
    quint32 attributes = InvalidFileAttributes;
    bool lossy = true; // the text cannot be written back as the bytes it came from

    // The lines with "\n" between them (the preview document's text), or
    // "%1プレビューできません。" with the path for a file that was not shown.
    QString displayText() const;
    // True when the file's lines do not all end with the same kind of break.
    bool mixedLineBreaks() const;
};

// Loading a previewed file and writing an edited preview back to it, in the
// file's own encoding, byte-order mark and line breaks, line by line: a save
// changes only the bytes of the lines that were edited. No widgets: the
// window shows the texts this class returns. Main thread (it reads nothing
// shared, but the window is its only caller).
class PreviewFile
{
public:
    enum SaveResult {
        Saved,        // written; the window shows "セーブしました"
        NoPath,       // empty path: nothing done
        RenameFailed, // the old bytes could not become path + ".bak"; errorText: the box text
        OpenFailed,   // the file could not be opened or written; errorText holds the status text
        Refused       // nothing written, no ".bak" made: errorText says why (box titled "morfind")
    };

    // Reads the whole file read-only, detects its encoding and line break
    // and decodes it. path is in shown form (NativePath): an escaped name
    // reaches the file of those bytes. The open never blocks and only a
    // regular file is read, so a fifo or device is refused at once. For a
    // refused or unreadable file, shown is false.
    static PreviewFileState load(const QString &path, const ScanSettings &settings);

    // Reads the file in the encoding the user chose. The save writes it back
    // in that encoding under the same guard as a detected one.
    static PreviewFileState loadAs(const QString &path, PreviewEncoding encoding);

    // The encodings offered for loadAs, in menu order.
    static QVector<PreviewEncoding> encodingChoices();

    // Writes text (lines separated by "\n", "\r\n" or "\r") to the file of
    // state. Each line that was not edited keeps its bytes and its own line
    // break; a new line gets state.lineBreak. The old bytes are first copied
    // to path + ".bak" (an old ".bak" is removed); the file itself is
    // written in place, so a symbolic link keeps pointing at it and hard
    // links keep sharing it, and its permission bits recorded at load are
    // restored. Refuses, writing nothing, when the file was not shown, its
    // decoding was lossy or text holds a character the encoding cannot
    // represent. On success state describes the file as it now is. Every
    // file operation works on the system's bytes of state.path, so the save
    // writes the very file the load read.
    static SaveResult save(PreviewFileState &state, const QString &text, QString *errorText);

    // The permanent status field's text for the file: encoding, byte-order
    // mark and line break, e.g. "EUC-JP · LF", "UTF-16LE BOM · CRLF",
    // "UTF-8 · 混在" for mixed breaks, "(指定)" after a chosen encoding and
    // "· 破損あり" when the decode was lossy. Empty for a file not shown.
    static QString statusText(const PreviewFileState &state);

    // The document's text for save(): its lines joined with "\n", each exactly
    // as the document holds it. Use this rather than toPlainText(), which
    // turns no-break spaces into plain spaces and would change the file.
    static QString documentText(const QTextDocument *document);

    // "\r", "\n" or "\r\n" for CR, LF, CRLF; "\r\n" for anything else.
    static QString lineBreakString(int lineBreak);
};

#endif
