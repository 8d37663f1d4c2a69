#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextCursor>
#include <QtTest>

#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/scansettings.h"
#include "mainwindow/previewfile.h"
#include "platform/fileattributes.h"
#include "platform/nativepath.h"
#include "settings/appfolder.h"
#include "tests/textfixtures.h"
#include "textfile/textfile.h"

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

QByteArray fileBytes(const QList<Line> &lines, const QByteArray &japanese, const QByteArray &edited,
                     int editedLine, const char *lineBreak, int unit, bool bigEndian, const QByteArray &bom)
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

// A line of a hand-built fixture: ASCII, then 日本語 (1) or 変更 (2) or
// nothing (0), then ASCII, then its break as ASCII ("" for none).
struct FileLine
{
    QByteArray before;
    int japanese;
    QByteArray after;
    QByteArray lineBreak;
};

struct Form
{
    QByteArray bom;
    int unit;
    bool bigEndian;
    QByteArray nihongo;
    QByteArray henkou;
};

QByteArray formBytes(const Form &form, const QList<FileLine> &lines)
{
    QByteArray out = form.bom;
    for (const FileLine &line : lines) {
        out += wide(line.before.constData(), form.unit, form.bigEndian);
        if (line.japanese == 1)
            out += form.nihongo;
        else if (line.japanese == 2)
            out += form.henkou;
        out += wide(line.after.constData(), form.unit, form.bigEndian);
        out += wide(line.lineBreak.constData(), form.unit, form.bigEndian);
    }
    return out;
}

// The names in a folder as the system gives them, sorted.
QList<QByteArray> entriesOf(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

quint64 inodeOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return quint64(info.st_ino);
}

TextFile::SaveResult saveDocument(const QPlainTextEdit &edit, TextFileState &loaded, QString *error)
{
    return TextFile::save(loaded, PreviewFile::documentText(edit.document()), error);
}

// What the window holds after previewing an empty UTF-8 file at path with
// LF line ends, for the save tests that start from no file at all.
TextFileState utf8State(const QString &path)
{
    TextFileState state;
    state.path = path;
    state.shown = true;
    state.codeSet = CodeSet::Utf8;
    state.lineBreak = LineBreak::Lf;
    state.lines = QStringList{QString()};
    state.attributes = 0644;
    state.lossy = false;
    return state;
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

Q_DECLARE_METATYPE(Form)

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
    void saveKeepsTheBreakOfEveryUneditedLine_data();
    void saveKeepsTheBreakOfEveryUneditedLine();
    void editedLinesKeepTheirBreaks_data();
    void editedLinesKeepTheirBreaks();
    void saveThroughALinkWritesItsTarget_data();
    void saveThroughALinkWritesItsTarget();
    void writeBeyondTheFileSizeLimitKeepsTheOldFile();
    void statusTextNamesEncodingAndLineBreak_data();
    void statusTextNamesEncodingAndLineBreak();
    void chosenEncodingRoundTrips_data();
    void chosenEncodingRoundTrips();
    void chosenEncodingThatLosesDataIsRefused_data();
    void chosenEncodingThatLosesDataIsRefused();
    void previewReadsPastAnAsciiStartAsTheSearchDoes_data();
    void previewReadsPastAnAsciiStartAsTheSearchDoes();
    void namesInSystemBytesArePreviewedAndSaved_data();
    void namesInSystemBytesArePreviewedAndSaved();
    void saveOntoAFifoFailsAtOnce();
    void fileBeyondThePathLengthLimitIsPreviewedAndSaved();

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
    QTest::addColumn<QByteArray>("nihongo"); // 日本語
    QTest::addColumn<QByteArray>("henkou");  // 変更

    const QByteArray none;
    const QByteArray sjis = QByteArray::fromHex("93fa967b8cea"), sjisEdit = QByteArray::fromHex("95cf8d58");
    const QByteArray euc = QByteArray::fromHex("c6fccbdcb8ec"), eucEdit = QByteArray::fromHex("cad1b9b9");
    const QByteArray jis = QByteArray::fromHex("1b2442467c4b5c386c1b2842");
    const QByteArray jisEdit = QByteArray::fromHex("1b24424a5139391b2842");
    const QByteArray utf8 = QByteArray::fromHex("e697a5e69cace8aa9e"),
                     utf8Edit = QByteArray::fromHex("e5a489e69bb4");
    const QByteArray le16 = QByteArray::fromHex("e5652c679e8a"), le16Edit = QByteArray::fromHex("0959f466");
    const QByteArray be16 = QByteArray::fromHex("65e5672c8a9e"), be16Edit = QByteArray::fromHex("590966f4");
    const QByteArray le32 = QByteArray::fromHex("e56500002c6700009e8a0000"),
                     le32Edit = QByteArray::fromHex("09590000f4660000");
    const QByteArray be32 = QByteArray::fromHex("000065e50000672c00008a9e"),
                     be32Edit = QByteArray::fromHex("00005909000066f4");

    QTest::newRow("Shift-JIS CRLF") << 1 << 2 << none << 1 << false << sjis << sjisEdit;
    QTest::newRow("Shift-JIS CR") << 1 << 0 << none << 1 << false << sjis << sjisEdit;
    QTest::newRow("EUC-JP LF") << 2 << 1 << none << 1 << false << euc << eucEdit;
    QTest::newRow("ISO-2022-JP CRLF") << 3 << 2 << none << 1 << false << jis << jisEdit;
    QTest::newRow("ISO-2022-JP LF") << 3 << 1 << none << 1 << false << jis << jisEdit;
    QTest::newRow("UTF-8 LF") << 4 << 1 << none << 1 << false << utf8 << utf8Edit;
    QTest::newRow("UTF-8 BOM CRLF")
        << 4 << 2 << QByteArray::fromHex("efbbbf") << 1 << false << utf8 << utf8Edit;
    QTest::newRow("UTF-8 BOM CR")
        << 4 << 0 << QByteArray::fromHex("efbbbf") << 1 << false << utf8 << utf8Edit;
    QTest::newRow("UTF-16LE BOM CRLF")
        << 6 << 2 << QByteArray::fromHex("fffe") << 2 << false << le16 << le16Edit;
    QTest::newRow("UTF-16BE BOM LF")
        << 5 << 1 << QByteArray::fromHex("feff") << 2 << true << be16 << be16Edit;
    QTest::newRow("UTF-16BE CRLF") << 5 << 2 << none << 2 << true << be16 << be16Edit;
    QTest::newRow("UTF-32LE BOM CRLF")
        << 8 << 2 << QByteArray::fromHex("fffe0000") << 4 << false << le32 << le32Edit;
    QTest::newRow("UTF-32BE BOM LF")
        << 7 << 1 << QByteArray::fromHex("0000feff") << 4 << true << be32 << be32Edit;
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
    const QByteArray originalBytes
        = fileBytes(original, nihongo, nihongo, -1, breakText, unit, bigEndian, bom);
    const QByteArray editedBytes = fileBytes(edited, nihongo, henkou, 1, breakText, unit, bigEndian, bom);

    const QString path = work->filePath(QStringLiteral("sample.txt"));
    const QString backup = path + QStringLiteral(".bak");
    writeBytes(path, originalBytes);

    TextFileState loaded = TextFile::load(path, settings);
    QVERIFY(loaded.shown);
    QCOMPARE(loaded.codeSet, codeSet);
    QCOMPARE(loaded.lineBreak, lineBreak);
    QCOMPARE(loaded.bom, !bom.isEmpty());
    QVERIFY(!loaded.lossy);

    // One block per line whatever the line break, so hit line n is block n - 1.
    QPlainTextEdit edit;
    edit.setPlainText(loaded.displayText());
    QCOMPARE(edit.blockCount(), 4);
    QCOMPARE(edit.document()->findBlockByNumber(1).text(), QStringLiteral("second 日本語 line"));
    QCOMPARE(edit.document()->findBlockByNumber(3).text(), QString());

    QString error;
    QCOMPARE(saveDocument(edit, loaded, &error), TextFile::Saved);
    QCOMPARE(error, QString());
    QCOMPARE(readBytes(path), originalBytes);
    QCOMPARE(readBytes(backup), originalBytes);

    replaceLine(edit, 1, QStringLiteral("changed 変更 text"));
    QCOMPARE(saveDocument(edit, loaded, &error), TextFile::Saved);
    QCOMPARE(readBytes(path), editedBytes);
    QCOMPARE(readBytes(backup), originalBytes);

    const TextFileState reloaded = TextFile::load(path, settings);
    QCOMPARE(reloaded.displayText(), QStringLiteral("first 日本語\nchanged 変更 text\nthird\n"));
    QVERIFY(!reloaded.lossy);
}

void TestPreviewFile::uneditedSaveIsByteIdentical_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("codeSet");

    // A text document's toPlainText() turns U+00A0 into a space and U+2028
    // into a line break; saving through it changed these files.
    QTest::newRow("no-break space, UTF-8") << QByteArray("a\xc2\xa0"
                                                         "b\nnext line\n")
                                           << 4;
    QTest::newRow("line separator U+2028, UTF-8") << QByteArray("a\xe2\x80\xa8"
                                                                "b\nnext line\n")
                                                  << 4;
    QTest::newRow("no final line break, Shift-JIS") << QByteArray("abc\r\n\x93\xfa") << 1;
    QTest::newRow("Japanese at the very end, ISO-2022-JP") << QByteArray("abc\r\n\x1b$BF|\x1b(B") << 3;
    QTest::newRow("half-width katakana, Shift-JIS") << QByteArray("\xb1\xb2\xb3 abc\r\n") << 1;
    QTest::newRow("tabs and blank lines, EUC-JP") << QByteArray("\t\xc6\xfc \t \n\n\n\xc6\xfc\n\n") << 2;
    QTest::newRow("UTF-16LE without final break") << QByteArray("\xff\xfe"
                                                                "a\0\r\0\n\0b\0",
                                                                10)
                                                  << 6;
    QTest::newRow("empty file") << QByteArray() << 1;
}

void TestPreviewFile::uneditedSaveIsByteIdentical()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, codeSet);

    const QString path = work->filePath(QStringLiteral("same.txt"));
    writeBytes(path, bytes);
    TextFileState loaded = TextFile::load(path, settings);
    QVERIFY(loaded.shown);
    QCOMPARE(loaded.codeSet, codeSet);
    QVERIFY(!loaded.lossy);

    QPlainTextEdit edit;
    edit.setPlainText(loaded.displayText());
    QString error;
    QCOMPARE(saveDocument(edit, loaded, &error), TextFile::Saved);
    QCOMPARE(readBytes(path), bytes);
    // An empty file is written over in place: there is nothing to keep.
    QCOMPARE(QFile::exists(path + QStringLiteral(".bak")), !bytes.isEmpty());
}

void TestPreviewFile::crlfTextIsNotSavedAsCrCrLf_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    const QString mixed = QStringLiteral("a\r\nb\rc\nd");
    QTest::newRow("CRLF file") << QByteArray("a\r\nb\r\nc\r\nd") << mixed << QByteArray("a\r\nb\r\nc\r\nd");
    QTest::newRow("LF file") << QByteArray("a\nb\nc\nd") << mixed << QByteArray("a\nb\nc\nd");
    QTest::newRow("CR file") << QByteArray("a\rb\rc\rd") << mixed << QByteArray("a\rb\rc\rd");
    // Regression: every break became the detected one, "a\r\nb\r\nc".
    QTest::newRow("mixed file")
        << QByteArray("a\r\nb\nc") << QStringLiteral("a\nb\nc") << QByteArray("a\r\nb\nc");
    QTest::newRow("mixed file, text with CRLF")
        << QByteArray("a\r\nb\nc\rd") << QStringLiteral("a\r\nb\r\nc\r\nd") << QByteArray("a\r\nb\nc\rd");
    QTest::newRow("new line in a mixed file gets the file's break")
        << QByteArray("a\r\nb\nc\r\n") << QStringLiteral("a\r\nb\r\nx\r\nc\r\n")
        << QByteArray("a\r\nb\nx\r\nc\r\n");
}

// The text handed to save may carry "\r\n" (from toPlainText of a document
// loaded elsewhere, or pasted): each is one line break, and the lines keep
// the breaks the file gave them.
void TestPreviewFile::crlfTextIsNotSavedAsCrCrLf()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);

    const QString path = work->filePath(QStringLiteral("breaks.txt"));
    writeBytes(path, file);
    TextFileState loaded = TextFile::load(path, settings);
    QVERIFY(!loaded.lossy);
    QString error;
    QCOMPARE(TextFile::save(loaded, text, &error), TextFile::Saved);
    QCOMPARE(readBytes(path), expected);
}

void TestPreviewFile::lossyDecodeIsNeverSaved_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("codeSet");

    QTest::newRow("UTF-8 with an invalid byte")
        << QByteArray("\xe6\x97\xa5 ok\nbad \xff here\n") << true << true << 4;
    QTest::newRow("UTF-8 sequence cut off at the end") << QByteArray("abc\n\xe6\x97") << true << true << 4;
    QTest::newRow("Shift-JIS undefined double-byte pair") << QByteArray("abc\x85\x40"
                                                                        "def\r\n")
                                                          << true << true << 1;
    // Both ED40 and FA5C decode to U+7E8A, which encodes back as FA5C: the
    // codec reports nothing, only the bytes differ.
    QTest::newRow("Shift-JIS pair that encodes back as another pair")
        << QByteArray("\xed\x40 abc\r\n") << true << true << 1;
    QTest::newRow("UTF-16LE with an odd final byte") << QByteArray("\xff\xfe"
                                                                   "a\0b\0c",
                                                                   7)
                                                     << true << true << 6;
    QTest::newRow("UTF-8 paragraph separator") << QByteArray("a\xe2\x80\xa9"
                                                             "b\n")
                                               << true << true << 4;
    QTest::newRow("binary file") << QByteArray("abc\0\0\0\0def", 11) << true << false << -2;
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
    writeBytes(backup, "older backup");

    TextFileState loaded = TextFile::load(path, settings);
    QCOMPARE(loaded.shown, shown);
    QCOMPARE(loaded.codeSet, codeSet);
    QVERIFY(loaded.lossy);
    if (!shown)
        QCOMPARE(loaded.displayText(), path + QStringLiteral("プレビューできません。"));

    QPlainTextEdit edit;
    edit.setPlainText(loaded.displayText());
    replaceLine(edit, 0, QStringLiteral("edited"));
    QString error;
    QCOMPARE(saveDocument(edit, loaded, &error), TextFile::Refused);
    QVERIFY2(error.startsWith(path + QLatin1Char('\n')), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("保存しません")));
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

    QTest::newRow("emoji in Shift-JIS")
        << QByteArray("abc\r\n\x93\xfa\r\n") << 1 << QStringLiteral("😀")
        << QStringLiteral("%1\nの 2 行目の文字「😀」（U+1F600）は Shift-JIS で表せません。\n"
                          "保存すると文字が失われるため、保存しませんでした。");
    QTest::newRow("emoji in EUC-JP")
        << QByteArray("abc\n\xc6\xfc\n") << 2 << QStringLiteral("😀")
        << QStringLiteral("%1\nの 2 行目の文字「😀」（U+1F600）は EUC-JP で表せません。\n"
                          "保存すると文字が失われるため、保存しませんでした。");
    QTest::newRow("Hangul in ISO-2022-JP")
        << QByteArray("abc\r\n\x1b$BF|\x1b(B\r\n") << 3 << QStringLiteral("한")
        << QStringLiteral("%1\nの 2 行目の文字「한」（U+D55C）は ISO 2022-JP で表せません。\n"
                          "保存すると文字が失われるため、保存しませんでした。");
    QTest::newRow("lone surrogate in UTF-8")
        << QByteArray("abc\n\xe6\x97\xa5\n") << 4 << QString(QChar(0xD800))
        << QStringLiteral("%1\nの 2 行目の文字「") + QChar(0xD800)
               + QStringLiteral(
                   "」（U+D800）は UTF-8 で表せません。\n保存すると文字が失われるため、保存しませんでした。");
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

    TextFileState loaded = TextFile::load(path, settings);
    QCOMPARE(loaded.codeSet, codeSet);
    QVERIFY(!loaded.lossy);
    QPlainTextEdit edit;
    edit.setPlainText(loaded.displayText());
    QTextCursor cursor(edit.document()->findBlockByNumber(1));
    cursor.insertText(typed);

    QString error;
    QCOMPARE(saveDocument(edit, loaded, &error), TextFile::Refused);
    QCOMPARE(error, expectedError.arg(path));
    QCOMPARE(readBytes(path), bytes);
    QCOMPARE(readBytes(backup), QByteArray("older backup"));

    // Without the character the same edit session saves normally.
    cursor.deletePreviousChar();
    QCOMPARE(saveDocument(edit, loaded, &error), TextFile::Saved);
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
    QVERIFY(setFileAttributes(path, mode));
    QCOMPARE(getFileAttributes(path), quint32(mode));

    TextFileState loaded = TextFile::load(path, settings);
    QCOMPARE(loaded.attributes, quint32(mode));
    QString error;
    QCOMPARE(TextFile::save(loaded, QStringLiteral("echo two\n"), &error), TextFile::Saved);
    QCOMPARE(getFileAttributes(path), quint32(mode));
    QCOMPARE(getFileAttributes(backup), quint32(mode));

    // A second save replaces the ".bak", read-only or not.
    QCOMPARE(TextFile::save(loaded, QStringLiteral("echo three\n"), &error), TextFile::Saved);
    QCOMPARE(readBytes(path), QByteArray("echo three\n"));
    QCOMPARE(readBytes(backup), QByteArray("echo two\n"));
    QCOMPARE(getFileAttributes(path), quint32(mode));
}

void TestPreviewFile::saveFailuresLeaveTheOldFile()
{
    QString error;
    TextFileState nothing = utf8State(QString());
    QCOMPARE(TextFile::save(nothing, QStringLiteral("x"), &error), TextFile::NoPath);

    // The ".bak" name is taken by a folder that cannot be removed.
    const QString path = work->filePath(QStringLiteral("blocked.txt"));
    const QString backup = path + QStringLiteral(".bak");
    writeBytes(path, "keep me\n");
    QVERIFY(QDir().mkpath(backup + QStringLiteral("/inside")));
    TextFileState blocked = TextFile::load(path, settings);
    QCOMPARE(TextFile::save(blocked, QStringLiteral("new\n"), &error), TextFile::RenameFailed);
    QCOMPARE(error,
             QStringLiteral(" %1\n　　　　　　↓　　　　　\n %2\nリネーム失敗しました。").arg(path, backup));
    QCOMPARE(readBytes(path), QByteArray("keep me\n"));

    const QString nowhere = work->filePath(QStringLiteral("no/such/folder/file.txt"));
    TextFileState missingFolder = utf8State(nowhere);
    QCOMPARE(TextFile::save(missingFolder, QStringLiteral("new\n"), &error), TextFile::OpenFailed);
    QCOMPARE(error, QStringLiteral("セーブ中にエラーが発生しました"));
    QVERIFY(!QFile::exists(nowhere));

    // A write that fails after the open is a failure too, not a save.
    if (QFileInfo(QStringLiteral("/dev/full")).isWritable()) {
        error.clear();
        TextFileState full = utf8State(QStringLiteral("/dev/full"));
        full.attributes = InvalidFileAttributes;
        QCOMPARE(TextFile::save(full, QString(8192, QLatin1Char('x')), &error), TextFile::OpenFailed);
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

void TestPreviewFile::saveKeepsTheBreakOfEveryUneditedLine_data()
{
    QTest::addColumn<int>("codeSet");
    QTest::addColumn<Form>("form");
    QTest::addColumn<QList<QByteArray>>("breaks"); // after lines 0 to 3; "" for none
    QTest::addColumn<QByteArray>("newBreak");      // what an added line gets

    const QByteArray none;
    const Form sjis{none, 1, false, QByteArray::fromHex("93fa967b8cea"), QByteArray::fromHex("95cf8d58")};
    const Form euc{none, 1, false, QByteArray::fromHex("c6fccbdcb8ec"), QByteArray::fromHex("cad1b9b9")};
    const Form jis{none, 1, false, QByteArray::fromHex("1b2442467c4b5c386c1b2842"),
                   QByteArray::fromHex("1b24424a5139391b2842")};
    const QByteArray utf8 = QByteArray::fromHex("e697a5e69cace8aa9e"),
                     utf8Edit = QByteArray::fromHex("e5a489e69bb4");
    const QByteArray le16 = QByteArray::fromHex("e5652c679e8a"), le16Edit = QByteArray::fromHex("0959f466");
    const QByteArray be16 = QByteArray::fromHex("65e5672c8a9e"), be16Edit = QByteArray::fromHex("590966f4");
    const QByteArray le32 = QByteArray::fromHex("e56500002c6700009e8a0000");
    const QByteArray le32Edit = QByteArray::fromHex("09590000f4660000");
    const QByteArray be32 = QByteArray::fromHex("000065e50000672c00008a9e");
    const QByteArray be32Edit = QByteArray::fromHex("00005909000066f4");
    const struct
    {
        const char *name;
        int codeSet;
        Form form;
    } forms[] = {
        {"Shift-JIS", CodeSet::ShiftJis, sjis},
        {"EUC-JP", CodeSet::EucJp, euc},
        {"ISO-2022-JP", CodeSet::Iso2022Jp, jis},
        {"UTF-8", CodeSet::Utf8, {none, 1, false, utf8, utf8Edit}},
        {"UTF-8 BOM", CodeSet::Utf8, {QByteArray::fromHex("efbbbf"), 1, false, utf8, utf8Edit}},
        {"UTF-16BE", CodeSet::Utf16Be, {none, 2, true, be16, be16Edit}},
        {"UTF-16BE BOM", CodeSet::Utf16Be, {QByteArray::fromHex("feff"), 2, true, be16, be16Edit}},
        {"UTF-16LE", CodeSet::Utf16Le, {none, 2, false, le16, le16Edit}},
        {"UTF-16LE BOM", CodeSet::Utf16Le, {QByteArray::fromHex("fffe"), 2, false, le16, le16Edit}},
        {"UTF-32BE", CodeSet::Utf32Be, {none, 4, true, be32, be32Edit}},
        {"UTF-32BE BOM", CodeSet::Utf32Be, {QByteArray::fromHex("0000feff"), 4, true, be32, be32Edit}},
        {"UTF-32LE", CodeSet::Utf32Le, {none, 4, false, le32, le32Edit}},
        {"UTF-32LE BOM", CodeSet::Utf32Le, {QByteArray::fromHex("fffe0000"), 4, false, le32, le32Edit}},
    };
    const QByteArray cr("\r"), lf("\n"), crlf("\r\n");
    const struct
    {
        const char *name;
        QList<QByteArray> breaks;
        QByteArray newBreak;
    } styles[] = {
        {"CR", {cr, cr, cr, cr}, cr},
        {"LF", {lf, lf, lf, lf}, lf},
        {"CRLF", {crlf, crlf, crlf, crlf}, crlf},
        {"mixed", {crlf, lf, cr, crlf}, crlf},
        {"lone CR in CRLF", {crlf, cr, crlf, crlf}, crlf},
        {"LF without a final break", {lf, lf, lf, none}, lf},
        {"mixed without a final break", {cr, crlf, lf, none}, crlf},
    };
    for (const auto &f : forms) {
        for (const auto &style : styles)
            QTest::addRow("%s, %s", f.name, style.name)
                << f.codeSet << f.form << style.breaks << style.newBreak;
    }
}

// Every encoding, byte-order mark and kind of line break, mixed ones
// included: a save without an edit gives the file's bytes back, and an
// edited, inserted or deleted line changes only its own bytes; every other
// line keeps its bytes and its own break. The expected files are built here
// by hand. The long ASCII line keeps the quick Shift-JIS rule out of the
// detection.
void TestPreviewFile::saveKeepsTheBreakOfEveryUneditedLine()
{
    QFETCH(int, codeSet);
    QFETCH(Form, form);
    QFETCH(QList<QByteArray>, breaks);
    QFETCH(QByteArray, newBreak);

    const QByteArray padding = "padding " + QByteArray(2100, 'x');
    const QList<FileLine> original = {
        {"first ", 1, "", breaks.at(0)},
        {"second ", 1, " line", breaks.at(1)},
        {padding, 0, "", breaks.at(2)},
        {"fourth", 0, "", breaks.at(3)},
    };
    QList<FileLine> edited = original;
    edited[1] = {"changed ", 2, " text", breaks.at(1)};
    QList<FileLine> inserted = original;
    inserted.insert(2, {"added ", 2, "", newBreak});
    QList<FileLine> deleted = original;
    deleted.removeAt(3);
    if (breaks.at(3).isEmpty())
        deleted[2].lineBreak.clear(); // the line before the old last one is now last

    const QString path = work->filePath(QStringLiteral("form.txt"));
    const QByteArray originalBytes = formBytes(form, original);
    const struct
    {
        QByteArray name;
        QByteArray expected;
    } edits[] = {
        {"unedited", originalBytes},
        {"line 2 edited", formBytes(form, edited)},
        {"line inserted after line 2", formBytes(form, inserted)},
        {"line 4 deleted", formBytes(form, deleted)},
    };
    for (const auto &e : edits) {
        writeBytes(path, originalBytes);
        TextFileState loaded = TextFile::load(path, settings);
        QVERIFY(loaded.shown);
        QCOMPARE(loaded.codeSet, codeSet);
        QCOMPARE(loaded.bom, !form.bom.isEmpty());
        QVERIFY(!loaded.lossy);

        QPlainTextEdit edit;
        edit.setPlainText(loaded.displayText());
        QTextDocument *document = edit.document();
        if (e.name == "line 2 edited") {
            replaceLine(edit, 1, QStringLiteral("changed 変更 text"));
        } else if (e.name == "line inserted after line 2") {
            QTextCursor cursor(document->findBlockByNumber(1));
            cursor.movePosition(QTextCursor::EndOfBlock);
            cursor.insertText(QStringLiteral("\nadded 変更"));
        } else if (e.name == "line 4 deleted") {
            QTextCursor cursor(document->findBlockByNumber(3));
            if (cursor.block().next().isValid()) {
                cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
            } else {
                cursor.movePosition(QTextCursor::PreviousBlock);
                cursor.movePosition(QTextCursor::EndOfBlock);
                cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            }
            cursor.removeSelectedText();
        }
        QString error;
        QCOMPARE(saveDocument(edit, loaded, &error), TextFile::Saved);
        QCOMPARE(e.name + ": " + readBytes(path), e.name + ": " + e.expected);
        QCOMPARE(readBytes(path + QStringLiteral(".bak")), originalBytes);
    }
}

void TestPreviewFile::editedLinesKeepTheirBreaks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    // Joining and splitting lines, at the start, at the end and in between.
    QTest::newRow("two lines joined keep the second one's break")
        << QByteArray("a\r\nb\nc") << QStringLiteral("ab\nc") << QByteArray("ab\nc");
    QTest::newRow("a line split: its first part gets the file's break")
        << QByteArray("xy\rb\nc\nd\ne\n") << QStringLiteral("x\ny\nb\nc\nd\ne\n")
        << QByteArray("x\ny\rb\nc\nd\ne\n");
    QTest::newRow("first line deleted")
        << QByteArray("a\rb\r\nc\n") << QStringLiteral("b\nc\n") << QByteArray("b\r\nc\n");
    QTest::newRow("line inserted at the top")
        << QByteArray("a\rb\nc\nd\n") << QStringLiteral("x\na\nb\nc\nd\n") << QByteArray("x\na\rb\nc\nd\n");
    QTest::newRow("last line deleted, no final break")
        << QByteArray("a\r\nb\nc") << QStringLiteral("a\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("final break removed")
        << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb") << QByteArray("a\r\nb");
    QTest::newRow("final break added")
        << QByteArray("a\rb") << QStringLiteral("a\nb\n") << QByteArray("a\rb\r");
    QTest::newRow("lines appended after a last line without break")
        << QByteArray("a\rb\rc\nd") << QStringLiteral("a\nb\nc\nd\ne") << QByteArray("a\rb\rc\nd\r\ne");
    QTest::newRow("a repeated line inserted once more")
        << QByteArray("a\r\na\na\r\n") << QStringLiteral("a\na\na\na\n") << QByteArray("a\r\na\na\r\na\r\n");
    QTest::newRow("every line replaced keeps the breaks in place")
        << QByteArray("a\rb\nc\r\n") << QStringLiteral("x\ny\nz\n") << QByteArray("x\ry\nz\r\n");
    QTest::newRow("everything deleted") << QByteArray("a\r\nb\n") << QString() << QByteArray();
    QTest::newRow("empty file filled") << QByteArray() << QStringLiteral("a\nb") << QByteArray("a\r\nb");

    // Edits far apart in a long file with alternating breaks: the diff
    // finds every unchanged line between them.
    QByteArray file;
    QByteArray expected;
    QStringList lines;
    for (int i = 0; i < 400; ++i) {
        const QByteArray line = "line " + QByteArray::number(i);
        const QByteArray lineBreak = i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r\n" : "\r";
        file += line + lineBreak;
        if (i == 100)
            continue; // deleted
        if (i == 10 || i == 390) {
            lines << QStringLiteral("edited %1").arg(i);
            expected += "edited " + QByteArray::number(i) + lineBreak;
        } else {
            lines << QString::fromLatin1(line);
            expected += line + lineBreak;
        }
        if (i == 200) {
            lines << QStringLiteral("inserted");
            expected += "inserted\r\n"; // 134 LF and 266 CR: the file's break is CRLF
        }
    }
    lines << QString();
    QTest::newRow("edits far apart in a long file") << file << lines.join(QLatin1Char('\n')) << expected;
}

void TestPreviewFile::editedLinesKeepTheirBreaks()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);

    const QString path = work->filePath(QStringLiteral("lines.txt"));
    writeBytes(path, file);
    TextFileState loaded = TextFile::load(path, settings);
    QVERIFY(!loaded.lossy);
    QString error;
    QCOMPARE(TextFile::save(loaded, text, &error), TextFile::Saved);
    QCOMPARE(readBytes(path), expected);

    // The state now describes the saved file: saving the same text again
    // writes the same bytes, and reloading gives the same lines and breaks.
    QCOMPARE(TextFile::save(loaded, text, &error), TextFile::Saved);
    QCOMPARE(readBytes(path), expected);
    const TextFileState reloaded = TextFile::load(path, settings);
    QCOMPARE(reloaded.lines, loaded.lines);
    QCOMPARE(reloaded.lineBreaks, loaded.lineBreaks);
}

void TestPreviewFile::saveThroughALinkWritesItsTarget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link") << "symbolic";
    QTest::newRow("relative link into another folder") << "relative";
    QTest::newRow("link to a link") << "chain";
    QTest::newRow("hard link") << "hard";
    QTest::newRow("old .bak is a link to the file") << "bak link";
}

// The save writes the file the user is looking at: the target of a link
// (a new file renamed over it), the same inode for a file with several
// names. The ".bak" is a copy of the old bytes, never a link, and the
// permissions stay.
void TestPreviewFile::saveThroughALinkWritesItsTarget()
{
    QFETCH(QString, kind);

    QVERIFY(QDir(work->path()).mkpath(QStringLiteral("real")));
    QVERIFY(QDir(work->path()).mkpath(QStringLiteral("shown")));
    const QString real = work->filePath(QStringLiteral("real/file.txt"));
    const QString shown = work->filePath(QStringLiteral("shown/file.txt"));
    const QString backup = shown + QStringLiteral(".bak");
    const QByteArray oldBytes("one\r\ntwo\nthree\n");
    writeBytes(real, oldBytes);
    QVERIFY(setFileAttributes(real, 0640));
    const quint64 inode = inodeOf(real);

    if (kind == "symbolic" || kind == "bak link") {
        QVERIFY(QFile::link(real, shown));
    } else if (kind == "relative") {
        QCOMPARE(::symlink("../real/file.txt", QFile::encodeName(shown).constData()), 0);
    } else if (kind == "chain") {
        const QString middle = work->filePath(QStringLiteral("middle.txt"));
        QVERIFY(QFile::link(real, middle));
        QVERIFY(QFile::link(middle, shown));
    } else {
        QCOMPARE(::link(QFile::encodeName(real).constData(), QFile::encodeName(shown).constData()), 0);
    }
    if (kind == "bak link")
        QVERIFY(QFile::link(real, backup));

    TextFileState loaded = TextFile::load(shown, settings);
    QVERIFY(loaded.shown);
    QVERIFY(!loaded.lossy);
    QString error;
    QCOMPARE(TextFile::save(loaded, QStringLiteral("one\ntwo edited\nthree\n"), &error), TextFile::Saved);

    const QByteArray newBytes("one\r\ntwo edited\nthree\n");
    QCOMPARE(readBytes(real), newBytes);
    QCOMPARE(readBytes(shown), newBytes);
    const quint64 saved = inodeOf(real);
    QCOMPARE(saved == inode, kind == "hard");
    QCOMPARE(QFileInfo(shown).isSymLink(), kind != "hard");
    QCOMPARE(getFileAttributes(real), quint32(0640));
    QVERIFY(!QFileInfo(backup).isSymLink());
    QCOMPARE(readBytes(backup), oldBytes);
    QCOMPARE(getFileAttributes(backup), quint32(0640));

    // A second save through the same link replaces the ".bak" with the bytes
    // of the first.
    QCOMPARE(TextFile::save(loaded, QStringLiteral("one\ntwo edited again\nthree\n"), &error),
             TextFile::Saved);
    QCOMPARE(readBytes(real), QByteArray("one\r\ntwo edited again\nthree\n"));
    QCOMPARE(readBytes(backup), newBytes);
    QCOMPARE(inodeOf(real) == saved, kind == "hard");
}

// With the process's file size limit below the new size the save fails
// before the file is touched: the old bytes stay, no ".bak" and no
// temporary file is left.
void TestPreviewFile::writeBeyondTheFileSizeLimitKeepsTheOldFile()
{
    const QString path = work->filePath(QStringLiteral("limited.txt"));
    const QByteArray oldBytes("short\n");
    writeBytes(path, oldBytes);
    TextFileState loaded = TextFile::load(path, settings);

    struct rlimit saved;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*previousHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 1000;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString error;
    const TextFile::SaveResult result = TextFile::save(loaded, QString(5000, QLatin1Char('x')), &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);

    QCOMPARE(result, TextFile::OpenFailed);
    QCOMPARE(error, QStringLiteral("セーブ中にエラーが発生しました"));
    QCOMPARE(readBytes(path), oldBytes);
    QCOMPARE(QDir(work->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("limited.txt")});
}

void TestPreviewFile::statusTextNamesEncodingAndLineBreak_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("chosen"); // a code set, or CodeSet::Unknown for the detected one
    QTest::addColumn<bool>("chosenBom");
    QTest::addColumn<QString>("expected");

    for (const EncodingForm &e : encodingForms()) {
        for (const LineBreakForm &b : lineBreakForms()) {
            const QByteArray body = encodedBy(e.codec, longJapaneseText(QLatin1String(b.text)));
            QTest::addRow("%s %s", e.label, b.name)
                << body << int(CodeSet::Unknown) << false
                << QStringLiteral("%1 · %2").arg(QLatin1String(e.label), QLatin1String(b.name));
            if (!e.mark.isEmpty())
                QTest::addRow("%s BOM %s", e.label, b.name)
                    << e.mark + body << int(CodeSet::Unknown) << false
                    << QStringLiteral("%1 BOM · %2").arg(QLatin1String(e.label), QLatin1String(b.name));
        }
    }

    const QByteArray eucShort = QByteArray("abc ") + QByteArray::fromHex("c6fccbdcb8ec") + "\r\n";
    QTest::newRow("mixed breaks") << QByteArray("a\r\nb\nc\rd\n") << int(CodeSet::Unknown) << false
                                  << QStringLiteral("Shift-JIS · 混在");
    QTest::newRow("no line break")
        << QByteArray("abcdef") << int(CodeSet::Unknown) << false << QStringLiteral("Shift-JIS · CRLF");
    QTest::newRow("lossy decode") << QByteArray("abc\n\xe6\x97\xa5 \xff\n\n") << int(CodeSet::Unknown)
                                  << false << QStringLiteral("UTF-8 · LF · 破損あり");
    QTest::newRow("binary file")
        << QByteArray("abc\0\0\0\0def", 11) << int(CodeSet::Unknown) << false << QString();
    // Too short for the EUC-JP rule; read as Shift-JIS it does not come back.
    QTest::newRow("short EUC-JP, detected")
        << eucShort << int(CodeSet::Unknown) << false << QStringLiteral("Shift-JIS · CRLF · 破損あり");
    QTest::newRow("short EUC-JP, chosen")
        << eucShort << int(CodeSet::EucJp) << false << QStringLiteral("EUC-JP (指定) · CRLF");
    QTest::newRow("UTF-8 chosen with a mark")
        << QByteArray("abc\ndef\n") << int(CodeSet::Utf8) << true << QStringLiteral("UTF-8 BOM (指定) · LF");
    QTest::newRow("chosen UTF-16LE finds the mark")
        << QByteArray::fromHex("fffe61000d000a00") << int(CodeSet::Utf16Le) << false
        << QStringLiteral("UTF-16LE BOM (指定) · CRLF");
    QTest::newRow("lossy after a choice") << QByteArray("abc\x93\xfa\r\n") << int(CodeSet::Utf8) << false
                                          << QStringLiteral("UTF-8 (指定) · CRLF · 破損あり");
}

void TestPreviewFile::statusTextNamesEncodingAndLineBreak()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, chosen);
    QFETCH(bool, chosenBom);
    QFETCH(QString, expected);

    const QString path = work->filePath(QStringLiteral("status.txt"));
    writeBytes(path, bytes);
    const TextFileState state = chosen < 0 ? TextFile::load(path, settings)
                                           : TextFile::loadAs(path, TextEncoding{chosen, chosenBom});
    QCOMPARE(TextFile::statusText(state), expected);
}

void TestPreviewFile::chosenEncodingRoundTrips_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("codeSet");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("unedited"); // the bytes an unedited save writes
    QTest::addColumn<QByteArray>("edited");   // after line 1 became "abc 変更"

    const auto row
        = [](const char *name, const QByteArray &mark, const QByteArray &abc, const QByteArray &nihongo,
             const QByteArray &henkou, const QByteArray &rest, int codeSet, bool bom) {
              QTest::newRow(name)
                  << mark + abc + nihongo + rest << codeSet << bom << QStringLiteral("abc 日本語\ndef\n")
                  << mark + abc + nihongo + rest << mark + abc + henkou + rest;
          };
    const QByteArray crlfRest("\r\ndef\r\n"), lfRest("\ndef\n");
    row("EUC-JP taken for Shift-JIS", {}, "abc ", QByteArray::fromHex("c6fccbdcb8ec"),
        QByteArray::fromHex("cad1b9b9"), crlfRest, CodeSet::EucJp, false);
    row("UTF-8 taken for Shift-JIS", {}, "abc ", QByteArray::fromHex("e697a5e69cace8aa9e"),
        QByteArray::fromHex("e5a489e69bb4"), crlfRest, CodeSet::Utf8, false);
    row("Shift-JIS", {}, "abc ", QByteArray::fromHex("93fa967b8cea"), QByteArray::fromHex("95cf8d58"), lfRest,
        CodeSet::ShiftJis, false);
    row("ISO-2022-JP", {}, "abc ", QByteArray::fromHex("1b2442467c4b5c386c1b2842"),
        QByteArray::fromHex("1b24424a5139391b2842"), crlfRest, CodeSet::Iso2022Jp, false);
    row("UTF-8 with its mark", QByteArray::fromHex("efbbbf"), "abc ",
        QByteArray::fromHex("e697a5e69cace8aa9e"), QByteArray::fromHex("e5a489e69bb4"), lfRest, 4, false);
    row("UTF-16LE", {}, wide("abc ", 2, false), QByteArray::fromHex("e5652c679e8a"),
        QByteArray::fromHex("0959f466"), wide("\r\ndef\r\n", 2, false), CodeSet::Utf16Le, false);
    row("UTF-16BE with its mark", QByteArray::fromHex("feff"), wide("abc ", 2, true),
        QByteArray::fromHex("65e5672c8a9e"), QByteArray::fromHex("590966f4"), wide("\ndef\n", 2, true),
        CodeSet::Utf16Be, false);
    row("UTF-32LE", {}, wide("abc ", 4, false), QByteArray::fromHex("e56500002c6700009e8a0000"),
        QByteArray::fromHex("09590000f4660000"), wide("\ndef\n", 4, false), CodeSet::Utf32Le, false);
    row("UTF-32BE with its mark", QByteArray::fromHex("0000feff"), wide("abc ", 4, true),
        QByteArray::fromHex("000065e50000672c00008a9e"), QByteArray::fromHex("00005909000066f4"),
        wide("\r\ndef\r\n", 4, true), CodeSet::Utf32Be, false);

    // Asking for the mark is asking for it to be written.
    const QByteArray utf8 = QByteArray("abc ") + QByteArray::fromHex("e697a5e69cace8aa9e") + lfRest;
    const QByteArray mark = QByteArray::fromHex("efbbbf");
    QTest::newRow("UTF-8 BOM chosen for a file without a mark")
        << utf8 << int(CodeSet::Utf8) << true << QStringLiteral("abc 日本語\ndef\n") << mark + utf8
        << mark + "abc " + QByteArray::fromHex("e5a489e69bb4") + lfRest;
}

// A file reopened in the encoding the user chose is shown in it, and saves
// write that encoding: unedited, the same bytes; edited, only the edited
// line changes.
void TestPreviewFile::chosenEncodingRoundTrips()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, codeSet);
    QFETCH(bool, bom);
    QFETCH(QString, text);
    QFETCH(QByteArray, unedited);
    QFETCH(QByteArray, edited);

    const QString path = work->filePath(QStringLiteral("chosen.txt"));
    writeBytes(path, bytes);
    TextFileState loaded = TextFile::loadAs(path, TextEncoding{codeSet, bom});
    QVERIFY(loaded.shown);
    QVERIFY(loaded.codeSetChosen);
    QCOMPARE(loaded.codeSet, codeSet);
    QVERIFY(!loaded.lossy);
    QCOMPARE(loaded.displayText(), text);

    QPlainTextEdit edit;
    edit.setPlainText(loaded.displayText());
    QString error;
    QCOMPARE(saveDocument(edit, loaded, &error), TextFile::Saved);
    QCOMPARE(readBytes(path), unedited);
    replaceLine(edit, 0, QStringLiteral("abc 変更"));
    QCOMPARE(saveDocument(edit, loaded, &error), TextFile::Saved);
    QCOMPARE(readBytes(path), edited);
}

void TestPreviewFile::chosenEncodingThatLosesDataIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("codeSet");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expectedError");

    const QString lossy
        = QStringLiteral("%1\nは %2 として読み込んだときに文字に変換できないバイト列がありました。\n"
                         "保存すると編集していない部分まで元の内容が失われるため、保存しませんでした。");
    QTest::newRow("Shift-JIS read as UTF-8")
        << QByteArray("abc\x93\xfa\r\n") << int(CodeSet::Utf8) << QStringLiteral("x")
        << lossy.arg(QStringLiteral("%1"), QStringLiteral("UTF-8"));
    QTest::newRow("UTF-8 read as ISO-2022-JP")
        << QByteArray("abc\xe6\x97\xa5\n") << int(CodeSet::Iso2022Jp) << QStringLiteral("x")
        << lossy.arg(QStringLiteral("%1"), QStringLiteral("ISO 2022-JP"));
    QTest::newRow("odd length read as UTF-16LE")
        << QByteArray("abc") << int(CodeSet::Utf16Le) << QStringLiteral("x")
        << lossy.arg(QStringLiteral("%1"), QStringLiteral("UTF-16LE"));
    QTest::newRow("emoji typed into EUC-JP")
        << QByteArray("abc \xc6\xfc\r\n") << int(CodeSet::EucJp) << QStringLiteral("😀")
        << QStringLiteral("%1\nの 1 行目の文字「😀」（U+1F600）は EUC-JP で表せません。\n"
                          "保存すると文字が失われるため、保存しませんでした。");
}

void TestPreviewFile::chosenEncodingThatLosesDataIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, codeSet);
    QFETCH(QString, typed);
    QFETCH(QString, expectedError);

    const QString path = work->filePath(QStringLiteral("chosen.txt"));
    writeBytes(path, bytes);
    TextFileState loaded = TextFile::loadAs(path, TextEncoding{codeSet, false});
    QVERIFY(loaded.shown);
    QPlainTextEdit edit;
    edit.setPlainText(loaded.displayText());
    QTextCursor(edit.document()).insertText(typed);
    QString error;
    QCOMPARE(saveDocument(edit, loaded, &error), TextFile::Refused);
    QCOMPARE(error, expectedError.arg(path));
    QCOMPARE(readBytes(path), bytes);
    QVERIFY(!QFile::exists(path + QStringLiteral(".bak")));
}

// QPlainTextEdit is a widget and needs a QApplication, which this macro creates.
QTEST_MAIN(TestPreviewFile)
#include "tst_previewfile.moc"

void TestPreviewFile::previewReadsPastAnAsciiStartAsTheSearchDoes_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QByteArray>("lineBreak");
    QTest::addColumn<int>("codeSet");
    QTest::addColumn<int>("kind");

    QTest::newRow("EUC-JP, LF")
        << QByteArray("EUC-JP") << QByteArray("\n") << int(CodeSet::EucJp) << int(LineBreak::Lf);
    QTest::newRow("ISO-2022-JP, LF")
        << QByteArray("ISO-2022-JP") << QByteArray("\n") << int(CodeSet::Iso2022Jp) << int(LineBreak::Lf);
    QTest::newRow("UTF-8, CRLF")
        << QByteArray("UTF-8") << QByteArray("\r\n") << int(CodeSet::Utf8) << int(LineBreak::CrLf);
    QTest::newRow("ASCII to its end, LF")
        << QByteArray() << QByteArray("\n") << int(CodeSet::Utf8) << int(LineBreak::Lf);
}

// A manual page's long ASCII header used to decide the encoding alone: the
// Japanese text after it showed as mojibake. The preview reads such a file
// as the search does.
void TestPreviewFile::previewReadsPastAnAsciiStartAsTheSearchDoes()
{
    QFETCH(QByteArray, codec);
    QFETCH(QByteArray, lineBreak);
    QFETCH(int, codeSet);
    QFETCH(int, kind);

    QByteArray bytes;
    while (bytes.size() < 5 * 1024)
        bytes += ".TH HEADER 1 \"2024\" \"manual page\" plain ASCII line" + lineBreak;
    QString tail = QStringLiteral("日本語の説明です");
    if (!codec.isEmpty())
        bytes += QTextCodec::codecForName(codec)->fromUnicode(tail + QString::fromLatin1(lineBreak));
    else
        tail = QStringLiteral("the end");
    if (codec.isEmpty())
        bytes += tail.toLatin1() + lineBreak;
    const QString path = work->filePath(QStringLiteral("manual.1"));
    writeBytes(path, bytes);

    const TextFileState loaded = TextFile::load(path, settings);
    QVERIFY(loaded.shown);
    QCOMPARE(loaded.codeSet, codeSet);
    QCOMPARE(loaded.lineBreak, kind);
    QVERIFY(!loaded.lossy);
    QVERIFY(loaded.displayText().contains(tail));
}

void TestPreviewFile::namesInSystemBytesArePreviewedAndSaved_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shownName");

    // "日本語.txt" in Shift-JIS bytes, as archives made on Windows hold it.
    QTest::newRow("Shift-JIS name")
        << QByteArray("\x93\xfa\x96\x7b\x8c\xea.txt") << QStringLiteral("\\x93\\xfa\\x96{\\x8c\\xea.txt");
    QTest::newRow("name holding a newline")
        << QByteArray("a\n      9:    9:fake.txt") << QStringLiteral("a\\x0a      9:    9:fake.txt");
    QTest::newRow("name holding a backslash")
        << QByteArray("back\\x41slash.txt") << QStringLiteral("back\\\\x41slash.txt");
}

// The preview opened the shown form of a name as if it were the name: a file
// whose name is not UTF-8 or holds a control character could not be
// previewed. It is read and written by its own bytes: an unedited save gives
// the identical bytes, an edit changes only the edited line, the ".bak"
// sits beside it under its name, and no file of another name appears.
void TestPreviewFile::namesInSystemBytesArePreviewedAndSaved()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shownName);

    const QByteArray folder = QFile::encodeName(work->path());
    const QByteArray native = folder + '/' + name;
    const QByteArray oldBytes("first\r\nsecond\nthird\n");
    // QTemporaryDir cannot remove names that are not UTF-8.
    const auto removeFiles = qScopeGuard([native] {
        ::unlink(native.constData());
        ::unlink((native + ".bak").constData());
    });
    writeNative(native, oldBytes);
    const QString shown = NativePath::toDisplay(folder) + QLatin1Char('/') + shownName;
    QCOMPARE(NativePath::toNative(shown), native);

    TextFileState loaded = TextFile::load(shown, settings);
    QVERIFY(loaded.shown);
    QVERIFY(!loaded.lossy);
    QCOMPARE(loaded.displayText(), QStringLiteral("first\nsecond\nthird\n"));
    QCOMPARE(loaded.attributes, quint32(0644));

    QString error;
    QCOMPARE(TextFile::save(loaded, loaded.displayText(), &error), TextFile::Saved);
    QCOMPARE(readNative(native), oldBytes);
    QCOMPARE(readNative(native + ".bak"), oldBytes);

    QCOMPARE(TextFile::save(loaded, QStringLiteral("first\nsecond edited\nthird\n"), &error),
             TextFile::Saved);
    QCOMPARE(readNative(native), QByteArray("first\r\nsecond edited\nthird\n"));
    QCOMPARE(readNative(native + ".bak"), oldBytes);
    QCOMPARE(entriesOf(folder), (QList<QByteArray>{name, name + ".bak"}));

    const TextFileState chosen = TextFile::loadAs(shown, {CodeSet::Utf8, false});
    QVERIFY(chosen.shown);
    QCOMPARE(chosen.displayText(), QStringLiteral("first\nsecond edited\nthird\n"));
}

// Writing opened a fifo the preview had read as a file (one swapped in after
// the load) and waited for a reader for ever, with the window frozen. A fifo
// is never read, and a save onto one fails at once and leaves no ".bak".
void TestPreviewFile::saveOntoAFifoFailsAtOnce()
{
    const QString fifo = work->filePath(QStringLiteral("fifo.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);

    QVERIFY(!TextFile::load(fifo, settings).shown);
    QVERIFY(!TextFile::loadAs(fifo, {CodeSet::Utf8, false}).shown);

    TextFileState swapped = utf8State(fifo);
    QString error;
    QCOMPARE(TextFile::save(swapped, QStringLiteral("text\n"), &error), TextFile::OpenFailed);
    QCOMPARE(error, QStringLiteral("セーブ中にエラーが発生しました"));
    QVERIFY(!QFile::exists(fifo + QStringLiteral(".bak")));
}

// A hit deeper than the system's path-length limit (the search reaches it
// piece by piece) could not be previewed or saved: both work on the long
// path as on any other.
void TestPreviewFile::fileBeyondThePathLengthLimitIsPreviewedAndSaved()
{
    const QByteArray folderName(200, 'd');
    const int depth = PATH_MAX / folderName.size() + 2;
    QByteArray path = QFile::encodeName(work->path());
    // Each folder is made inside the one before, through descriptors.
    int parent = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(parent >= 0);
    QList<int> folders{parent};
    for (int level = 0; level < depth; ++level) {
        QCOMPARE(::mkdirat(parent, folderName.constData(), 0755), 0);
        parent = ::openat(parent, folderName.constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(parent >= 0);
        folders << parent;
        path += '/' + folderName;
    }
    const auto removeTree = qScopeGuard([&folders, folderName] {
        ::unlinkat(folders.last(), "deep.txt", 0);
        ::unlinkat(folders.last(), "deep.txt.bak", 0);
        for (int level = folders.size() - 1; level > 0; --level) {
            ::close(folders.at(level));
            ::unlinkat(folders.at(level - 1), folderName.constData(), AT_REMOVEDIR);
        }
        ::close(folders.first());
    });
    auto readDeep = [&folders](const char *name) {
        const int fd = ::openat(folders.last(), name, O_RDONLY);
        QByteArray bytes;
        char buffer[256];
        ssize_t n;
        while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, int(n));
        if (fd >= 0)
            ::close(fd);
        return bytes;
    };
    const int file = ::openat(folders.last(), "deep.txt", O_WRONLY | O_CREAT, 0644);
    QVERIFY(file >= 0);
    QCOMPARE(::write(file, "deep\nline two\n", 14), ssize_t(14));
    ::close(file);
    const QString shown = NativePath::toDisplay(path + "/deep.txt");
    QVERIFY(shown.size() > PATH_MAX);

    TextFileState loaded = TextFile::load(shown, settings);
    QVERIFY(loaded.shown);
    QCOMPARE(loaded.displayText(), QStringLiteral("deep\nline two\n"));
    QCOMPARE(loaded.attributes, quint32(0644));
    QString error;
    QCOMPARE(TextFile::save(loaded, QStringLiteral("deep edited\nline two\n"), &error), TextFile::Saved);
    QCOMPARE(readDeep("deep.txt"), QByteArray("deep edited\nline two\n"));
    QCOMPARE(readDeep("deep.txt.bak"), QByteArray("deep\nline two\n"));
}
