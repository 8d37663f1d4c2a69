#ifndef PREVIEWFILE_H
#define PREVIEWFILE_H

#include <QString>
#include <QtGlobal>

#include "engine/scansettings.h"

class QTextDocument;

// What the preview learnt about a file when it loaded it; the window keeps
// codeSet, lineBreak, bom, attributes and lossy and hands them back to save().
struct PreviewLoadResult
{
    bool shown = false;       // the file was read and decoded; false: text is the "cannot preview" text
    QString text;             // the preview text, one "\n" between lines whatever the file's line breaks
    int codeSet = -1;         // getFileCodeSet's answer (index into codeNames); negative = refused
    int lineBreak = 2;        // 0 CR, 1 LF, 2 CRLF, as detection reported it
    bool bom = false;         // the file starts with a byte-order mark
    quint32 attributes = 0;   // permission bits of the file at load (platform/fileattributes.h)
    bool lossy = true;        // the text cannot be written back as the bytes it came from
};

// Loading a previewed file and writing an edited preview back to it, in the
// file's own encoding, line breaks and byte-order mark. No widgets: the
// window shows the texts this class returns. Main thread (it reads nothing
// shared, but the window is its only caller).
class PreviewFile
{
public:
    enum SaveResult {
        Saved,          // written; the window shows "セーブしました"
        NoPath,         // empty path: nothing done
        RenameFailed,   // the old file could not become path + ".bak"; errorText holds the box text
        OpenFailed,     // the file could not be opened or written; errorText holds the status text
        Refused         // nothing written, no ".bak" made: errorText says why (box titled "morfind")
    };

    // Detects the file's encoding and line break (getFileCodeSet) and, when
    // detection accepts it, reads the whole file read-only and decodes it.
    // For a refused or unreadable file, shown is false and text is
    // "%1プレビューできません。" with the path.
    static PreviewLoadResult load(const QString &path, const ScanSettings &settings);

    // Writes text to path through the code set's codec, with the line-break
    // string of lineBreak and a byte-order mark when bom is set. The old file
    // becomes path + ".bak" first (an old ".bak" is made writable and
    // removed); the permission bits recorded at load are restored after the
    // write. Lines of text may be separated by "\n", "\r\n" or "\r".
    // Refuses, writing nothing, when the file was not shown, its decoding was
    // lossy or text holds a character the encoding cannot represent.
    static SaveResult save(const QString &path, const QString &text, int codeSet, int lineBreak, bool bom,
                           quint32 attributes, bool lossy, QString *errorText);

    // The document's text for save(): its lines joined with "\n", each exactly
    // as the document holds it. Use this rather than toPlainText(), which
    // turns no-break spaces into plain spaces and would change the file.
    static QString documentText(const QTextDocument *document);

    // "\r", "\n" or "\r\n" for 0, 1, 2; "\r\n" for anything else.
    static QString lineBreakString(int lineBreak);
};

#endif
