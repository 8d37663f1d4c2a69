// The directory lister reads a folder's entries from its descriptor in
// blocks: every entry of a folder much larger than one block comes back
// once, with the type the directory entry or the link's target gives.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dirlister.h"

namespace {

QString kindName(DirLister::Kind kind)
{
    switch (kind) {
    case DirLister::File:
        return QStringLiteral("file");
    case DirLister::Folder:
        return QStringLiteral("folder");
    case DirLister::Other:
        return QStringLiteral("other");
    case DirLister::Broken:
        return QStringLiteral("broken");
    }
    return QString();
}

// "name kind[ link]" per entry, sorted.
QString listed(const QString &dir, int *listError)
{
    DirLister lister(dir);
    QStringList lines;
    while (lister.next())
        lines << lister.name() + ' ' + kindName(lister.kind()) + (lister.isLink() ? " link" : "");
    *listError = lister.listError();
    lines.sort();
    return lines.join('\n');
}

} // namespace

class TestListing : public QObject
{
    Q_OBJECT

private slots:
    void everyEntryOnceWithItsKind_data()
    {
        QTest::addColumn<int>("files");
        QTest::newRow("an empty folder") << 0;
        QTest::newRow("one file") << 1;
        // Names of 100 bytes: about 300 entries fill one block.
        QTest::newRow("many blocks") << 3000;
    }

    void everyEntryOnceWithItsKind()
    {
        QFETCH(int, files);
        QTemporaryDir tmp;
        const QString d = tmp.path() + "/";
        QStringList expected{". folder", ".. folder"};
        for (int i = 0; i < files; ++i) {
            const QString name = QString("f%1-").arg(i, 5, 10, QChar('0')).leftJustified(100, 'x');
            QFile f(d + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            expected << name + " file";
        }
        if (files > 0) {
            QVERIFY(QDir().mkdir(d + "sub"));
            QVERIFY(::mkfifo(QFile::encodeName(d + "pipe").constData(), 0600) == 0);
            QVERIFY(QFile::link(d + "sub", d + "to-sub"));
            QVERIFY(QFile::link(d + "gone", d + "dangling"));
            expected << "sub folder"
                     << "pipe other"
                     << "to-sub folder link"
                     << "dangling broken link";
        }
        expected.sort();
        int listError = -1;
        QCOMPARE(listed(d, &listError), expected.join('\n'));
        QCOMPARE(listError, 0);
    }

    void folderThatCannotBeOpenedListsNothing()
    {
        QTemporaryDir tmp;
        DirLister lister(tmp.path() + "/missing/");
        QVERIFY(!lister.isOpen());
        QVERIFY(!lister.next());
    }
};

QTEST_GUILESS_MAIN(TestListing)
#include "tst_listing.moc"
