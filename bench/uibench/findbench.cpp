#include "findbench.h"

#include <QCoreApplication>
#include <QStatusBar>
#include <QStringList>
#include <QTextCursor>
#include <cstdio>

#include "benchsupport.h"
#include "mainwindow/resultappender.h"
#include "mainwindow/resultfinder.h"
#include "mainwindow/statusnotice.h"
#include "mainwindow/viewsettingsfromstore.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "views/grepeditor.h"

using namespace BenchSupport;

namespace {

struct FindFigures
{
    qint64 total = 0;  // find() called to the match selected
    qint64 maxGap = 0; // longest interval between two 1 ms timer calls
    bool found = false;
};

FindFigures timeFind(GrepEditor &view, ResultFinder &finder, bool backward)
{
    QTextCursor start(view.document());
    start.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    view.setTextCursor(start);
    QCoreApplication::processEvents();

    FindFigures fig;
    bool done = false;
    QObject::connect(&finder, &ResultFinder::finished, [&](bool found) {
        done = true;
        fig.found = found;
    });
    const Stall stall = measureStall([&]() { finder.find(backward); }, [&]() { return done; });
    fig.total = stall.total;
    fig.maxGap = stall.maxGap;
    QObject::disconnect(&finder, &ResultFinder::finished, nullptr, nullptr);
    return fig;
}

} // namespace

namespace FindBench {

void firstFind(int hits)
{
    QVector<QString> lines = resultLines(hits);
    lines.first() = "::/home/user/src/first/needle_first.cpp";
    lines.last() = "  99999:    1:the only needle_last( in the result";
    GrepEditor view(true, viewSettingsFromStore(ConfigStore::instance(), appFolder()));
    QStatusBar bar;
    StatusNotice notice(&bar);
    view.resize(1000, 600);
    view.show();
    for (int i = 0; i < lines.size(); i += 10000)
        ResultAppender::append(&view, lines, i, qMin(i + 10000, lines.size()));
    QCoreApplication::processEvents();

    ConfigStore &store = ConfigStore::instance();
    store.find_case = false;
    store.find_word = false;
    const struct
    {
        const char *label;
        const char *text;
        bool regexp;
        bool backward;
    } runs[] = {
        {"plain text, forwards  ", "needle_last(", false, false},
        {"plain text, backwards ", "needle_first", false, true},
        {"expression, forwards  ", "needle_l[a-z]+\\(", true, false},
        {"expression, backwards ", "needle_f[a-z]+\\.", true, true},
    };
    for (const auto &run : runs) {
        store.find_regexp = run.regexp;
        ResultFinder finder(&notice);
        finder.setView(&view);
        finder.setFindText(QString::fromLatin1(run.text));
        for (const char *when : {"first", "again"}) {
            const FindFigures f = timeFind(view, finder, run.backward);
            std::printf("find in %d result lines, %s %s: %lld ms to the match%s, "
                        "longest stall %lld ms\n",
                        lines.size(), run.label, when, static_cast<long long>(f.total),
                        f.found ? "" : " (NOT FOUND)", static_cast<long long>(f.maxGap));
        }
    }
}

// Each step looks through the long line it stands in from the line's start:
// what a step costs grows with the line, not with the distance to the hit.
void longLines(int hitsPerLine)
{
    const QString piece = QStringLiteral("int value = compute(needle, other_value); ");
    QStringList lines{QStringLiteral("::/home/user/src/min.js")};
    for (int i = 1; i <= 3; ++i)
        lines << QString("%1:    1:").arg(i, 5) + piece.repeated(hitsPerLine);
    GrepEditor view(true, viewSettingsFromStore(ConfigStore::instance(), appFolder()));
    QStatusBar bar;
    StatusNotice notice(&bar);
    view.resize(1000, 600);
    view.show();
    view.setPlainText(lines.join('\n'));
    QCoreApplication::processEvents();

    ConfigStore &store = ConfigStore::instance();
    store.find_case = false;
    store.find_word = false;
    const struct
    {
        const char *label;
        const char *text;
        bool regexp;
        bool foldkana;
    } runs[] = {
        {"plain text", "needle", false, false},
        {"expression", "need[a-z]+", true, false},
        {"kana fold ", "needle", false, true},
    };
    const int steps = 20;
    for (const auto &run : runs) {
        store.find_regexp = run.regexp;
        store.foldkana = run.foldkana;
        ResultFinder finder(&notice);
        finder.setView(&view);
        finder.setFindText(QString::fromLatin1(run.text));
        for (const bool backward : {false, true}) {
            view.moveCursor(backward ? QTextCursor::End : QTextCursor::Start);
            int found = 0;
            QObject::connect(&finder, &ResultFinder::finished, [&](bool hit) { found += hit; });
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; i < steps; ++i) {
                finder.find(backward);
                QCoreApplication::processEvents();
            }
            const qint64 ms = clock.elapsed();
            QObject::disconnect(&finder, &ResultFinder::finished, nullptr, nullptr);
            std::printf("find in 3 lines of %d hits, %s, %s: %d steps in %lld ms (%d found)\n", hitsPerLine,
                        run.label, backward ? "backwards" : "forwards ", steps, static_cast<long long>(ms),
                        found);
        }
    }
    store.foldkana = false;
    store.find_regexp = false;
}

} // namespace FindBench
