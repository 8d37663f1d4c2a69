#include "tableview.h"

TableView::TableView(QWidget *parent)
    : QTableView(parent)
{
}

void TableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base class repaints both rows and scrolls; the dialog takes the row.
    QTableView::currentChanged(current, previous);
    emit CurrentChanged(current, previous);
}
