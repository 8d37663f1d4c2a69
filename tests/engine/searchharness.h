#ifndef SEARCHHARNESS_H
#define SEARCHHARNESS_H

// Runs searches for the engine tests: through a search session as the front
// ends do, or on a bare engine whose pool size a test chooses. Everything the search
// reports is collected on the test thread through queued connections.

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTextCodec>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <functional>

#include "engine/filematches.h"
#include "engine/searchsession.h"
#include "engine/textgrepcore.h"

struct Search
{
    QStringList paths;
    QString mask = QStringLiteral("*.*");
    QString keyword1, keyword2, keyword3;
    int plusline = 0;
    int flg = SearchFlag::None;
    bool fnameflg = false;
    bool subdir = true;
    bool linecount = false;
    bool keepMatches = false;
};

struct Outcome
{
    QVector<QString> results; // arrival order
    QStringList errors, warnings;
    QList<QPair<QString, int>> lineCounts;
    bool ended = false;
    bool aborted = false;
    int filesScanned = 0;
    int hitFiles = 0;
    int hitLines = 0;
    int lateFiles = 0; // files signalled after the end
};

// Lives on the test thread; every connection to it is queued.
class Collector : public QObject
{
    Q_OBJECT
public:
    Outcome out;

public slots:
    void file(FileMatches *file)
    {
        out.lateFiles += out.ended ? 1 : 0;
        for (const QString &line : file->resultLines())
            out.results.append(line);
        out.hitLines += file->matches.size();
        ++out.hitFiles;
        delete file;
    }
    void error(QString e) { out.errors.append(e); }
    void warning(QString w) { out.warnings.append(w); }
    void count(QString file, int n) { out.lineCounts.append({file, n}); }
    void end(bool aborted)
    {
        out.ended = true;
        out.aborted = aborted;
    }
};

inline SearchRequest toRequest(const Search &s, const ScanSettings &settings)
{
    SearchRequest r;
    r.paths = s.paths;
    r.mask = s.mask;
    r.keyword1 = s.keyword1;
    r.keyword2 = s.keyword2;
    r.keyword3 = s.keyword3;
    r.window = s.plusline;
    r.flags = s.flg;
    r.namesOnly = s.fnameflg;
    r.subfolders = s.subdir;
    r.lineCount = s.linecount;
    r.keepMatches = s.keepMatches;
    r.settings = settings;
    return r;
}

// A search through the spool, driven by a search session as every front
// end drives it; during (if given) runs on the test thread right after the
// search was started, with the session.
inline Outcome runSpool(const Search &s, const ScanSettings &settings,
                        const std::function<void(SearchSession *)> &during = {}, int timeoutMs = 60000)
{
    SearchSession session;
    Collector c;
    QObject::connect(&session, &SearchSession::finished, &c, &Collector::end);
    QObject::connect(&session, &SearchSession::lineCountFinished, &c, &Collector::end);
    QObject::connect(&session, &SearchSession::lineCountAt, &c, &Collector::count);
    if (!session.start(toRequest(s, settings)))
        return c.out;
    if (during)
        during(&session);
    (void)QTest::qWaitFor([&] { return c.out.ended; }, timeoutMs);
    Outcome out = c.out;
    session.takeResults(&out.results);
    out.errors = session.errors().toList();
    out.warnings = session.warnings().toList();
    const SearchProgress p = session.progress();
    out.filesScanned = p.filesScanned;
    out.hitFiles = p.hitFiles;
    out.hitLines = p.hitLines;
    return out;
}

// The one way the tests start a bare engine's scan: queued to its thread
// through a checked connection.
class ScanStarter : public QObject
{
    Q_OBJECT
signals:
    void scanQueued(QStringList pathlist, QString mask, QString keyword1, QString keyword2, QString keyword3,
                    int plusline, int flg, bool fnameflg, bool subdir, bool linecount);
};

inline void invokeEngineScan(TextGrepCore *engine, const Search &s)
{
    ScanStarter starter;
    QObject::connect(&starter, &ScanStarter::scanQueued, engine, &TextGrepCore::scan, Qt::QueuedConnection);
    emit starter.scanQueued(s.paths, s.mask, s.keyword1, s.keyword2, s.keyword3, s.plusline, s.flg,
                            s.fnameflg, s.subdir, s.linecount);
}

// A search on a bare engine with a pool of at most threads threads (0: the
// engine's own choice); setup (if given) sees the engine before it starts.
inline Outcome runEngine(const Search &s, const ScanSettings &settings, int threads = 0,
                         int timeoutMs = 60000, const std::function<void(TextGrepCore *)> &setup = {})
{
    QThread thread;
    TextGrepCore *engine = new TextGrepCore(settings);
    if (threads > 0)
        engine->findChild<QThreadPool *>()->setMaxThreadCount(threads);
    if (setup)
        setup(engine);
    Collector c;
    QObject::connect(engine, &TextGrepCore::foundFile, &c, &Collector::file);
    QObject::connect(engine, &TextGrepCore::ErrorMsg, &c, &Collector::error);
    QObject::connect(engine, &TextGrepCore::WarningMsg, &c, &Collector::warning);
    QObject::connect(engine, &TextGrepCore::linecntAt, &c, &Collector::count);
    QObject::connect(engine, &TextGrepCore::finished, &c, &Collector::end);
    QObject::connect(engine, &TextGrepCore::lcntFinished, &c, &Collector::end);
    engine->moveToThread(&thread);
    thread.start();
    invokeEngineScan(engine, s);
    (void)QTest::qWaitFor([&] { return c.out.ended; }, timeoutMs);
    // Queued reports sent before the end signal are already delivered.
    thread.quit();
    thread.wait();
    c.out.filesScanned = engine->scannedFileCount();
    delete engine;
    return c.out;
}

// The result text with the files in path order (loaders finish them in any
// order), the fixture root cut from every path, one line per line.
inline QString render(const QVector<QString> &lines, const QString &root)
{
    QList<QStringList> blocks;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("::")) || blocks.isEmpty())
            blocks.append(QStringList());
        blocks.last().append(line);
    }
    for (QStringList &b : blocks)
        if (b.first().startsWith(QLatin1String("::")))
            b.first().replace(0, 2 + root.size(), QStringLiteral("::"));
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const QStringList &a, const QStringList &b) { return a.first() < b.first(); });
    QString text;
    for (const QStringList &b : blocks)
        for (const QString &l : b)
            text += l + QLatin1Char('\n');
    return text;
}

inline QString sortedText(QStringList lines, const QString &root)
{
    for (QString &l : lines)
        l.replace(root, QString());
    lines.sort();
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// text in a codec by name, with an optional byte-order mark.
inline QByteArray encode(const QString &text, const char *codecName, bool bom = false)
{
    QTextCodec *codec = QTextCodec::codecForName(codecName);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QByteArray bytes = codec->fromUnicode(text.constData(), text.size(), &state);
    if (bom) {
        const QByteArray name(codecName);
        static const QHash<QByteArray, QByteArray> marks{
            {"UTF-8", QByteArray::fromHex("efbbbf")},      {"UTF-16LE", QByteArray::fromHex("fffe")},
            {"UTF-16BE", QByteArray::fromHex("feff")},     {"UTF-32LE", QByteArray::fromHex("fffe0000")},
            {"UTF-32BE", QByteArray::fromHex("0000feff")},
        };
        bytes.prepend(marks.value(name));
    }
    return bytes;
}

#endif
