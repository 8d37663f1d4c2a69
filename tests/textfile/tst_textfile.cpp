#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "engine/encodingtraits.h"
#include "engine/searchtypes.h"
#include "engine/textdecoder.h"
#include "platform/filereplace.h"
#include "platform/nativepath.h"
#include "textfile/linediff.h"
#include "textfile/linewriter.h"
#include "textfile/savejournal.h"
#include "textfile/textfile.h"

namespace {

constexpr uid_t kNobody = 65534;

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

struct stat statOf(const QString &path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Lines written as "text|" with the break after each as a letter: "a\n"
// is "a" then L; the last line has none. "one L two C three" reads as
// {"one", "two", "three"} with breaks LF, CR.
void parseLines(const QString &layout, QStringList *lines, QVector<qint8> *breaks)
{
    lines->clear();
    breaks->clear();
    const QStringList words = layout.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        if (word == QLatin1String("C") || word == QLatin1String("L") || word == QLatin1String("R"))
            breaks->append(word == QLatin1String("C")   ? LineBreak::Cr
                           : word == QLatin1String("L") ? LineBreak::Lf
                                                        : LineBreak::CrLf);
        else
            lines->append(word == QLatin1String("_") ? QString() : word);
    }
}

QString breakLetters(const QVector<qint8> &breaks)
{
    QString out;
    for (const qint8 kind : breaks)
        out += kind == LineBreak::Cr   ? QLatin1Char('C')
               : kind == LineBreak::Lf ? QLatin1Char('L')
                                       : QLatin1Char('R');
    return out;
}

// A POSIX access ACL as the system stores it in system.posix_acl_access:
// the owner rw-, user 4242 r--, the group r--, mask r--, others ---.
QByteArray aclGivingAUserRead()
{
    QByteArray acl;
    auto add16 = [&](quint16 v) { acl.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto add32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            acl.append(char((v >> (8 * i)) & 0xFF));
    };
    add32(2);
    const struct
    {
        quint16 tag, perm;
        quint32 id;
    } entries[] = {
        {0x01, 6, 0xFFFFFFFF}, {0x02, 4, 4242},       {0x04, 4, 0xFFFFFFFF},
        {0x10, 4, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF},
    };
    for (const auto &e : entries) {
        add16(e.tag);
        add16(e.perm);
        add32(e.id);
    }
    return acl;
}

QByteArray attribute(const QString &path, const char *name)
{
    QByteArray value(4096, '\0');
    const ssize_t n
        = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    return n < 0 ? QByteArray("<none>") : value.left(int(n));
}

// Runs while the effective user is nobody; root's real id brings it back.
class AsNobody
{
public:
    AsNobody() { active = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0; }
    ~AsNobody()
    {
        if (::seteuid(0) != 0 || ::setegid(0) != 0)
            qFatal("cannot return to root");
    }
    bool active = false;
};

} // namespace

class TestTextFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void lineDiffGivesEachLineItsBreak_data();
    void lineDiffGivesEachLineItsBreak();
    void lineDiffOfManyEditsKeepsTheUnchangedEnds();
    void lineWriterWritesEachEncodingAndBreak_data();
    void lineWriterWritesEachEncodingAndBreak();
    void encodingTraitsMatchTheCodecs();

    void replaceKeepsTheFileAndItsAttributes_data();
    void replaceKeepsTheFileAndItsAttributes();
    void saveWithoutWritePermissionLeavesNoBackup();
    void interruptedSaveIsFoundAndItsTemporariesRemoved();
    void changeOnDiskIsSeen_data();
    void changeOnDiskIsSeen();

private:
    std::unique_ptr<QTemporaryDir> work;
};

void TestTextFile::init()
{
    work.reset(new QTemporaryDir);
    QVERIFY(work->isValid());
}

void TestTextFile::lineDiffGivesEachLineItsBreak_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("breaks");
    // New lines take LF (the file's own kind here).
    QTest::newRow("unchanged") << "a R b C c"
                               << "a b c"
                               << "RC";
    QTest::newRow("line edited") << "a R b C c"
                                 << "a B c"
                                 << "RC";
    QTest::newRow("line inserted") << "a R b C c"
                                   << "a new b c"
                                   << "RLC";
    QTest::newRow("line inserted first") << "a R b C c"
                                         << "new a b c"
                                         << "LRC";
    QTest::newRow("line deleted") << "a R b C c"
                                  << "a c"
                                  << "R";
    QTest::newRow("two lines joined") << "a R b C c"
                                      << "ab c"
                                      << "C";
    QTest::newRow("line split") << "a R b C c"
                                << "a b1 b2 c"
                                << "RLC";
    QTest::newRow("line added after the last") << "a R b"
                                               << "a b c"
                                               << "RL";
    QTest::newRow("last line removed") << "a R b C c"
                                       << "a b"
                                       << "R";
    QTest::newRow("everything replaced") << "a R b C c"
                                         << "x y"
                                         << "C";
    QTest::newRow("repeated lines") << "x R x C x"
                                    << "x x x x"
                                    << "RCL";
    QTest::newRow("empty file gets lines") << "_"
                                           << "a b"
                                           << "L";
}

void TestTextFile::lineDiffGivesEachLineItsBreak()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, breaks);
    QStringList oldLines;
    QVector<qint8> oldBreaks;
    parseLines(before, &oldLines, &oldBreaks);
    const QStringList newLines = after.split(QLatin1Char(' '));
    QCOMPARE(breakLetters(LineDiff::breaksAfterEdit(oldLines, oldBreaks, newLines, LineBreak::Lf)), breaks);
}

// Past the diff's edit bound the middle is taken as one changed stretch:
// the unchanged first and last lines still keep their breaks, and the
// breaks of the stretch are handed out from its end.
void TestTextFile::lineDiffOfManyEditsKeepsTheUnchangedEnds()
{
    QStringList oldLines;
    QVector<qint8> oldBreaks;
    QStringList newLines;
    for (int i = 0; i < 3000; ++i) {
        oldLines << QStringLiteral("line %1").arg(i);
        oldBreaks << qint8(i % 2 ? LineBreak::Cr : LineBreak::CrLf);
        // Every third line in the middle is edited: 1,000 edits and more.
        newLines << (i > 10 && i < 2990 && i % 3 == 0 ? QStringLiteral("edited %1").arg(i) : oldLines.last());
    }
    oldBreaks.removeLast();
    const QVector<qint8> breaks = LineDiff::breaksAfterEdit(oldLines, oldBreaks, newLines, LineBreak::Lf);
    QCOMPARE(breaks.size(), oldBreaks.size());
    QCOMPARE(breaks, oldBreaks);

    // 899 lines inserted all through the file, within the bound: each old
    // line keeps its break, every new one gets the new kind, and the old
    // last line, which had none, gets it too.
    const QStringList shortOld = oldLines.mid(0, 900);
    const QVector<qint8> shortBreaks = oldBreaks.mid(0, 899);
    QStringList inserted;
    QString expected;
    for (int i = 0; i < 900; ++i) {
        inserted << shortOld.at(i) << QStringLiteral("new %1").arg(i);
        expected += i == 899 ? QStringLiteral("L") : i % 2 ? QStringLiteral("CL") : QStringLiteral("RL");
    }
    QCOMPARE(breakLetters(LineDiff::breaksAfterEdit(shortOld, shortBreaks, inserted, LineBreak::Lf)),
             expected);
}

void TestTextFile::lineWriterWritesEachEncodingAndBreak_data()
{
    QTest::addColumn<int>("codeSet");
    QTest::addColumn<int>("lineBreak");
    QTest::addColumn<QByteArray>("bytes");
    // The lines "a", "日本" and "" (the file ends with its break).
    const struct
    {
        const char *name;
        int codeSet;
        const char *hex[3]; // CR, LF, CRLF
    } rows[] = {
        {"Shift-JIS", CodeSet::ShiftJis, {"610d93fa967b0d", "610a93fa967b0a", "610d0a93fa967b0d0a"}},
        {"EUC-JP", CodeSet::EucJp, {"610dc6fccbdc0d", "610ac6fccbdc0a", "610d0ac6fccbdc0d0a"}},
        {"ISO-2022-JP",
         CodeSet::Iso2022Jp,
         {"610d1b2442467c4b5c1b28420d", "610a1b2442467c4b5c1b28420a", "610d0a1b2442467c4b5c1b28420d0a"}},
        {"UTF-8", CodeSet::Utf8, {"610de697a5e69cac0d", "610ae697a5e69cac0a", "610d0ae697a5e69cac0d0a"}},
        {"UTF-16BE",
         CodeSet::Utf16Be,
         {"0061000d65e5672c000d", "0061000a65e5672c000a", "0061000d000a65e5672c000d000a"}},
        {"UTF-16LE",
         CodeSet::Utf16Le,
         {"61000d00e5652c670d00", "61000a00e5652c670a00", "61000d000a00e5652c670d000a00"}},
        {"UTF-32BE",
         CodeSet::Utf32Be,
         {"000000610000000d000065e50000672c0000000d", "000000610000000a000065e50000672c0000000a",
          "000000610000000d0000000a000065e50000672c0000000d0000000a"}},
        {"UTF-32LE",
         CodeSet::Utf32Le,
         {"610000000d000000e56500002c6700000d000000", "610000000a000000e56500002c6700000a000000",
          "610000000d0000000a000000e56500002c6700000d0000000a000000"}},
    };
    const char *breakNames[] = {"CR", "LF", "CRLF"};
    for (const auto &row : rows) {
        for (int kind = LineBreak::Cr; kind <= LineBreak::CrLf; ++kind)
            QTest::addRow("%s %s", row.name, breakNames[kind])
                << row.codeSet << kind << QByteArray::fromHex(row.hex[kind]);
    }
}

void TestTextFile::lineWriterWritesEachEncodingAndBreak()
{
    QFETCH(int, codeSet);
    QFETCH(int, lineBreak);
    QFETCH(QByteArray, bytes);
    const LineWriter writer(TextDecoder::codecOf(codeSet), codeSet);
    const QStringList lines{QStringLiteral("a"), QStringLiteral("日本"), QString()};
    const QVector<qint8> breaks(2, qint8(lineBreak));
    QCOMPARE(writer.write(QByteArray(), lines, breaks).toHex(), bytes.toHex());
    // The mark goes first, as given.
    const QByteArray mark = EncodingTraits::of(codeSet).mark();
    QCOMPARE(writer.write(mark, lines, breaks).toHex(), (mark + bytes).toHex());
}

// Each row's codec exists, its mark is what the codec writes for U+FEFF and
// its unit size is the size of the codec's "a".
void TestTextFile::encodingTraitsMatchTheCodecs()
{
    for (int codeSet = CodeSet::ShiftJis; codeSet < CodeSet::Count; ++codeSet) {
        const EncodingTraits &traits = EncodingTraits::of(codeSet);
        QCOMPARE(traits.codeSet, codeSet);
        QTextCodec *codec = QTextCodec::codecForName(traits.codecName);
        QVERIFY2(codec, traits.codecName);
        QCOMPARE(TextDecoder::codecOf(codeSet), codec);
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QString a = QStringLiteral("a");
        QCOMPARE(codec->fromUnicode(a.constData(), 1, &state).size(), traits.unitSize);
        if (traits.hasMark()) {
            const QString mark{QChar(QChar::ByteOrderMark)};
            QTextCodec::ConverterState markState(QTextCodec::IgnoreHeader);
            QCOMPARE(codec->fromUnicode(mark.constData(), 1, &markState).toHex(), traits.mark().toHex());
            QCOMPARE(
                EncodingTraits::byMark(reinterpret_cast<const uchar *>(traits.markBytes), traits.markSize),
                codeSet);
        }
    }
}

void TestTextFile::replaceKeepsTheFileAndItsAttributes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("renamed"); // a new inode: the rename path
    QTest::newRow("plain file") << "plain" << true;
    QTest::newRow("symbolic link: its target is replaced") << "symlink" << true;
    QTest::newRow("hard link: written in place") << "hard" << false;
    QTest::newRow("link into a read-only folder: written in place") << "folder" << false;
    QTest::newRow("another owner's file: written in place") << "owner" << false;
}

// Whichever way the bytes are replaced, the file keeps its owner, mode,
// extended attributes and ACL, the ".bak" holds the old bytes and no
// temporary is left.
void TestTextFile::replaceKeepsTheFileAndItsAttributes()
{
    QFETCH(QString, kind);
    QFETCH(bool, renamed);
    if ((kind == "folder" || kind == "owner") && ::geteuid() != 0)
        QSKIP("acting as another user needs root");
    const QString folder = work->filePath(QStringLiteral("f"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    QVERIFY(::chmod(QFile::encodeName(work->path()).constData(), 0755) == 0);
    const QString file = folder + QStringLiteral("/file.txt");
    writeBytes(file, "old\n");
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0664), 0);
    const QByteArray nativeFile = QFile::encodeName(file);
    QCOMPARE(::setxattr(nativeFile.constData(), "user.note", "kept", 4, 0), 0);
    const QByteArray acl = aclGivingAUserRead();
    QCOMPARE(
        ::setxattr(nativeFile.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0),
        0);
    QString named = file;
    if (kind == "symlink" || kind == "folder") {
        const QString links = work->filePath(QStringLiteral("links"));
        QVERIFY(QDir().mkpath(links));
        QCOMPARE(::chmod(QFile::encodeName(links).constData(), 0777), 0);
        named = links + QStringLiteral("/link.txt");
        QVERIFY(QFile::link(file, named));
    } else if (kind == "hard") {
        QCOMPARE(::link(nativeFile.constData(),
                        QFile::encodeName(folder + QStringLiteral("/other.txt")).constData()),
                 0);
    } else if (kind == "owner") {
        QCOMPARE(::chmod(nativeFile.constData(), 0666), 0);
    }
    if (kind == "folder") {
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        QCOMPARE(::chown(nativeFile.constData(), kNobody, kNobody), 0);
    }
    const struct stat before = statOf(file);
    const QByteArray aclAsStored = attribute(file, "system.posix_acl_access");

    FileReplace::Result result;
    {
        std::unique_ptr<AsNobody> nobody;
        if (kind == "folder" || kind == "owner") {
            nobody.reset(new AsNobody);
            QVERIFY(nobody->active);
        }
        FileReplace::Plan plan = FileReplace::plan(NativePath::toNative(named));
        result = FileReplace::replace(plan, "new bytes\n", InvalidFileAttributes, nullptr);
        QCOMPARE(plan.method, renamed ? FileReplace::RenameOver : FileReplace::InPlace);
    }
    QCOMPARE(result, FileReplace::Replaced);
    const struct stat after = statOf(file);
    QCOMPARE(readBytes(named), QByteArray("new bytes\n"));
    QCOMPARE(after.st_ino != before.st_ino, renamed);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(attribute(file, "user.note"), QByteArray("kept"));
    QCOMPARE(attribute(file, "system.posix_acl_access").toHex(), aclAsStored.toHex());
    if (kind == "symlink" || kind == "folder")
        QVERIFY(QFileInfo(named).isSymLink());
    QCOMPARE(readBytes(named + QStringLiteral(".bak")), QByteArray("old\n"));
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const QStringList hidden
        = QDir(folder).entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression("^\\."));
    QCOMPARE(hidden, QStringList());
}

// A file the user may not write is refused before anything is written:
// the message says why, and no ".bak" appears.
void TestTextFile::saveWithoutWritePermissionLeavesNoBackup()
{
    if (::geteuid() != 0)
        QSKIP("acting as another user needs root");
    QCOMPARE(::chmod(QFile::encodeName(work->path()).constData(), 0777), 0);
    const QString file = work->filePath(QStringLiteral("theirs.txt"));
    writeBytes(file, "not yours\n");
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    ScanSettings settings;
    TextFileState loaded = TextFile::load(file, settings);
    QVERIFY(loaded.shown);
    QString error;
    TextFile::SaveResult result;
    {
        AsNobody nobody;
        QVERIFY(nobody.active);
        result = TextFile::save(loaded, QStringLiteral("mine now\n"), &error);
    }
    QCOMPARE(result, TextFile::NotPermitted);
    QCOMPARE(error, QStringLiteral("書き込み権限がありません: %1").arg(file));
    QCOMPARE(readBytes(file), QByteArray("not yours\n"));
    QCOMPARE(QDir(work->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("theirs.txt")});
}

// A save that never reached end() leaves its marker: the next look finds
// it, removes the temporaries it names and says whether the file itself was
// being changed. A save that ended leaves nothing.
void TestTextFile::interruptedSaveIsFoundAndItsTemporariesRemoved()
{
    const QString data = work->filePath(QStringLiteral("data"));
    const QString file = work->filePath(QStringLiteral("file.txt"));
    writeBytes(file, "text\n");
    SaveJournal journal(data);
    {
        FileReplace::Plan plan = FileReplace::plan(NativePath::toNative(file));
        const QString marker = journal.begin(file, plan);
        QVERIFY(!marker.isEmpty());
        journal.end(marker);
        QCOMPARE(journal.interrupted().size(), 0);
    }
    FileReplace::Plan first = FileReplace::plan(NativePath::toNative(file));
    journal.begin(file, first);
    writeBytes(QString::fromLocal8Bit(first.temporary), "half");
    FileReplace::Plan second = FileReplace::plan(NativePath::toNative(file));
    const QString touched = journal.begin(file, second);
    journal.touching(touched);
    writeBytes(QString::fromLocal8Bit(second.backupTemporary), "half");

    const QVector<SaveJournal::Interrupted> found = SaveJournal(data).interrupted();
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).path, file);
    QCOMPARE(found.at(0).backup, file + QStringLiteral(".bak"));
    QCOMPARE(found.at(0).touched, false);
    QCOMPARE(found.at(1).touched, true);
    QCOMPARE(QDir(work->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("file.txt")});
    for (const SaveJournal::Interrupted &save : found)
        journal.forget(save);
    QCOMPARE(journal.interrupted().size(), 0);
}

void TestTextFile::changeOnDiskIsSeen_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changed");
    QTest::newRow("nothing") << "none" << false;
    QTest::newRow("bytes changed, size and time kept") << "same size and time" << true;
    QTest::newRow("line appended") << "append" << true;
    QTest::newRow("another file renamed into place") << "rename" << true;
    QTest::newRow("file removed") << "remove" << true;
    QTest::newRow("saved by this program") << "save" << false;
}

void TestTextFile::changeOnDiskIsSeen()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);
    const QString file = work->filePath(QStringLiteral("watched.txt"));
    writeBytes(file, "line one\nline two\n");
    ScanSettings settings;
    TextFileState loaded = TextFile::load(file, settings);
    QVERIFY(loaded.record.known());
    if (change == "same size and time") {
        const struct stat st = statOf(file);
        writeBytes(file, "line ONE\nline two\n");
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    } else if (change == "append") {
        writeBytes(file, "line one\nline two\nthree\n");
    } else if (change == "rename") {
        writeBytes(file + QStringLiteral(".new"), "line one\nline two\n");
        QVERIFY(::rename(QFile::encodeName(file + QStringLiteral(".new")).constData(),
                         QFile::encodeName(file).constData())
                == 0);
    } else if (change == "remove") {
        QVERIFY(QFile::remove(file));
    } else if (change == "save") {
        QString error;
        QCOMPARE(TextFile::save(loaded, QStringLiteral("line one\nline 2\n"), &error), TextFile::Saved);
    }
    QCOMPARE(TextFile::changedOnDisk(loaded), changed);
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
