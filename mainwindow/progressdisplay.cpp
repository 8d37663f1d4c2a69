#include "progressdisplay.h"

#include <QLabel>
#include <QLayout>
#include <QObject>
#include <QProgressBar>

#include <algorithm>

#include "engine/searchreport.h"
#include "engine/searchsession.h"

namespace {

// A queue bar grows its range when the count passes it by more than 100, so
// the fill only moves when it means something; the text is always current.
void showQueue(QProgressBar *bar, const char *format, int count)
{
    bar->setFormat(QString(format).arg(count));
    if (count > bar->maximum() + 100)
        bar->setRange(0, count + 100);
    bar->setValue(count);
}

// The one line of thread counts.
QString summary(int threads, int files)
{
    return QObject::tr("%1 スレッド / %L2 ファイル").arg(threads).arg(files);
}

} // namespace

ProgressDisplay::ProgressDisplay(QWidget *window, QLayout *layout, QLabel *threadLabel)
    : threadLabel(threadLabel)
{
    // The counts take one line whose size never changes, as wide as the
    // bars; the full list of threads is the line's tooltip.
    const QFontMetrics labelMetrics = threadLabel->fontMetrics();
    const QFontMetrics barMetrics = window->fontMetrics();
    const int width = std::max({110, barMetrics.horizontalAdvance(QStringLiteral("spool 9,999,999")) + 8,
                                labelMetrics.horizontalAdvance(summary(99, 9999999)) + 2});
    threadLabel->setFixedSize(width, labelMetrics.height());
    for (QProgressBar **bar : {&dirBar, &fileBar, &spoolBar}) {
        *bar = new QProgressBar(window);
        // Tall enough for the text, wide enough for a count in the millions;
        // white text reads on the chunk and on the empty part alike.
        (*bar)->setFixedSize(width, barMetrics.height() + 2);
        (*bar)->setRange(0, 110);
        (*bar)->setStyleSheet("QProgressBar { text-align: center; background-color: #770000; "
                              "color: #ffffff; border: none; }"
                              "QProgressBar::chunk { background-color: #1f5fa0; }");
        // Hidden while no search runs, but their room stays, so that the
        // views do not move when a search starts or ends.
        QSizePolicy policy = (*bar)->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        (*bar)->setSizePolicy(policy);
        (*bar)->hide();
        layout->addWidget(*bar);
    }
}

void ProgressDisplay::begin()
{
    spoolPeak = -1;
    dirBar->show();
    fileBar->show();
    spoolBar->show();
}

void ProgressDisplay::update(const SearchProgress &progress)
{
    spoolPeak = qMax(spoolPeak, progress.spooled);
    showQueue(dirBar, "dir %L1", progress.dirQueue);
    showQueue(fileBar, "file %L1", progress.fileQueue);
    spoolBar->setRange(0, spoolPeak);
    spoolBar->setFormat(QString("spool %L1").arg(progress.spooled));
    spoolBar->setValue(progress.spooled);
}

void ProgressDisplay::beginEndPass()
{
    spoolBar->setRange(0, spoolPeak);
}

void ProgressDisplay::showEndPass(int written)
{
    spoolBar->setValue(written);
    spoolBar->setFormat(QString("spool %1 ").arg(written));
}

void ProgressDisplay::showThreadCounts(const QHash<int, int> &threadCounts)
{
    int files = 0;
    for (const int count : threadCounts)
        files += count;
    threadLabel->setText(summary(threadCounts.size(), files));
    threadLabel->setToolTip(SearchReport::threadCountText(threadCounts));
}

void ProgressDisplay::end()
{
    dirBar->hide();
    fileBar->hide();
    spoolBar->hide();
}
