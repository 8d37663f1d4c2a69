#ifndef NATIVEPATH_H
#define NATIVEPATH_H

#include <QByteArray>
#include <QString>

// File names as the system gives them (bytes) and as this program shows
// them (text), with one reversible escape between the two, so that every
// name can be shown, written into the result text and a log, and still lead
// back to its file.
//
// The shown form of a byte name is its UTF-8 text, except:
//   - a byte that is not part of a well-formed UTF-8 sequence (a Shift-JIS
//     name, a stray 0xFF) is shown as "\x" and two lower-case hex digits;
//   - a control character (U+0000-U+001F, U+007F, U+0080-U+009F) and the
//     line and paragraph separators U+2028 and U+2029 are shown as the
//     "\xHH" escapes of their UTF-8 bytes, so that no name can start a new
//     line in the result text or in a view;
//   - a backslash is shown doubled, "\\".
// Every other character stands for itself. Reading a shown name back, "\\"
// gives a backslash, "\x" + two hex digits (either case) gives that byte,
// and a backslash followed by anything else stays a backslash, so a path
// typed by hand with a single backslash still names what it says.
//
// Stateless; any thread.
class NativePath
{
public:
    // The shown form of a name or path in the system's bytes.
    static QString toDisplay(const QByteArray &native);
    static QString toDisplay(const char *native, qsizetype length);

    // The system's bytes of a shown name or path. This is the call that
    // turns a path read back from a result line, a log or a message into
    // the file it names (open, list, hand to another program).
    static QByteArray toNative(const QString &shown);

    // The shown form of a text that may not be in shown form yet (a path
    // typed by the user, an entry of a file list): the same bytes, with
    // control characters escaped. Leaves a shown form unchanged.
    static QString normalized(const QString &text) { return toDisplay(toNative(text)); }
};

#endif
