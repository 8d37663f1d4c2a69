#ifndef TABLEVIEW_H
#define TABLEVIEW_H

#include <QTableView>

// The input history dialog's list: a table view that reports every change
// of its current row, whether made by the keyboard, the mouse or the code.
// Main thread only.
class TableView : public QTableView
{
    Q_OBJECT
public:
    explicit TableView(QWidget *parent = nullptr);

signals:
    void CurrentChanged(const QModelIndex &current, const QModelIndex &previous);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
};

#endif
