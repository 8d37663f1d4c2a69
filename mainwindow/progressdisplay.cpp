#include "progressdisplay.h"

#include <QLabel>
#include <QLayout>
#include <QProgressBar>

#include "engine/searchreport.h"
#include "engine/searchsession.h"

namespace
{

// A queue bar grows its range when the count passes it by more than 100, so
// the fill only moves when it means something; the text is always current.
void showQueue(QProgressBar *bar, const char *format, int count)
{
    bar->setFormat(QString(format).arg(count));
    if (count > bar->maximum() + 100)
        bar->setRange(0, count + 100);
    bar->setValue(count);
}

} // namespace

ProgressDisplay::ProgressDisplay(QWidget *window, QLayout *layout, QLabel *threadLabel)
    : threadLabel(threadLabel)
{
    for (QProgressBar **bar : {&dirBar, &fileBar, &spoolBar}) {
        *bar = new QProgressBar(window);
        (*bar)->setFixedSize(110, 12);
        (*bar)->setRange(0, 110);
        (*bar)->setStyleSheet("QProgressBar { text-align: center; background-color: #770000;}");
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
    threadLabel->setText(SearchReport::threadCountText(threadCounts));
}

void ProgressDisplay::end()
{
    dirBar->hide();
    fileBar->hide();
    spoolBar->hide();
}
