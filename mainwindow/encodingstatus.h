#ifndef ENCODINGSTATUS_H
#define ENCODINGSTATUS_H

class QLabel;
class QStatusBar;
struct TextFileState;

// The permanent field beside the status bar's message that names the
// encoding, byte-order mark and line break of the previewed file, whether
// the user chose the encoding, and whether its decoding was lossy, so that a
// file read in the wrong encoding is seen and can be opened again in the
// right one. Main thread only.
class EncodingStatus
{
public:
    // Adds the field (object name "previewEncoding") to bar, which owns it.
    explicit EncodingStatus(QStatusBar *bar);

    // Describes file; an empty field for a file that is not shown.
    void show(const TextFileState &file);
    void clear();

private:
    QLabel *field; // owned by the status bar
};

#endif
