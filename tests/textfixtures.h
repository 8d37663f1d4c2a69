#ifndef TEXTFIXTURES_H
#define TEXTFIXTURES_H

// Fixture text the encoding tests share: Japanese text in every encoding the
// program reads, with each line break, and files named by system bytes.

#include <QByteArray>
#include <QString>
#include <QTextCodec>
#include <QVector>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

// Bytes of text in a codec, without a header.
inline QByteArray encodedBy(const char *codecName, const QString &text)
{
    QTextCodec *codec = QTextCodec::codecForName(codecName);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->fromUnicode(text.constData(), text.size(), &state);
}

// A paragraph of Japanese and ASCII, longer than the quick Shift-JIS rule's
// 2048 bytes, so that detection decides by the full rules; "abc" on every
// other line.
inline QString longJapaneseText(const QString &lineBreak)
{
    QString text;
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("検索ツールは Shift-JIS と UTF-8 のファイルを読みます。") + lineBreak;
        text += QStringLiteral("半角と全角が混じった行: abc ＡＢＣ 123") + lineBreak;
    }
    return text;
}

// An encoding as a codec makes it, as the status field names it, and its
// byte-order mark where it has one.
struct EncodingForm
{
    const char *codec;
    const char *label;
    QByteArray mark;
};

inline QVector<EncodingForm> encodingForms()
{
    return {
        {"Shift-JIS", "Shift-JIS", {}},
        {"EUC-JP", "EUC-JP", {}},
        {"ISO 2022-JP", "ISO-2022-JP", {}},
        {"UTF-8", "UTF-8", QByteArray::fromHex("efbbbf")},
        {"UTF-16BE", "UTF-16BE", QByteArray::fromHex("feff")},
        {"UTF-16LE", "UTF-16LE", QByteArray::fromHex("fffe")},
        {"UTF-32BE", "UTF-32BE", QByteArray::fromHex("0000feff")},
        {"UTF-32LE", "UTF-32LE", QByteArray::fromHex("fffe0000")},
    };
}

struct LineBreakForm
{
    const char *name;
    const char *text;
};

inline QVector<LineBreakForm> lineBreakForms()
{
    return {{"CR", "\r"}, {"LF", "\n"}, {"CRLF", "\r\n"}};
}

// Files named by bytes that need not be UTF-8, beside the QString helpers.
inline QByteArray readNative(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return QByteArray("<missing>");
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, int(n));
    ::close(fd);
    return bytes;
}

inline void writeNative(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}

#endif
