#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

namespace BenchSupport {

namespace {

// A field of /proc/self/status in KiB.
qint64 statusKiB(const char *field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

void makeTree(const QString &root, int files, int linesPerFile)
{
    QByteArray body;
    for (int i = 0; i < linesPerFile; ++i)
        body += "int value = compute(" + QByteArray::number(i) + "); // the keyword foo is here\n";
    for (int f = 0; f < files; ++f) {
        const QString dir = QString("%1/d%2").arg(root).arg(f / 100);
        QDir().mkpath(dir);
        QFile file(QString("%1/f%2.cpp").arg(dir).arg(f));
        if (file.open(QIODevice::WriteOnly))
            file.write(body);
    }
}

QVector<QString> resultLines(int count)
{
    QVector<QString> lines;
    lines.reserve(count + count / 100);
    for (int i = 0; i < count; ++i) {
        if (i % 100 == 0)
            lines << QString("::/home/user/src/project/module%1/file%2.cpp").arg(i / 10000).arg(i / 100);
        lines << QString("  %1:%2:int value = compute(%3); // the keyword foo is here")
                     .arg(i % 100 + 1, 5)
                     .arg(30, 5)
                     .arg(i);
    }
    return lines;
}

void makeSourceFile(const QString &path)
{
    QByteArray body;
    for (int i = 0; body.size() < 1000 * 1000; ++i) {
        if (i % 50 == 0)
            body += "/* block comment " + QByteArray::number(i) + "\n   spanning lines */\n";
        body += "static int value" + QByteArray::number(i) + " = compute(\"text\", " + QByteArray::number(i)
                + "); // a comment";
        body += i % 10 == 0 ? " foo\n" : "\n";
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(body);
}

qint64 residentKiB()
{
    return statusKiB("VmRSS:");
}

qint64 peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

void resetPeak()
{
    // Linux takes "5" as the reset of the peak to the present size.
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

Stall measureStall(const std::function<void()> &start, const std::function<bool()> &done)
{
    Stall stall;
    QElapsedTimer clock;
    qint64 last = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&]() {
        const qint64 now = clock.elapsed();
        stall.maxGap = qMax(stall.maxGap, now - last);
        last = now;
    });
    clock.start();
    ticker.start();
    start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    stall.total = clock.elapsed();
    stall.maxGap = qMax(stall.maxGap, stall.total - last);
    return stall;
}

Stall measureStallFor(const std::function<void()> &start, int ms)
{
    QElapsedTimer clock;
    return measureStall(
        [&]() {
            clock.start();
            start();
        },
        [&]() { return clock.elapsed() >= ms; });
}

} // namespace BenchSupport
