/*
 * Checks that a text file survives the way from disk into a QPlainTextEdit and back, and that a
 * save which would lose characters is refused with the old bytes intact. A typical test writes raw
 * bytes, loads them with PreviewFile::load, puts the text into an edit, and hands the document
 * back to PreviewFile::save together with the code set, line break, byte-order mark, attributes
 * and lossy flag from the load. It then compares the file, and often its ".bak", byte for byte.
 * The slots ending in _data supply the rows for the test of the same name, and init() gives each
 * row an empty folder, so no files carry over.
 */
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

#include "engine/scansettings.h"
#include "mainwindow/previewfile.h"
#include "platform/fileattributes.h"
#include "settings/appfolder.h"

namespace {

// The marker text keeps a file that cannot be opened apart from an empty one, which returns an
// empty array. A comparison against expected bytes then fails visibly instead of passing by
// chance.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// A failed check here records the failure but returns only from this helper, so the calling test
// runs on with whatever is on disk.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// ASCII text in a code unit of `unit` bytes, written out by hand so the
// expected files do not come from the codecs under test.
QByteArray wide(const char *ascii, int unit, bool bigEndian)
{
    QByteArray out;
    for (const char *c = ascii; *c; ++c) {
        // The unit starts as zero bytes and the character goes into its last byte for big endian,
        // its first for little endian. With unit 2, 'a' becomes 00 61 or 61 00; with unit 1 both
        // cases pick index 0.
        QByteArray one(unit, '\0');
        one[bigEndian ? unit - 1 : 0] = *c;
        out += one;
    }
    return out;
}

// One line of a fixture: ASCII before, the Japanese part, ASCII after.
struct Line
{
    const char *before;
    bool japanese;
    const char *after;
};

// Builds a whole file: the byte-order mark once, then each line with its break, the last line
// included. The Japanese parts arrive already encoded and are copied as they are; only the ASCII
// parts and the break go through wide(). Pass -1 as editedLine to use the unedited Japanese part
// throughout, since no index matches it.
QByteArray fileBytes(const QList<Line> &lines, const QByteArray &japanese, const QByteArray &edited, int editedLine,
                     const char *lineBreak, int unit, bool bigEndian, const QByteArray &bom)
{
    QByteArray out = bom;
    for (int i = 0; i < lines.size(); ++i) {
        const Line &line = lines.at(i);
        out += wide(line.before, unit, bigEndian);
        if (line.japanese)
            out += (i == editedLine) ? edited : japanese;
        out += wide(line.after, unit, bigEndian);
        out += wide(lineBreak, unit, bigEndian);
    }
    return out;
}

// Saves with exactly what the load reported, as the round trip depends on it. The text comes from
// documentText() and not from toPlainText(), which would alter some characters on the way.
PreviewFile::SaveResult saveDocument(const QString &path, const QPlainTextEdit &edit, const PreviewLoadResult &loaded,
                                     QString *error)
{
    return PreviewFile::save(path, PreviewFile::documentText(edit.document()), loaded.codeSet, loaded.lineBreak,
                             loaded.bom, loaded.attributes, loaded.lossy, error);
}

// The block number counts from 0. The cursor starts at the beginning of the block and selects up
// to its end, without the separator that follows, so insertText() swaps the text and the number of
// blocks stays the same as long as the new text has no break.
void replaceLine(QPlainTextEdit &edit, int block, const QString &text)
{
    QTextCursor cursor(edit.document()->findBlockByNumber(block));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

} // namespace

class TestPreviewFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void roundTripInEveryEncoding_data();
    void roundTripInEveryEncoding();
    void uneditedSaveIsByteIdentical_data();
    void uneditedSaveIsByteIdentical();
    void crlfTextIsNotSavedAsCrCrLf_data();
    void crlfTextIsNotSavedAsCrCrLf();
    void lossyDecodeIsNeverSaved_data();
    void lossyDecodeIsNeverSaved();
    void unrepresentableCharacterIsNeverSaved_data();
    void unrepresentableCharacterIsNeverSaved();
    void permissionsSurviveTheSave_data();
    void permissionsSurviveTheSave();
    void saveFailuresLeaveTheOldFile();
    void missingFileHasNoAttributes();

private:
    // Lives as long as the test object and serves as the application folder for the whole run,
    // whereas work is replaced for every row.
    QTemporaryDir appDir;
    QScopedPointer<QTemporaryDir> work;
    // Left at its defaults and passed to each load; the missing-file row also reads its expected
    // code set from here, so changing a value would affect both sides.
    ScanSettings settings;
};

void TestPreviewFile::initTestCase()
{
    QVERIFY(appDir.isValid());
    // Qt Test calls this slot once before the others, so the application folder already points
    // into the temporary directory when the first load runs.
    setAppFolder(appDir.path() + QLatin1Char('/'));
}

void TestPreviewFile::init()
{
    // Qt Test calls this before every test function and every data row. The reset destroys the
    // previous QTemporaryDir, which deletes its folder, so a ".bak" from one row cannot be
    // mistaken for the result of the next.
    work.reset(new QTemporaryDir);
    QVERIFY(work->isValid());
}

void TestPreviewFile::roundTripInEveryEncoding_data()
{
    QTest::addColumn<int>("codeSet");
    QTest::addColumn<int>("lineBreak");
    QTest::addColumn<QByteArray>("bom");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QByteArray>("nihongo");   // 日本語
    QTest::addColumn<QByteArray>("henkou");    // 変更

    const QByteArray none;
    const QByteArray sjis = QByteArray::fromHex("93fa967b8cea"), sjisEdit = QByteArray::fromHex("95cf8d58");
    const QByteArray euc = QByteArray::fromHex("c6fccbdcb8ec"), eucEdit = QByteArray::fromHex("cad1b9b9");
    // The ISO-2022-JP parts bring their own escape sequences, into the Japanese set at the front
    // and back to ASCII at the end. That lets fileBytes() put plain ASCII on either side of them.
    const QByteArray jis = QByteArray::fromHex("1b2442467c4b5c386c1b2842");
    const QByteArray jisEdit = QByteArray::fromHex("1b24424a5139391b2842");
    const QByteArray utf8 = QByteArray::fromHex("e697a5e69cace8aa9e"), utf8Edit = QByteArray::fromHex("e5a489e69bb4");
    const QByteArray le16 = QByteArray::fromHex("e5652c679e8a"), le16Edit = QByteArray::fromHex("0959f466");
    const QByteArray be16 = QByteArray::fromHex("65e5672c8a9e"), be16Edit = QByteArray::fromHex("590966f4");
    const QByteArray le32 = QByteArray::fromHex("e56500002c6700009e8a0000"), le32Edit = QByteArray::fromHex("09590000f4660000");
    const QByteArray be32 = QByteArray::fromHex("000065e50000672c00008a9e"), be32Edit = QByteArray::fromHex("00005909000066f4");

    // The first two numbers are the code set and the line break as load() reports them and save()
    // takes them. The row names give their meaning: a line break of 0 is CR, 1 is LF and 2 is
    // CRLF, and code sets 5 and 6 are the big and little endian forms of UTF-16, 7 and 8 those of
    // UTF-32.
    QTest::newRow("Shift-JIS CRLF") << 1 << 2 << none << 1 << false << sjis << sjisEdit;
    QTest::newRow("Shift-JIS CR") << 1 << 0 << none << 1 << false << sjis << sjisEdit;
    QTest::newRow("EUC-JP LF") << 2 << 1 << none << 1 << false << euc << eucEdit;
    QTest::newRow("ISO-2022-JP CRLF") << 3 << 2 << none << 1 << false << jis << jisEdit;
    QTest::newRow("ISO-2022-JP LF") << 3 << 1 << none << 1 << false << jis << jisEdit;
    QTest::newRow("UTF-8 LF") << 4 << 1 << none << 1 << false << utf8 << utf8Edit;
    QTest::newRow("UTF-8 BOM CRLF") << 4 << 2 << QByteArray::fromHex("efbbbf") << 1 << false << utf8 << utf8Edit;
    QTest::newRow("UTF-8 BOM CR") << 4 << 0 << QByteArray::fromHex("efbbbf") << 1 << false << utf8 << utf8Edit;
    QTest::newRow("UTF-16LE BOM CRLF") << 6 << 2 << QByteArray::fromHex("fffe") << 2 << false << le16 << le16Edit;
    QTest::newRow("UTF-16BE BOM LF") << 5 << 1 << QByteArray::fromHex("feff") << 2 << true << be16 << be16Edit;
    QTest::newRow("UTF-16BE CRLF") << 5 << 2 << none << 2 << true << be16 << be16Edit;
    QTest::newRow("UTF-32LE BOM CRLF") << 8 << 2 << QByteArray::fromHex("fffe0000") << 4 << false << le32 << le32Edit;
    QTest::newRow("UTF-32BE BOM LF") << 7 << 1 << QByteArray::fromHex("0000feff") << 4 << true << be32 << be32Edit;
}

// Load, show in a text edit, save unedited, edit one line, save again: the
// bytes of each save are built here by hand, in the file's own encoding,
// line break and byte-order mark.
void TestPreviewFile::roundTripInEveryEncoding()
{
    QFETCH(int, codeSet);
    QFETCH(int, lineBreak);
    QFETCH(QByteArray, bom);
    QFETCH(int, unit);
    QFETCH(bool, bigEndian);
    QFETCH(QByteArray, nihongo);
    QFETCH(QByteArray, henkou);

    const char *const breakText = lineBreak == 0 ? "\r" : lineBreak == 1 ? "\n" : "\r\n";
    const QList<Line> original = {{"first ", true, ""}, {"second ", true, " line"}, {"third", false, ""}};
    const QList<Line> edited = {{"first ", true, ""}, {"changed ", true, " text"}, {"third", false, ""}};
    // Both files are built before anything is loaded. In the second one index 1 picks the edited
    // Japanese part for the middle line only, so a save that disturbs the first or third line
    // shows up as well.
    const QByteArray originalBytes = fileBytes(original, nihongo, nihongo, -1, breakText, unit, bigEndian, bom);
    const QByteArray editedBytes = fileBytes(edited, nihongo, henkou, 1, breakText, unit, bigEndian, bom);

    const QString path = work->filePath(QStringLiteral("sample.txt"));
    const QString backup = path + QStringLiteral(".bak");
    writeBytes(path, originalBytes);

    const PreviewLoadResult loaded = PreviewFile::load(path, settings);
    QVERIFY(loaded.shown);
    QCOMPARE(loaded.codeSet, codeSet);
    QCOMPARE(loaded.lineBreak, lineBreak);
    QCOMPARE(loaded.bom, !bom.isEmpty());
    QVERIFY(!loaded.lossy);

    // One block per line whatever the line break, so hit line n is block n - 1.
    QPlainTextEdit edit;
    edit.setPlainText(loaded.text);
    // Three lines that each end in a break give four blocks, the last one empty. Losing that empty
    // block would drop the final line break on save.
    QCOMPARE(edit.blockCount(), 4);
    QCOMPARE(edit.document()->findBlockByNumber(1).text(), QStringLiteral("second 日本語 line"));
    QCOMPARE(edit.document()->findBlockByNumber(3).text(), QString());

    QString error;
    // Nothing was edited, so the file and its backup both have to equal the original. This save
    // also creates the ".bak" that the next one has to replace.
    QCOMPARE(saveDocument(path, edit, loaded, &error), PreviewFile::Saved);
    QCOMPARE(error, QString());
    QCOMPARE(readBytes(path), originalBytes);
    QCOMPARE(readBytes(backup), originalBytes);

    replaceLine(edit, 1, QStringLiteral("changed 変更 text"));
    QCOMPARE(saveDocument(path, edit, loaded, &error), PreviewFile::Saved);
    QCOMPARE(readBytes(path), editedBytes);
    // The backup holds what the file contained just before this save. That was the unedited copy,
    // hence the original bytes again.
    QCOMPARE(readBytes(backup), originalBytes);

    const PreviewLoadResult reloaded = PreviewFile::load(path, settings);
    // The loaded text has "\n" for each break whichever kind the file uses; the kind travels
    // separately in lineBreak.
    QCOMPARE(reloaded.text, QStringLiteral("first 日本語\nchanged 変更 text\nthird\n"));
    QVERIFY(!reloaded.lossy);
}

void TestPreviewFile::uneditedSaveIsByteIdentical_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("codeSet");

    // A text document's toPlainText() turns U+00A0 into a space and U+2028
    // into a line break; saving through it changed these files.
    QTest::newRow("no-break space, UTF-8") << QByteArray("a\xc2\xa0" "b\nnext line\n") << 4;
    // The literal is split after \xa8 because a hex escape takes in every hex digit that follows,
    // and the letter b is one.
    QTest::newRow("line separator U+2028, UTF-8") << QByteArray("a\xe2\x80\xa8" "b\nnext line\n") << 4;
    QTest::newRow("no final line break, Shift-JIS") << QByteArray("abc\r\n\x93\xfa") << 1;
    QTest::newRow("Japanese at the very end, ISO-2022-JP") << QByteArray("abc\r\n\x1b$BF|\x1b(B") << 3;
    QTest::newRow("half-width katakana, Shift-JIS") << QByteArray("\xb1\xb2\xb3 abc\r\n") << 1;
    QTest::newRow("tabs and blank lines, EUC-JP") << QByteArray("\t\xc6\xfc \t \n\n\n\xc6\xfc\n\n") << 2;
    // The length has to be given because the text contains zero bytes, at which the constructor
    // would otherwise stop. The mark takes 2 bytes and the four characters a, CR, LF and b take 8,
    // which makes 10.
    QTest::newRow("UTF-16LE without final break") << QByteArray("\xff\xfe" "a\0\r\0\n\0b\0", 10) << 6;
    // With no bytes to judge by, the load is still expected to show the file, report code set 1
    // and not count it as lossy.
    QTest::newRow("empty file") << QByteArray() << 1;
}

void TestPreviewFile::uneditedSaveIsByteIdentical()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, codeSet);

    const QString path = work->filePath(QStringLiteral("same.txt"));
    writeBytes(path, bytes);
    const PreviewLoadResult loaded = PreviewFile::load(path, settings);
    QVERIFY(loaded.shown);
    QCOMPARE(loaded.codeSet, codeSet);
    QVERIFY(!loaded.lossy);

    QPlainTextEdit edit;
    edit.setPlainText(loaded.text);
    QString error;
    QCOMPARE(saveDocument(path, edit, loaded, &error), PreviewFile::Saved);
    QCOMPARE(readBytes(path), bytes);
    // An empty file is written over in place: there is nothing to keep.
    QCOMPARE(QFile::exists(path + QStringLiteral(".bak")), !bytes.isEmpty());
}

void TestPreviewFile::crlfTextIsNotSavedAsCrCrLf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lineBreak");
    QTest::addColumn<QByteArray>("expected");

    // Holds the three kinds of break in one string. Replacing each "\n" by "\r\n" alone would turn
    // the first into "\r\r\n" and leave the lone "\r" as it was; the CRLF row expects three equal
    // breaks instead.
    const QString mixed = QStringLiteral("a\r\nb\rc\nd");
    QTest::newRow("CRLF file") << mixed << 2 << QByteArray("a\r\nb\r\nc\r\nd");
    QTest::newRow("LF file") << mixed << 1 << QByteArray("a\nb\nc\nd");
    QTest::newRow("CR file") << mixed << 0 << QByteArray("a\rb\rc\rd");
}

// The text handed to save may carry "\r\n" (from toPlainText of a document
// loaded elsewhere, or pasted); each break becomes one break of the file's kind.
void TestPreviewFile::crlfTextIsNotSavedAsCrCrLf()
{
    QFETCH(QString, text);
    QFETCH(int, lineBreak);
    QFETCH(QByteArray, expected);

    const QString path = work->filePath(QStringLiteral("breaks.txt"));
    // The old content ends in CRLF in all rows, yet the LF and CR rows expect their own break. The
    // lineBreak argument decides, not what is on disk.
    writeBytes(path, "old\r\n");
    QString error;
    // No load takes place here, so the values are given directly: UTF-8, no byte-order mark, mode
    // 0644 and not lossy.
    QCOMPARE(PreviewFile::save(path, text, 4, lineBreak, false, 0644, false, &error), PreviewFile::Saved);
    QCOMPARE(readBytes(path), expected);
}

void TestPreviewFile::lossyDecodeIsNeverSaved_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("codeSet");

    QTest::newRow("UTF-8 with an invalid byte") << QByteArray("\xe6\x97\xa5 ok\nbad \xff here\n") << true << true << 4;
    QTest::newRow("UTF-8 sequence cut off at the end") << QByteArray("abc\n\xe6\x97") << true << true << 4;
    QTest::newRow("Shift-JIS undefined double-byte pair") << QByteArray("abc\x85\x40" "def\r\n") << true << true << 1;
    // Both ED40 and FA5C decode to U+7E8A, which encodes back as FA5C: the
    // codec reports nothing, only the bytes differ.
    QTest::newRow("Shift-JIS pair that encodes back as another pair") << QByteArray("\xed\x40 abc\r\n") << true << true << 1;
    QTest::newRow("UTF-16LE with an odd final byte") << QByteArray("\xff\xfe" "a\0b\0c", 7) << true << true << 6;
    QTest::newRow("UTF-8 paragraph separator") << QByteArray("a\xe2\x80\xa9" "b\n") << true << true << 4;
    QTest::newRow("binary file") << QByteArray("abc\0\0\0\0def", 11) << true << false << -2;
    // A missing file is reported as not shown and lossy, so it takes the same refusal as damaged
    // ones. Its code set is the one the settings hold for new files.
    QTest::newRow("missing file") << QByteArray() << false << false << settings.newfile_codeset;
}

// The window passes the load's lossy flag; the save refuses before touching
// anything, so the file and an older ".bak" keep their bytes.
void TestPreviewFile::lossyDecodeIsNeverSaved()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QFETCH(bool, shown);
    QFETCH(int, codeSet);

    const QString path = work->filePath(QStringLiteral("damaged.txt"));
    const QString backup = path + QStringLiteral(".bak");
    if (exists)
        writeBytes(path, bytes);
    // Present before the save so that a backup step taken ahead of the lossy check would overwrite
    // it and be noticed.
    writeBytes(backup, "older backup");

    const PreviewLoadResult loaded = PreviewFile::load(path, settings);
    QCOMPARE(loaded.shown, shown);
    QCOMPARE(loaded.codeSet, codeSet);
    QVERIFY(loaded.lossy);
    // When nothing can be shown, the text is a message made of the path and a notice. Saving it
    // would replace the file by that message, which the lossy flag prevents.
    if (!shown)
        QCOMPARE(loaded.text, path + QStringLiteral("プレビューできません。"));

    QPlainTextEdit edit;
    edit.setPlainText(loaded.text);
    // The edit makes sure the refusal comes from the load result and not from an unchanged
    // document.
    replaceLine(edit, 0, QStringLiteral("edited"));
    QString error;
    QCOMPARE(saveDocument(path, edit, loaded, &error), PreviewFile::Refused);
    QVERIFY2(error.startsWith(path + QLatin1Char('\n')), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("保存しません")));
    // For the missing file this checks that a refused save does not create it.
    QCOMPARE(QFile::exists(path), exists);
    if (exists)
        QCOMPARE(readBytes(path), bytes);
    QCOMPARE(readBytes(backup), QByteArray("older backup"));
}

void TestPreviewFile::unrepresentableCharacterIsNeverSaved_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("codeSet");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expectedError");

    QTest::newRow("emoji in Shift-JIS") << QByteArray("abc\r\n\x93\xfa\r\n") << 1 << QStringLiteral("😀")
        << QStringLiteral("%1\nの 2 行目の文字「😀」（U+1F600）は Shift-JIS で表せません。\n"
                          "保存すると文字が失われるため、保存しませんでした。");
    QTest::newRow("emoji in EUC-JP") << QByteArray("abc\n\xc6\xfc\n") << 2 << QStringLiteral("😀")
        << QStringLiteral("%1\nの 2 行目の文字「😀」（U+1F600）は EUC-JP で表せません。\n"
                          "保存すると文字が失われるため、保存しませんでした。");
    QTest::newRow("Hangul in ISO-2022-JP") << QByteArray("abc\r\n\x1b$BF|\x1b(B\r\n") << 3 << QStringLiteral("한")
        << QStringLiteral("%1\nの 2 行目の文字「한」（U+D55C）は ISO 2022-JP で表せません。\n"
                          "保存すると文字が失われるため、保存しませんでした。");
    // UTF-8 can encode every complete character, so half of a surrogate pair is used to reach the
    // refusal. It is built from its number because a string literal cannot name it.
    QTest::newRow("lone surrogate in UTF-8") << QByteArray("abc\n\xe6\x97\xa5\n") << 4 << QString(QChar(0xD800))
        << QStringLiteral("%1\nの 2 行目の文字「") + QChar(0xD800)
               + QStringLiteral("」（U+D800）は UTF-8 で表せません。\n保存すると文字が失われるため、保存しませんでした。");
}

void TestPreviewFile::unrepresentableCharacterIsNeverSaved()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, codeSet);
    QFETCH(QString, typed);
    QFETCH(QString, expectedError);

    const QString path = work->filePath(QStringLiteral("typed.txt"));
    const QString backup = path + QStringLiteral(".bak");
    writeBytes(path, bytes);
    writeBytes(backup, "older backup");

    const PreviewLoadResult loaded = PreviewFile::load(path, settings);
    QCOMPARE(loaded.codeSet, codeSet);
    QVERIFY(!loaded.lossy);
    QPlainTextEdit edit;
    edit.setPlainText(loaded.text);
    QTextCursor cursor(edit.document()->findBlockByNumber(1));
    // The cursor ends up behind the inserted text, which is why deletePreviousChar() below can
    // take it out again. For the emoji, one call has to remove both surrogate halves, or the last
    // save would be refused too.
    cursor.insertText(typed);

    QString error;
    QCOMPARE(saveDocument(path, edit, loaded, &error), PreviewFile::Refused);
    QCOMPARE(error, expectedError.arg(path));
    QCOMPARE(readBytes(path), bytes);
    QCOMPARE(readBytes(backup), QByteArray("older backup"));

    // Without the character the same edit session saves normally.
    cursor.deletePreviousChar();
    // The refusal leaves nothing behind in the document or in the load result, so the same objects
    // can be used for another try.
    QCOMPARE(saveDocument(path, edit, loaded, &error), PreviewFile::Saved);
    QCOMPARE(readBytes(path), bytes);
}

void TestPreviewFile::permissionsSurviveTheSave_data()
{
    QTest::addColumn<uint>("mode");
    // The modes are octal. In the read-only row the old file grants no write permission, and the
    // save must still succeed and leave the new file read-only.
    QTest::newRow("read-only") << 0444u;
    QTest::newRow("owner only") << 0600u;
    QTest::newRow("executable script") << 0755u;
}

void TestPreviewFile::permissionsSurviveTheSave()
{
    QFETCH(uint, mode);

    const QString path = work->filePath(QStringLiteral("kept.sh"));
    const QString backup = path + QStringLiteral(".bak");
    writeBytes(path, "echo one\n");
    // The mode is set after the content is written, since an ordinary user could not open a 0444
    // file for writing any more.
    QVERIFY(setFileAttributes(path, mode));
    QCOMPARE(getFileAttributes(path), quint32(mode));

    const PreviewLoadResult loaded = PreviewFile::load(path, settings);
    QCOMPARE(loaded.attributes, quint32(mode));
    QString error;
    // The mode comes from the load and is passed through, the same way the window's other load
    // results reach the save.
    QCOMPARE(PreviewFile::save(path, QStringLiteral("echo two\n"), loaded.codeSet, loaded.lineBreak, loaded.bom,
                               loaded.attributes, loaded.lossy, &error),
             PreviewFile::Saved);
    QCOMPARE(getFileAttributes(path), quint32(mode));
    QCOMPARE(getFileAttributes(backup), quint32(mode));

    // A second save replaces the ".bak", read-only or not.
    QCOMPARE(PreviewFile::save(path, QStringLiteral("echo three\n"), loaded.codeSet, loaded.lineBreak, loaded.bom,
                               loaded.attributes, loaded.lossy, &error),
             PreviewFile::Saved);
    QCOMPARE(readBytes(path), QByteArray("echo three\n"));
    // Only one generation is kept: after two saves the backup holds the first saved text, and
    // "echo one" is gone.
    QCOMPARE(readBytes(backup), QByteArray("echo two\n"));
    QCOMPARE(getFileAttributes(path), quint32(mode));
}

void TestPreviewFile::saveFailuresLeaveTheOldFile()
{
    QString error;
    // An empty path has a result of its own, so a caller can tell it from a save that failed on
    // disk.
    QCOMPARE(PreviewFile::save(QString(), QStringLiteral("x"), 4, 1, false, 0644, false, &error), PreviewFile::NoPath);

    // The ".bak" name is taken by a folder that cannot be removed.
    const QString path = work->filePath(QStringLiteral("blocked.txt"));
    const QString backup = path + QStringLiteral(".bak");
    writeBytes(path, "keep me\n");
    // The inner folder makes the backup folder non-empty, so a plain directory removal fails as
    // well.
    QVERIFY(QDir().mkpath(backup + QStringLiteral("/inside")));
    // The old file is moved to ".bak" before new text is written. When that step fails the save
    // has to stop there, because writing on would destroy the only copy.
    QCOMPARE(PreviewFile::save(path, QStringLiteral("new\n"), 4, 1, false, 0644, false, &error),
             PreviewFile::RenameFailed);
    QCOMPARE(error, QStringLiteral(" %1\n　　　　　　↓　　　　　\n %2\nリネーム失敗しました。").arg(path, backup));
    QCOMPARE(readBytes(path), QByteArray("keep me\n"));

    // There is no old file here to move aside, so the save gets past the backup step and fails at
    // the open, as the parent folders do not exist.
    const QString nowhere = work->filePath(QStringLiteral("no/such/folder/file.txt"));
    QCOMPARE(PreviewFile::save(nowhere, QStringLiteral("new\n"), 4, 1, false, 0644, false, &error),
             PreviewFile::OpenFailed);
    QCOMPARE(error, QStringLiteral("セーブ中にエラーが発生しました"));
    QVERIFY(!QFile::exists(nowhere));

    // A write that fails after the open is a failure too, not a save.
    if (QFileInfo(QStringLiteral("/dev/full")).isWritable()) {
        // The case before left the same message in this variable. Clearing it proves that the
        // failed write sets its own.
        error.clear();
        // On Linux this device opens normally and answers writes with a "no space left" error,
        // which gives a full disk without filling one. InvalidFileAttributes stands for having no
        // mode to restore.
        QCOMPARE(PreviewFile::save(QStringLiteral("/dev/full"), QString(8192, QLatin1Char('x')), 4, 1, false,
                                   InvalidFileAttributes, false, &error),
                 PreviewFile::OpenFailed);
        QCOMPARE(error, QStringLiteral("セーブ中にエラーが発生しました"));
    }
}

// An answer of 0 for a missing file would later be restored as mode 000.
void TestPreviewFile::missingFileHasNoAttributes()
{
    const QString missing = work->filePath(QStringLiteral("gone.txt"));
    QCOMPARE(getFileAttributes(missing), InvalidFileAttributes);
    // Setting a mode reports failure for a missing file and must not create it, which the next
    // line confirms.
    QVERIFY(!setFileAttributes(missing, 0644));
    QVERIFY(!QFile::exists(missing));

    const QString present = work->filePath(QStringLiteral("here.txt"));
    writeBytes(present, "x");
    // The value that means "no attributes" is turned down even for a file that exists, so passing
    // on the answer for a missing file cannot change a mode.
    QVERIFY(!setFileAttributes(present, InvalidFileAttributes));
    QVERIFY(setFileAttributes(present, 0640));
    QCOMPARE(getFileAttributes(present), quint32(0640));
}

// QPlainTextEdit is a widget and needs a QApplication, which this macro creates.
QTEST_MAIN(TestPreviewFile)
#include "tst_previewfile.moc"
