#ifndef INIBYTES_H
#define INIBYTES_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// Carries the bytes of an ini file that QSettings with the UTF-8 codec would
// change through a read and a write: bytes that are not UTF-8 (a value in
// another encoding) become U+FFFD, characters outside the basic plane are
// dropped, a byte-order mark at the start of a value vanishes. Before
// QSettings sees a file, each byte of such a sequence in a value is replaced
// by a private-use character (U+F780 + byte - 0x80); after it wrote the
// file, those characters become the bytes again. Values read through the
// escaped file are turned back into the text they spell where that is valid
// UTF-8 (fromIni), and text to be written is escaped the same way (toIni),
// so a read and a write keep every byte, in keys of any owner. Characters
// of the escape range found in the file are escaped as well and stay
// escaped in memory: there an escape character always stands for one byte
// (a character of that range typed by the user is written as that byte).
class IniBytes
{
public:
    // The file's bytes with every value's troublesome sequences escaped;
    // section headers and key names are left as they are.
    static QByteArray escapeFile(const QByteArray &bytes);
    // The escaped characters of every value turned back into their bytes;
    // section headers and key names are left as they are, so that
    // restoreFile(escapeFile(bytes)) == bytes for any bytes.
    static QByteArray restoreFile(const QByteArray &bytes);

    // A value read from an escaped file, with the escapes that spell valid
    // UTF-8 turned into their characters; escapes of other bytes stay.
    static QString fromIni(const QString &value);
    static QStringList fromIni(const QStringList &values);
    // A value to be written, escaped as escapeFile would escape its bytes.
    static QString toIni(const QString &value);
    static QStringList toIni(const QStringList &values);
};

#endif
