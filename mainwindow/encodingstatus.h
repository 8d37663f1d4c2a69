#ifndef ENCODINGSTATUS_H
#define ENCODINGSTATUS_H

#include <QString>

class QLabel;
class QStatusBar;
struct TextFileState;

// The permanent field beside the status bar's message that names the
// encoding, byte-order mark and line break of the previewed file, whether
// the user chose the encoding, whether its decoding was lossy, so that a
// file read in the wrong encoding is seen and can be opened again in the
// right one, and whether the preview holds unsaved edits. Main thread only.
class EncodingStatus
{
public:
    // Adds the field (object name "previewEncoding") to bar, which owns it.
    explicit EncodingStatus(QStatusBar *bar);

    // Describes file; an empty field for a file that is not shown.
    void show(const TextFileState &file);
    // The preview holds edits not yet saved: the field says "編集中".
    void setEdited(bool edited);
    void clear();

private:
    void render();

    QLabel *field; // owned by the status bar
    QString facts; // the file's encoding text; empty: no file
    bool edited = false;
};

#endif
