#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/filematches.h"
#include "engine/replaceplan.h"
#include "engine/searchsession.h"
#include "engine/searchtypes.h"
#include "tests/textfixtures.h"
#include "textfile/replacejournal.h"
#include "textfile/replacer.h"

namespace {

using Marks = QVector<QPair<int, int>>;

void endChildAtOnce()
{
    ::_exit(9);
}

} // namespace

Q_DECLARE_METATYPE(Marks)

class tst_Replace : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void expandsTheReplacementText_data();
    void expandsTheReplacementText();
    void replacesEveryKeywordMatchOfTheLine_data();
    void replacesEveryKeywordMatchOfTheLine();

    void writesOnlyTheReplacedBytesAndUndoesThem_data();
    void writesOnlyTheReplacedBytesAndUndoesThem();
    void replacesOnlyTheLinesTheSearchFound();
    void skipsAFileChangedAfterTheSearch_data();
    void skipsAFileChangedAfterTheSearch();
    void refusesACharacterTheEncodingCannotHold();
    void refusesReadOnlyFilesAndFolders_data();
    void refusesReadOnlyFilesAndFolders();
    void writesThroughLinksKeepingPermissions_data();
    void writesThroughLinksKeepingPermissions();
    void replacesAndUndoesAFileNamedByBytesThatAreNotUtf8();
    void undoLeavesAFileEditedSince();
    void cancelStopsBetweenFiles();
    void interruptedReplaceIsFoundAndUndoneAtTheNextStart();
    void journalCutOffInAnEntryKeepsTheEntriesBeforeIt();
    void journalsArePrunedByTheirCount();

private:
    QVector<FileMatches> search(const QString &keyword, int flags = SearchFlag::None,
                                const QString &keyword2 = QString(), const QString &keyword3 = QString());
    QVector<ReplaceFile> plan(const QString &keyword, const QString &with, int flags = SearchFlag::None);
    QString file(const QString &name) const { return dir.filePath(name); }
    SearchRequest request(const QString &keyword, int flags) const;

    QTemporaryDir tmp;
    QDir dir;
    QString data; // the program's data folder
};

void tst_Replace::init()
{
    QVERIFY(tmp.isValid());
    dir = QDir(tmp.path());
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QFile(dir.filePath(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!QFile::remove(dir.filePath(name)))
            QDir(dir.filePath(name)).removeRecursively();
    }
    QVERIFY(dir.mkpath("files"));
    dir.cd("files");
    data = tmp.filePath("data");
}

SearchRequest tst_Replace::request(const QString &keyword, int flags) const
{
    SearchRequest r;
    r.paths = QStringList{dir.path() + '/'};
    r.mask = "*.*";
    r.keyword1 = keyword;
    r.flags = flags;
    r.window = 0;
    return r;
}

QVector<FileMatches> tst_Replace::search(const QString &keyword, int flags, const QString &keyword2,
                                         const QString &keyword3)
{
    SearchSession session;
    QSignalSpy ended(&session, &SearchSession::finished);
    SearchRequest r = request(keyword, flags);
    r.keyword2 = keyword2;
    r.keyword3 = keyword3;
    r.keepMatches = true;
    if (!session.start(r) || !ended.wait(30000))
        return {};
    QVector<FileMatches> files;
    session.takeMatches(&files);
    std::sort(files.begin(), files.end(),
              [](const FileMatches &a, const FileMatches &b) { return a.fileLine < b.fileLine; });
    return files;
}

QVector<ReplaceFile> tst_Replace::plan(const QString &keyword, const QString &with, int flags)
{
    const ReplacePlan replace(request(keyword, flags), with);
    QVector<ReplaceFile> files;
    for (const FileMatches &found : search(keyword, flags))
        files.append(replace.forFile(found));
    return files;
}

void tst_Replace::expandsTheReplacementText_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expanded"); // of the match "2027-01" with groups "2027", "01"
    QTest::newRow("literal") << "x"
                             << "x";
    QTest::newRow("whole match and groups") << "<\\0|\\2.\\1>"
                                            << "<2027-01|01.2027>";
    QTest::newRow("missing group is empty") << "[\\3]"
                                            << "[]";
    QTest::newRow("escaped backslash") << "a\\\\1"
                                       << "a\\1";
    QTest::newRow("other escapes kept") << "\\n\\t"
                                        << "\\n\\t";
    QTest::newRow("trailing backslash kept") << "end\\"
                                             << "end\\";
}

void tst_Replace::expandsTheReplacementText()
{
    QFETCH(QString, replacement);
    QFETCH(QString, expanded);
    QCOMPARE(ReplacePlan::expand(replacement, "2027-01", {"2027", "01"}), expanded);
}

void tst_Replace::replacesEveryKeywordMatchOfTheLine_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("after");
    QTest::addColumn<Marks>("marks");
    QTest::newRow("plain, every match") << "ab" << 0 << "XYZ"
                                        << "ab-ab-Ab"
                                        << "XYZ-XYZ-Ab" << Marks{{0, 3}, {4, 3}};
    QTest::newRow("plain text is literal") << "ab" << 0 << "\\0\\\\"
                                           << "ab"
                                           << "\\0\\\\" << Marks{{0, 4}};
    QTest::newRow("ignore case") << "ab" << int(SearchFlag::IgnoreCase) << "x"
                                 << "ab-AB-aB"
                                 << "x-x-x" << Marks{{0, 1}, {2, 1}, {4, 1}};
    QTest::newRow("plain whole word") << "ab" << int(SearchFlag::WholeWord) << "x"
                                      << "abc ab cab ab"
                                      << "abc x cab x" << Marks{{4, 1}, {10, 1}};
    QTest::newRow("regexp groups") << "(\\d+)-(\\d+)" << int(SearchFlag::Regexp) << "\\2/\\1"
                                   << "1-2 and 30-40"
                                   << "2/1 and 40/30" << Marks{{0, 3}, {8, 5}};
    QTest::newRow("regexp whole word") << "a." << int(SearchFlag::Regexp | SearchFlag::WholeWord) << "_"
                                       << "ab abc ax"
                                       << "_ abc _" << Marks{{0, 1}, {6, 1}};
    QTest::newRow("shrinks to nothing") << "検索" << 0 << ""
                                        << "全文検索の検索"
                                        << "全文の" << Marks{{2, 0}, {3, 0}};
}

void tst_Replace::replacesEveryKeywordMatchOfTheLine()
{
    QFETCH(QString, keyword);
    QFETCH(int, flags);
    QFETCH(QString, replacement);
    QFETCH(QString, line);
    QFETCH(QString, after);
    QFETCH(Marks, marks);
    SearchRequest r;
    r.keyword1 = keyword;
    r.flags = flags;
    Marks got;
    QCOMPARE(ReplacePlan(r, replacement).replaceIn(line, &got), after);
    QCOMPARE(got, marks);
}

void tst_Replace::writesOnlyTheReplacedBytesAndUndoesThem_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<QString>("lineBreak");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("replaced"); // what "abc" becomes
    const struct
    {
        const char *name, *keyword;
        int flags;
        const char *replacement, *replaced;
    } replaces[] = {
        {"grows", "abc", 0, "置換後の文字列", "置換後の文字列"},
        {"shrinks", "abc", 0, "", ""},
        {"regexp groups", "a(b)(c)", SearchFlag::Regexp, "\\2\\1＝\\0", "cb＝abc"},
    };
    for (const EncodingForm &form : encodingForms())
        for (const LineBreakForm &lineBreak : lineBreakForms())
            for (const auto &r : replaces)
                QTest::newRow(QByteArray(form.label) + ' ' + lineBreak.name + ' ' + r.name)
                    << form.codec << form.mark << lineBreak.text << r.keyword << r.flags
                    << QString::fromUtf8(r.replacement) << QString::fromUtf8(r.replaced);
}

// A hit on the first and the last line of a file without a final break,
// and hits in between: the file afterwards holds exactly the text with the
// keyword replaced, in its own encoding, mark and breaks; the undo gives the
// old bytes back.
void tst_Replace::writesOnlyTheReplacedBytesAndUndoesThem()
{
    QFETCH(QString, codec);
    QFETCH(QByteArray, mark);
    QFETCH(QString, lineBreak);
    QFETCH(QString, keyword);
    QFETCH(int, flags);
    QFETCH(QString, replacement);
    QFETCH(QString, replaced);
    const QByteArray codecName = codec.toLatin1();
    const QString text = "abc の最初の行" + lineBreak + longJapaneseText(lineBreak) + "最後の行 abc";
    const QByteArray before = mark + encodedBy(codecName.constData(), text);
    writeNative(QFile::encodeName(file("a.txt")), before);

    const Replacer::Outcome outcome = Replacer::run(plan(keyword, replacement, flags), data, 20);
    QCOMPARE(outcome.files.size(), 1);
    QCOMPARE(outcome.files.first().message, QString());
    QCOMPARE(outcome.filesWritten(), 1);
    QCOMPARE(outcome.hitsReplaced(), 42);
    QString expected = text;
    expected.replace("abc", replaced);
    // Encoded with a break after it that is then cut off: an ISO-2022-JP
    // line ends in ASCII also when no break follows.
    const QByteArray after = encodedBy(codecName.constData(), expected + lineBreak)
                                 .chopped(encodedBy(codecName.constData(), lineBreak).size());
    QCOMPARE(readNative(QFile::encodeName(file("a.txt"))), mark + after);

    const ReplaceJournal::Undo undo = ReplaceJournal::undo(outcome.journal);
    QCOMPARE(undo.restored, QStringList{file("a.txt")});
    QCOMPARE(undo.changedSince, QStringList());
    QCOMPARE(readNative(QFile::encodeName(file("a.txt"))), before);
}

// Keyword 2 and 3 are the search's: a keyword-1 line without keyword 2
// nearby, or with keyword 3, is left as it is.
void tst_Replace::replacesOnlyTheLinesTheSearchFound()
{
    writeNative(QFile::encodeName(file("a.txt")), "abc one abc\nabc two ok\nabc three ok no\n");
    SearchRequest r = request("abc", 0);
    r.window = 0;
    const QVector<FileMatches> found = search("abc", 0, "ok", "no");
    QCOMPARE(found.size(), 1);
    const QVector<ReplaceFile> files{ReplacePlan(r, "X").forFile(found.first())};
    QCOMPARE(Replacer::run(files, data, 20).filesWritten(), 1);
    QCOMPARE(readNative(QFile::encodeName(file("a.txt"))),
             QByteArray("abc one abc\nX two ok\nabc three ok no\n"));
}

void tst_Replace::skipsAFileChangedAfterTheSearch_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("appended") << "append";
    QTest::newRow("renamed over") << "rename";
    QTest::newRow("hit line edited, size and time kept") << "same size";
}

void tst_Replace::skipsAFileChangedAfterTheSearch()
{
    QFETCH(QString, change);
    writeNative(QFile::encodeName(file("a.txt")), "abc\nline\n");
    writeNative(QFile::encodeName(file("b.txt")), "abc\n");
    const QVector<ReplaceFile> files = plan("abc", "X");
    const QByteArray path = QFile::encodeName(file("a.txt"));
    QByteArray theirs = "abc\nline\nmore\n";
    if (change == "append") {
        writeNative(path, theirs);
    } else if (change == "rename") {
        theirs = "abc\nLINE\n";
        writeNative(path + ".new", theirs);
        QCOMPARE(::rename((path + ".new").constData(), path.constData()), 0);
    } else {
        struct stat st;
        QCOMPARE(::stat(path.constData(), &st), 0);
        theirs = "abd\nline\n";
        QFile f(file("a.txt"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.write("abd");
        f.close();
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    }
    const Replacer::Outcome outcome = Replacer::run(files, data, 20);
    QCOMPARE(outcome.files.size(), 2);
    QCOMPARE(outcome.files.at(0).status, Replacer::Changed);
    QCOMPARE(outcome.files.at(0).message, "検索後に変更されたため置換しませんでした: " + file("a.txt"));
    QCOMPARE(readNative(path), theirs);
    QCOMPARE(outcome.files.at(1).status, Replacer::Written);
    QCOMPARE(readNative(QFile::encodeName(file("b.txt"))), QByteArray("X\n"));
}

void tst_Replace::refusesACharacterTheEncodingCannotHold()
{
    const QString text = longJapaneseText("\r\n");
    const QByteArray sjis = encodedBy("Shift-JIS", text);
    writeNative(QFile::encodeName(file("a.txt")), sjis);
    const Replacer::Outcome outcome = Replacer::run(plan("abc", "😀"), data, 20);
    QCOMPARE(outcome.files.size(), 1);
    QCOMPARE(outcome.files.first().status, Replacer::Refused);
    QCOMPARE(outcome.files.first().message,
             file("a.txt")
                 + "\nの 2 行目の文字「😀」（U+1F600）は Shift-JIS で表せないため置換しませんでした。");
    QCOMPARE(readNative(QFile::encodeName(file("a.txt"))), sjis);
    QCOMPARE(outcome.journal, QString());
}

void tst_Replace::refusesReadOnlyFilesAndFolders_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only file") << false << "書き込み権限がありません: %1";
    QTest::newRow("read-only folder") << true << "フォルダが読み取り専用のため置換しませんでした: %1";
}

void tst_Replace::refusesReadOnlyFilesAndFolders()
{
    QFETCH(bool, folder);
    QFETCH(QString, message);
    writeNative(QFile::encodeName(file("a.txt")), "abc\n");
    const QVector<ReplaceFile> files = plan("abc", "X");
    const QByteArray target = QFile::encodeName(folder ? dir.path() : file("a.txt"));
    QCOMPARE(::chmod(target.constData(), folder ? 0555 : 0444), 0);
    const Replacer::Outcome outcome = Replacer::run(files, data, 20);
    ::chmod(target.constData(), folder ? 0755 : 0644);
    QCOMPARE(outcome.files.first().status, Replacer::Refused);
    QCOMPARE(outcome.files.first().message, message.arg(file("a.txt")));
    QCOMPARE(readNative(QFile::encodeName(file("a.txt"))), QByteArray("abc\n"));
}

void tst_Replace::writesThroughLinksKeepingPermissions_data()
{
    QTest::addColumn<bool>("symbolic");
    QTest::newRow("symbolic link") << true;
    QTest::newRow("hard link") << false;
}

// The link found by the search stays a link (or keeps sharing its inode)
// and the file it names gets the new bytes with its own permissions and
// owner.
void tst_Replace::writesThroughLinksKeepingPermissions()
{
    QFETCH(bool, symbolic);
    QVERIFY(dir.mkpath("../elsewhere"));
    const QByteArray target = QFile::encodeName(dir.filePath("../elsewhere/target.txt"));
    const QByteArray link = QFile::encodeName(file("link.txt"));
    writeNative(target, "one abc\ntwo\n");
    QCOMPARE(::chmod(target.constData(), 0640), 0);
    // Another user's file where this test may give files away (as root).
    const bool giveAway = ::geteuid() == 0;
    if (giveAway)
        QCOMPARE(::chown(target.constData(), 1234, 5678), 0);
    QCOMPARE(symbolic ? ::symlink(target.constData(), link.constData())
                      : ::link(target.constData(), link.constData()),
             0);
    const Replacer::Outcome outcome = Replacer::run(plan("abc", "xyz"), data, 20);
    QCOMPARE(outcome.filesWritten(), 1);
    QCOMPARE(readNative(target), QByteArray("one xyz\ntwo\n"));
    struct stat linkStat, targetStat;
    QCOMPARE(::lstat(link.constData(), &linkStat), 0);
    QCOMPARE(::stat(target.constData(), &targetStat), 0);
    QCOMPARE(S_ISLNK(linkStat.st_mode), symbolic);
    if (!symbolic)
        QCOMPARE(linkStat.st_ino, targetStat.st_ino);
    QCOMPARE(targetStat.st_mode & 07777, mode_t(0640));
    if (giveAway) {
        QCOMPARE(targetStat.st_uid, uid_t(1234));
        QCOMPARE(targetStat.st_gid, gid_t(5678));
    }
    QCOMPARE(ReplaceJournal::undo(outcome.journal).restored.size(), 1);
    QCOMPARE(readNative(target), QByteArray("one abc\ntwo\n"));
}

void tst_Replace::replacesAndUndoesAFileNamedByBytesThatAreNotUtf8()
{
    const QByteArray name = QFile::encodeName(dir.path()) + "/\x83\x65\xff.txt";
    writeNative(name, "abc\n");
    const Replacer::Outcome outcome = Replacer::run(plan("abc", "X"), data, 20);
    QCOMPARE(outcome.filesWritten(), 1);
    QCOMPARE(readNative(name), QByteArray("X\n"));
    QCOMPARE(ReplaceJournal::undo(outcome.journal).restored.size(), 1);
    QCOMPARE(readNative(name), QByteArray("abc\n"));
    QCOMPARE(::unlink(name.constData()), 0); // a name QDir cannot remove
}

void tst_Replace::undoLeavesAFileEditedSince()
{
    writeNative(QFile::encodeName(file("a.txt")), "abc\n");
    writeNative(QFile::encodeName(file("b.txt")), "abc\n");
    const Replacer::Outcome outcome = Replacer::run(plan("abc", "X"), data, 20);
    QCOMPARE(outcome.filesWritten(), 2);
    writeNative(QFile::encodeName(file("b.txt")), "X edited\n");
    const ReplaceJournal::Undo undo = ReplaceJournal::undo(outcome.journal);
    QCOMPARE(undo.restored, QStringList{file("a.txt")});
    QCOMPARE(undo.changedSince, QStringList{file("b.txt")});
    QCOMPARE(readNative(QFile::encodeName(file("a.txt"))), QByteArray("abc\n"));
    QCOMPARE(readNative(QFile::encodeName(file("b.txt"))), QByteArray("X edited\n"));
}

void tst_Replace::cancelStopsBetweenFiles()
{
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        writeNative(QFile::encodeName(file(name)), "abc\nabc\n");
    int asked = 0;
    const Replacer::Outcome outcome = Replacer::run(plan("abc", "X"), data, 20, [&] { return ++asked > 1; });
    QCOMPARE(outcome.files.size(), 3);
    QCOMPARE(outcome.files.at(0).status, Replacer::Written);
    QCOMPARE(outcome.files.at(1).status, Replacer::Cancelled);
    QCOMPARE(outcome.files.at(2).status, Replacer::Cancelled);
    QCOMPARE(readNative(QFile::encodeName(file("a.txt"))), QByteArray("X\nX\n"));
    QCOMPARE(readNative(QFile::encodeName(file("b.txt"))), QByteArray("abc\nabc\n"));
    QVERIFY(ReplaceJournal::interrupted(data).isEmpty());
}

// A replace killed after its first file leaves its journal without an end
// mark; the next start finds it, and undoing it gives the first file back.
void tst_Replace::interruptedReplaceIsFoundAndUndoneAtTheNextStart()
{
    writeNative(QFile::encodeName(file("a.txt")), "abc 1\n");
    writeNative(QFile::encodeName(file("b.txt")), "abc 2\n");
    const QVector<ReplaceFile> files = plan("abc", "X");
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ReplaceJournal::setBetweenFilesHook(endChildAtOnce);
        Replacer::run(files, data, 20);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QCOMPARE(WEXITSTATUS(status), 9);
    QCOMPARE(readNative(QFile::encodeName(file("a.txt"))), QByteArray("X 1\n"));
    QCOMPARE(readNative(QFile::encodeName(file("b.txt"))), QByteArray("abc 2\n"));

    const QStringList interrupted = ReplaceJournal::interrupted(data);
    QCOMPARE(interrupted.size(), 1);
    const ReplaceJournal::Undo undo = ReplaceJournal::undo(interrupted.first());
    QCOMPARE(undo.restored, QStringList{file("a.txt")});
    QCOMPARE(readNative(QFile::encodeName(file("a.txt"))), QByteArray("abc 1\n"));
    QVERIFY(ReplaceJournal::interrupted(data).isEmpty());
}

// A crash while the journal was written leaves a last entry cut off; what
// came before it is read whole (with or without the old bytes), and the
// journal has no end mark.
void tst_Replace::journalCutOffInAnEntryKeepsTheEntriesBeforeIt()
{
    writeNative(QFile::encodeName(file("a.txt")), "abc 1\n");
    writeNative(QFile::encodeName(file("b.txt")), "abc 2 and more\n");
    const QString journal = Replacer::run(plan("abc", "X"), data, 20).journal;
    QFile cut(journal);
    QVERIFY(cut.open(QIODevice::ReadWrite));
    QVERIFY(cut.resize(cut.size() - QByteArray("more\n\nend\n").size()));
    cut.close();
    ReplaceJournal::Contents contents;
    QVERIFY(ReplaceJournal::read(journal, &contents));
    QCOMPARE(contents.files.size(), 1);
    QCOMPARE(contents.files.first().path, file("a.txt"));
    QCOMPARE(contents.files.first().oldBytes, QByteArray("abc 1\n"));
    QVERIFY(!contents.finished);
    ReplaceJournal::Contents withoutBytes;
    QVERIFY(ReplaceJournal::read(journal, &withoutBytes, false));
    QCOMPARE(withoutBytes.files.size(), 1);
    QCOMPARE(withoutBytes.files.first().newDigest, contents.files.first().newDigest);
    QCOMPARE(withoutBytes.files.first().oldBytes, QByteArray());
}

void tst_Replace::journalsArePrunedByTheirCount()
{
    QVERIFY(QDir().mkpath(data + "/replaces"));
    writeNative(QFile::encodeName(data + "/replaces/notes.txt"), "mine\n");
    writeNative(QFile::encodeName(data + "/replaces/replace-old.journal"), "mine\n");
    QStringList made;
    for (int i = 0; i < 4; ++i) {
        writeNative(QFile::encodeName(file("a.txt")), "abc\n");
        made.prepend(Replacer::run(plan("abc", "X"), data, 3).journal);
    }
    QCOMPARE(ReplaceJournal::journals(data), made.mid(0, 3));
    QVERIFY(QFile::exists(data + "/replaces/notes.txt"));
    QVERIFY(QFile::exists(data + "/replaces/replace-old.journal"));
}

QTEST_GUILESS_MAIN(tst_Replace)
#include "tst_replace.moc"
