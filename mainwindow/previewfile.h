#ifndef PREVIEWFILE_H
#define PREVIEWFILE_H

#include <QString>

class QTextDocument;

// What the preview's save needs of its document; the file itself is read
// and written by TextFile. Main thread.
class PreviewFile
{
public:
    // The document's text for TextFile::save: its lines joined with "\n",
    // each exactly as the document holds it. Use this rather than
    // toPlainText(), which turns no-break spaces into plain spaces and would
    // change the file.
    static QString documentText(const QTextDocument *document);
};

#endif
