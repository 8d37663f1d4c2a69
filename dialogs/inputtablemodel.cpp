#include "inputtablemodel.h"

InputTableModel::InputTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void InputTableModel::showRows(const QList<int> &positions)
{
    if (positions.isEmpty()) {
        rows.clear();
        count = 0;
        return;
    }
    beginInsertRows(QModelIndex(), 0, positions.size() - 1);
    rows = positions;
    count = positions.size();
    endInsertRows();
}

void InputTableModel::entriesChanged()
{
    if (count > 0)
        emit dataChanged(index(0, 0), index(count - 1, 0), {Qt::DisplayRole});
}

int InputTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count;
}

int InputTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant InputTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || count <= 0 || !history || !index.isValid() || index.row() >= count)
        return QVariant();
    const int position = rows.at(index.row());
    if (position < 0 || position >= history->size())
        return QVariant();
    return history->at(position);
}

bool InputTableModel::removeRows(int row, int n, const QModelIndex &parent)
{
    // An empty or negative range would be announced as a reversed one.
    if (parent.isValid() || row < 0 || n <= 0 || row + n > count)
        return false;
    beginRemoveRows(parent, row, row + n - 1);
    rows.erase(rows.begin() + row, rows.begin() + row + n);
    count -= n;
    endRemoveRows();
    return true;
}
