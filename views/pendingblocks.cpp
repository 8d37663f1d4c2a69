#include "pendingblocks.h"

#include <QTextBlock>
#include <QTextDocument>

void PendingBlocks::markAll(QTextDocument *doc)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block.userData())
            block.setUserData(nullptr);
    }
    from = 0;
}

void PendingBlocks::markChange(QTextDocument *doc, int at, int charsAdded)
{
    QTextBlock block = doc->findBlock(at);
    if (!block.isValid())
        return;
    const int number = block.blockNumber();
    block.setUserData(nullptr);
    QTextBlock last = doc->findBlock(at + charsAdded);
    if (last.isValid())
        last.setUserData(nullptr);
    from = from < 0 ? number : qMin(from, number);
}

void PendingBlocks::advance(QTextDocument *doc)
{
    if (from < 0)
        return;
    QTextBlock mark = doc->findBlockByNumber(from);
    while (mark.isValid() && mark.userData())
        mark = mark.next();
    from = mark.isValid() ? mark.blockNumber() : -1;
}

bool PendingBlocks::isPending(const QTextBlock &block) const
{
    return from >= 0 && !block.userData() && block.blockNumber() >= from;
}
