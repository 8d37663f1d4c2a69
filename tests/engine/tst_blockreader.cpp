// A large file's blocks: whole lines cut at the last break a read brings
// (a CR at a window's end waits for the byte after it), a line longer than a
// window in parts, the file offset of each block, the breaks counted, the
// encoding decided again after a plain ASCII head, and a file that grows
// past the limit while it is read.
#include <QtTest>

#include <QBuffer>
#include <QTextCodec>

#include "engine/lineblockreader.h"
#include "engine/searchtypes.h"
#include "engine/textdecoder.h"

namespace {

QString escaped(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

// Reads content as a loader does: the first window is the probe's head, the
// reader goes on from there. One line per block: its kind, where it starts
// in the file (Bytes), the breaks counted, its text, and whether it is the
// last block or ends its line; then what the reader decided at the end.
QString blocksOf(const QByteArray &content, int code, int window, qint64 limit, uint sample)
{
    QBuffer file;
    file.setData(content);
    file.open(QIODevice::ReadOnly);
    const QByteArray head = file.read(window);
    QTextCodec *codec = TextDecoder::codecFor(code, head.constData(), head.size());
    LineBlockReader reader(file, head, codec, limit, window, true, sample, 2048);
    QString out;
    LineBlockReader::Block block;
    while (reader.next(block)) {
        switch (block.kind) {
        case LineBlockReader::Bytes:
            out += QStringLiteral("bytes @%1").arg(block.offset);
            out += QStringLiteral(" %1: %2")
                       .arg(block.breaks)
                       .arg(escaped(block.codec->toUnicode(block.bytes)));
            break;
        case LineBlockReader::Text:
            out += QStringLiteral("text %1: %2").arg(block.breaks).arg(escaped(block.text));
            break;
        case LineBlockReader::LongPart:
            out += QStringLiteral("part %1: %2").arg(block.breaks).arg(escaped(block.text));
            break;
        }
        if (block.last)
            out += QStringLiteral(" (last)");
        if (block.lineEnds)
            out += QStringLiteral(" (line ends)");
        out += QLatin1Char('\n');
    }
    if (reader.overLimit())
        out += QStringLiteral("over the limit\n");
    if (reader.decidedCodeSet() != CodeSet::Unknown)
        out += QStringLiteral("decided %1\n").arg(reader.decidedCodeSet());
    return out;
}

} // namespace

class TestBlockReader : public QObject
{
    Q_OBJECT

private slots:
    void blocks_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("window");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("blocks");

        QTest::newRow("lines across windows, every break kind") << QByteArray("one\ntwo\r\nthree\rfour\n"
                                                                              "five six\r\nseven\r\r\neight\n"
                                                                              "nine")
                                                                << int(CodeSet::Utf8) << 8 << qint64(1000)
                                                                << "bytes @0 1: one\\n\n"
                                                                   "bytes @4 2: two\\r\\nthree\\r\n"
                                                                   "bytes @15 1: four\\n\n"
                                                                   "bytes @20 1: five six\\r\\n\n"
                                                                   "bytes @30 2: seven\\r\\r\\n\n"
                                                                   "bytes @38 1: eight\\n\n"
                                                                   "bytes @44 0: nine (last)\n";
        // The first window ends between the CR and the LF of a CRLF: the CR
        // is not a break of its own.
        QTest::newRow("CRLF split by a window's end")
            << QByteArray("ab\ncdef\r\nxy\n") << int(CodeSet::Utf8) << 8 << qint64(1000)
            << "bytes @0 1: ab\\n\n"
               "bytes @3 2: cdef\\r\\nxy\\n (last)\n";
        QTest::newRow("a line longer than a window, in parts")
            << QByteArray("ab\n0123456789abcdefghij\r\nend\n") << int(CodeSet::Utf8) << 8 << qint64(1000)
            << "bytes @0 1: ab\\n\n"
               "part 0: 01234567\n"
               "part 0: 89abcdef\n"
               "part 1: ghij (line ends)\n"
               "bytes @25 1: end\\n (last)\n";
        // A window's end inside a character: the next part begins with it.
        QTest::newRow("Shift-JIS line longer than a window")
            << QByteArray("\x83\x65\x83\x58\x83\x67\n\x93\xfa\x96\x7b\x8c\xea\n") << int(CodeSet::ShiftJis)
            << 5 << qint64(1000)
            << QString::fromUtf8("part 0: テス\n"
                                 "part 1: ト (line ends)\n"
                                 "bytes @7 1: 日本語\\n (last)\n");
        QTest::newRow("grows past the limit")
            << QByteArray("line one\nline two\nline three\n") << int(CodeSet::Utf8) << 10 << qint64(20)
            << "bytes @0 1: line one\\n\n"
               "bytes @9 1: line two\\n\n"
               "over the limit\n";
    }
    void blocks()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, code);
        QFETCH(int, window);
        QFETCH(qint64, limit);
        QFETCH(QString, blocks);
        QCOMPARE(blocksOf(content, code, window, limit, 4), blocks);
    }

    // After a plain ASCII head the encoding is decided again at the first
    // byte above 0x7F or ESC: Shift-JIS further on is still read in raw
    // blocks, ISO-2022-JP is decoded from there on.
    void encodingDecidedPastThePlainHead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("blocks");
        const QByteArray plain = "plain ascii line\n";
        QTest::newRow("Shift-JIS") << plain + plain + "\x83\x65\x83\x58\x83\x67\x82\xc5\x82\xb7\n" + plain
                                   << QString::fromUtf8("bytes @0 1: plain ascii line\\n\n"
                                                        "bytes @17 2: plain ascii line\\nテストです\\n\n"
                                                        "bytes @45 1: plain ascii line\\n (last)\n"
                                                        "decided 1\n");
        QTest::newRow("ISO-2022-JP") << plain + plain + "\x1b$B%F%9%H\x1b(B\n" + plain
                                     << QString::fromUtf8("bytes @0 1: plain ascii line\\n\n"
                                                          "text 2: plain ascii line\\nテスト\\n\n"
                                                          "text 1: plain ascii line\\n (last)\n"
                                                          "decided 3\n");
    }
    void encodingDecidedPastThePlainHead()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, blocks);
        QCOMPARE(blocksOf(content, CodeSet::Utf8, 20, 1000, 16), blocks);
    }
};

QTEST_GUILESS_MAIN(TestBlockReader)
#include "tst_blockreader.moc"
