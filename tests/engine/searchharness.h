#ifndef SEARCHHARNESS_H
#define SEARCHHARNESS_H

// Runs searches for the engine tests: through the spool as the window does,
// or on a bare engine whose pool size a test chooses. Everything the search
// reports is collected on the test thread through queued connections.

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTextCodec>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <functional>

#include "engine/signalspool.h"
#include "engine/textgrepcore.h"

struct Search
{
    QStringList paths;
    QString mask = QStringLiteral("*.*");
    QString keyword1, keyword2, keyword3;
    int plusline = 0;
    int flg = 0;
    bool fnameflg = false;
    bool subdir = true;
    bool linecount = false;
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
};

// Lives on the test thread; every connection to it is queued.
class Collector : public QObject
{
    Q_OBJECT
public:
    Outcome out;

public slots:
    void list(QString file, QStringList *lines)
    {
        out.results.append(QStringLiteral("::") + file);
        for (const QString &l : *lines)
            out.results.append(l);
        out.hitLines += lines->size();
        ++out.hitFiles;
        delete lines;
    }
    void file(QString file)
    {
        out.results.append(QStringLiteral("::") + file);
        ++out.hitFiles;
    }
    void error(QString e) { out.errors.append(e); }
    void warning(QString w) { out.warnings.append(w); }
    void scanned() { ++out.filesScanned; }
    void count(QString file, int n) { out.lineCounts.append({file, n}); }
    void end(bool aborted)
    {
        out.ended = true;
        out.aborted = aborted;
    }
};

inline void invokeScan(QObject *target, const Search &s)
{
    QMetaObject::invokeMethod(target, "scan", Qt::QueuedConnection, Q_ARG(QStringList, s.paths),
                              Q_ARG(QString, s.mask), Q_ARG(QString, s.keyword1),
                              Q_ARG(QString, s.keyword2), Q_ARG(QString, s.keyword3),
                              Q_ARG(int, s.plusline), Q_ARG(int, s.flg), Q_ARG(bool, s.fnameflg),
                              Q_ARG(bool, s.subdir), Q_ARG(bool, s.linecount));
}

// A search through the spool; during (if given) runs on the test thread
// right after the scan was invoked, with the spool.
inline Outcome runSpool(const Search &s, const ScanSettings &settings,
                        const std::function<void(SignalSpool *)> &during = {}, int timeoutMs = 60000)
{
    QThread thread;
    SignalSpool *spool = new SignalSpool(nullptr);
    spool->setScanSettings(settings);
    Collector c;
    QObject::connect(spool, &SignalSpool::finished, &c, &Collector::end);
    QObject::connect(spool, &SignalSpool::lcntFinished, &c, &Collector::end);
    QObject::connect(spool, &SignalSpool::linecntAt, &c, &Collector::count);
    spool->moveToThread(&thread);
    thread.start();
    invokeScan(spool, s);
    if (during)
        during(spool);
    (void)QTest::qWaitFor([&] { return c.out.ended; }, timeoutMs);
    Outcome out = c.out;
    spool->takeResults(&out.results, 0);
    QVector<QString> v;
    spool->copyErrors(&v);
    out.errors = v.toList();
    v.clear();
    spool->copyWarnings(&v);
    out.warnings = v.toList();
    out.filesScanned = spool->filesScanned();
    out.hitFiles = spool->hitFiles();
    out.hitLines = spool->hitLines();
    thread.quit();
    thread.wait();
    delete spool;
    return out;
}

// A search on a bare engine with a pool of at most threads threads (0: the
// engine's own choice); setup (if given) sees the engine before it starts.
inline Outcome runEngine(const Search &s, const ScanSettings &settings, int threads = 0, int timeoutMs = 60000,
                         const std::function<void(TextGrepCore *)> &setup = {})
{
    QThread thread;
    TextGrepCore *engine = new TextGrepCore(nullptr, settings);
    if (threads > 0)
        engine->findChild<QThreadPool *>()->setMaxThreadCount(threads);
    if (setup)
        setup(engine);
    Collector c;
    QObject::connect(engine, &TextGrepCore::foundAtList, &c, &Collector::list);
    QObject::connect(engine, &TextGrepCore::foundAtFile, &c, &Collector::file);
    QObject::connect(engine, &TextGrepCore::ErrorMsg, &c, &Collector::error);
    QObject::connect(engine, &TextGrepCore::WarningMsg, &c, &Collector::warning);
    QObject::connect(engine, &TextGrepCore::progressSrchCount, &c, &Collector::scanned);
    QObject::connect(engine, &TextGrepCore::linecntAt, &c, &Collector::count);
    QObject::connect(engine, &TextGrepCore::finished, &c, &Collector::end);
    QObject::connect(engine, &TextGrepCore::lcntFinished, &c, &Collector::end);
    engine->moveToThread(&thread);
    thread.start();
    invokeScan(engine, s);
    (void)QTest::qWaitFor([&] { return c.out.ended; }, timeoutMs);
    // Queued reports sent before the end signal are already delivered.
    thread.quit();
    thread.wait();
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
