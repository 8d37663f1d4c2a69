// Either Unicode form of a JIS variant character typed into a file of a
// legacy Japanese encoding is saved as the character's JIS code; a character
// the encoding truly lacks is still refused, and the file keeps its bytes.
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "engine/scansettings.h"
#include "settings/appfolder.h"
#include "textfile/textfile.h"

class TestFolding : public QObject
{
    Q_OBJECT

    QTemporaryDir appDir, work;

    static QByteArray readBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(appDir.isValid() && work.isValid());
        setAppFolder(appDir.path() + QLatin1Char('/'));
    }

    void variantIsSavedAsItsJisCode_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("codeSet");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("saved");
        // Line 1 "日" and line 2 as typed, in each file's own breaks.
        const QByteArray sjis("\x93\xfa\r\nabc\r\n"), euc("\xc6\xfc\nabc\n"),
            iso("\x1b$BF|\x1b(B\r\nabc\r\n");
        struct Row
        {
            const char *name;
            QByteArray file;
            int codeSet;
            ushort typed;
            QByteArray saved;
        };
        const Row rows[] = {
            {"wave dash in Shift-JIS", sjis, 1, 0x301C, "\x93\xfa\r\na\x81\x60\x62\r\n"},
            {"full-width tilde in Shift-JIS", sjis, 1, 0xFF5E, "\x93\xfa\r\na\x81\x60\x62\r\n"},
            {"minus in Shift-JIS", sjis, 1, 0x2212, "\x93\xfa\r\na\x81\x7c\x62\r\n"},
            {"full-width hyphen in Shift-JIS", sjis, 1, 0xFF0D, "\x93\xfa\r\na\x81\x7c\x62\r\n"},
            {"double bar in Shift-JIS", sjis, 1, 0x2016, "\x93\xfa\r\na\x81\x61\x62\r\n"},
            {"dash in Shift-JIS", sjis, 1, 0x2014, "\x93\xfa\r\na\x81\x5c\x62\r\n"},
            {"cent in Shift-JIS", sjis, 1, 0x00A2, "\x93\xfa\r\na\x81\x91\x62\r\n"},
            {"pound in Shift-JIS", sjis, 1, 0x00A3, "\x93\xfa\r\na\x81\x92\x62\r\n"},
            {"not in Shift-JIS", sjis, 1, 0x00AC, "\x93\xfa\r\na\x81\xca\x62\r\n"},
            {"wave dash in EUC-JP", euc, 2, 0x301C, "\xc6\xfc\na\xa1\xc1\x62\n"},
            {"full-width tilde in EUC-JP", euc, 2, 0xFF5E, "\xc6\xfc\na\xa1\xc1\x62\n"},
            {"minus in EUC-JP", euc, 2, 0xFF0D, "\xc6\xfc\na\xa1\xdd\x62\n"},
            {"wave dash in ISO-2022-JP", iso, 3, 0x301C, "\x1b$BF|\x1b(B\r\na\x1b$B!A\x1b(Bb\r\n"},
            {"full-width tilde in ISO-2022-JP", iso, 3, 0xFF5E, "\x1b$BF|\x1b(B\r\na\x1b$B!A\x1b(Bb\r\n"},
        };
        for (const Row &r : rows)
            QTest::newRow(r.name) << r.file << r.codeSet << QString(QChar(r.typed)) << r.saved;
    }
    void variantIsSavedAsItsJisCode()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, codeSet);
        QFETCH(QString, typed);
        QFETCH(QByteArray, saved);
        const QString path = work.filePath(QStringLiteral("typed.txt"));
        writeBytes(path, file);
        TextFileState loaded = TextFile::load(path, ScanSettings());
        QCOMPARE(loaded.codeSet, codeSet);
        QString error;
        QCOMPARE(TextFile::save(loaded, QStringLiteral("日\na") + typed + QStringLiteral("b\n"), &error),
                 TextFile::Saved);
        QCOMPARE(error, QString());
        QCOMPARE(readBytes(path), saved);
    }

    // A character without a JIS code is refused as before, with the file
    // left as it was.
    void characterWithoutJisCodeIsStillRefused()
    {
        const QString path = work.filePath(QStringLiteral("refused.txt"));
        const QByteArray file("\x93\xfa\r\nabc\r\n");
        writeBytes(path, file);
        TextFileState loaded = TextFile::load(path, ScanSettings());
        QString error;
        QCOMPARE(TextFile::save(loaded, QStringLiteral("日\n〜한\n"), &error), TextFile::Refused);
        QVERIFY2(error.contains(QStringLiteral("「한」（U+D55C）は Shift-JIS で表せません")),
                 qPrintable(error));
        QCOMPARE(readBytes(path), file);
    }
};

QTEST_GUILESS_MAIN(TestFolding)
#include "tst_folding.moc"
