#ifndef INPUTTABLEMODEL_H
#define INPUTTABLEMODEL_H

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// One column over a chosen subset of a history list, in history order: row
// r shows the entry history[rows[r]]. The history belongs to the dialog;
// the model only reads it. Main thread only.
class InputTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit InputTableModel(QObject *parent = nullptr);

    void setHistory(const QStringList *list) { history = list; }

    // Replaces the visible rows (none are visible before) by the history
    // entries at `positions`, announcing them to the view.
    void showRows(const QList<int> &positions);
    // The entries behind the visible rows changed places in the history.
    void entriesChanged();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int n, const QModelIndex &parent = QModelIndex()) override;

private:
    int count = 0;
    QList<int> rows;
    const QStringList *history = nullptr;
};

#endif
