// The byte offset of each hit line in its file: found by the one-file scan
// in raw bytes and in decoded text, in every encoding, over several blocks
// and a long line, and written into the export records.
#include <QtTest>

#include <QTemporaryDir>
#include <QTextCodec>

#include "engine/filematches.h"
#include "engine/matchexport.h"
#include "engine/onefilescan.h"
#include "engine/searchplan.h"
#include "tests/engine/searchharness.h"

class TestMatchOffset : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    ScanSettings settings;

    // The found file of a search of bytes for k1, or null.
    FileMatches *scanBytes(const QByteArray &bytes, const QString &k1, int flg, const QString &name = "x.txt")
    {
        const QString path = dir.path() + "/" + name;
        writeFile(path, bytes);
        SearchPlan plan(QStringList(), QStringLiteral("*"), k1, QString(), QString(), 0, flg, false, true,
                        false, settings);
        OneFileScan scan(plan);
        const ScanOutcome outcome = scan.scan(path);
        if (outcome.kind != ScanOutcome::Found)
            return nullptr;
        outcome.file->fileLine = name;
        return outcome.file;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        settings.bigsize = 16;
    }

    // In every encoding, with each kind of break, a mark or none, the
    // plain keyword (found in the bytes where the form allows) and an
    // expression (decoded whole): the bytes at each hit's offset are its
    // line.
    void offsetPointsAtTheLine_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<QString>("k1");
        QTest::addColumn<int>("flg");
        const QList<QPair<QByteArray, bool>> encodings{
            {"UTF-8", false},   {"UTF-8", true},        {"Shift-JIS", false},
            {"EUC-JP", false},  {"ISO-2022-JP", false}, {"UTF-16LE", true},
            {"UTF-16BE", true}, {"UTF-32LE", true},     {"UTF-32BE", true}};
        for (const auto &e : encodings) {
            const QByteArray name = e.first + (e.second ? " mark" : "");
            QTest::newRow(name + ", plain") << e.first << e.second << "key" << 0;
            QTest::newRow(name + ", expression")
                << e.first << e.second << "kex|key" << int(SearchFlag::Regexp);
            QTest::newRow(name + ", Shift-JIS's whole-block decoding")
                << e.first << e.second << QString::fromUtf8("日本") << 0;
        }
    }
    void offsetPointsAtTheLine()
    {
        QFETCH(QByteArray, codec);
        QFETCH(bool, bom);
        QFETCH(QString, k1);
        QFETCH(int, flg);
        QString text;
        // The first breaks are LFs: the detector reads a short Japanese
        // file with a CRLF at its first break as Shift-JIS.
        const QStringList breaks{"\n", "\n", "\r\n", "\n", "\r", "\n"};
        for (int i = 0; i < 6; ++i)
            text += QString::fromUtf8("日本語のテキストです key %1").arg(i) + breaks.at(i);
        text += QString::fromUtf8("最後 key 日本");
        const QByteArray bytes = encode(text, codec.constData(), bom);
        std::unique_ptr<FileMatches> file(scanBytes(bytes, k1, flg));
        QVERIFY(file);
        QCOMPARE(file->matches.size(), 7);
        QTextCodec *c = QTextCodec::codecForName(codec);
        for (const LineMatch &m : file->matches) {
            QVERIFY2(m.offset() >= 0, qPrintable(QString::number(m.line())));
            const QByteArray line = encode(m.text(), codec.constData());
            // ISO-2022-JP ends a line in ASCII: the escape back comes before
            // the break, so a line's bytes hold its text and that escape.
            const QByteArray at = bytes.mid(int(m.offset()), line.size());
            QCOMPARE(c->toUnicode(at), m.text());
        }
    }

    // The records of hits: a UTF-8 file, a UTF-16 file with a mark and CRLF
    // breaks, Shift-JIS with CRLF, a hit in a later block of a large file,
    // a long line's hit, and a large UTF-16 file whose lines' offsets the
    // scan cannot tell (read as decoded text).
    void offsetsInTheRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("k1");
        QTest::addColumn<int>("flg");
        QTest::addColumn<QString>("record");
        QTest::newRow("UTF-8") << QByteArray("x\n\xe6\x97\xa5 key\n") << "key" << 0
                               << QString::fromUtf8("x.txt\tUTF-8\tLF\t2\t2\t4\t2\t3\t日 key\n");
        QTest::newRow("UTF-16 with a mark, CRLF")
            << encode(QStringLiteral("x\r\nkey\r\n"), "UTF-16LE", true) << "k.y" << int(SearchFlag::Regexp)
            << "x.txt\tUTF-16LE BOM\tCRLF\t2\t8\t1\t0\t3\tkey\n";
        QTest::newRow("the first line after a mark")
            << encode(QStringLiteral("key\nx\n"), "UTF-8", true) << "key" << 0
            << "x.txt\tUTF-8 BOM\tLF\t1\t3\t1\t0\t3\tkey\n";
        QTest::newRow("the first line after a UTF-32 mark, decoded")
            << encode(QStringLiteral("key\n"), "UTF-32BE", true) << "k.y" << int(SearchFlag::Regexp)
            << "x.txt\tUTF-32BE BOM\tLF\t1\t4\t1\t0\t3\tkey\n";
        QTest::newRow("Shift-JIS, CRLF")
            << encode(QString::fromUtf8("日本語\r\nxx\r\nthe key\r\n"), "Shift-JIS") << "key" << 0
            << "x.txt\tShift-JIS\tCRLF\t3\t12\t5\t4\t3\tthe key\n";
        QByteArray large;
        for (int i = 0; i < 200000; ++i)
            large += i == 150000
                         ? QByteArray("line key 150001\n")
                         : QByteArray("filler ") + QByteArray::number(i + 1).rightJustified(8, '0') + '\n';
        QTest::newRow("a later block of a large file")
            << large << "key" << 0 << "x.txt\tUTF-8\tLF\t150001\t2400000\t6\t5\t3\tline key 150001\n";
        QTest::newRow("an expression in a later block")
            << large << "kex|key" << int(SearchFlag::Regexp)
            << "x.txt\tUTF-8\tLF\t150001\t2400000\t6\t5\t3\tline key 150001\n";
        QTest::newRow("a long line") << QByteArray("ab\n") + QByteArray(1 << 21, 'y') + "\nkey\n"
                                     << "key" << 0 << "x.txt\tUTF-8\tLF\t3\t2097156\t1\t0\t3\tkey\n";
        QTest::newRow("a large UTF-16 file")
            << encode("x\n" + QString(600000, 'y') + "\nkey\n", "UTF-16LE", true) << "key" << 0
            << "x.txt\tUTF-16LE BOM\tLF\t3\t\t1\t0\t3\tkey\n";
    }
    void offsetsInTheRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, k1);
        QFETCH(int, flg);
        QFETCH(QString, record);
        std::unique_ptr<FileMatches> file(scanBytes(bytes, k1, flg));
        QVERIFY(file);
        QCOMPARE(MatchExport::fileRecords(MatchExport::Tsv, *file).join('\n') + '\n', record);
    }
};

QTEST_GUILESS_MAIN(TestMatchOffset)
#include "tst_matchoffset.moc"
