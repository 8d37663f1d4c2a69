#ifndef REPLACEHITMODEL_H
#define REPLACEHITMODEL_H

#include <QAbstractTableModel>
#include <QPair>
#include <QVector>

#include <memory>

#include "engine/replaceplan.h"

// The hits a replace offers, one row each: file (with the hit's check box),
// line, the line before and the line after the replace. The line after is
// made when a row is shown, from the replacement text in force, so a list
// of a million hits stays quick as the text is typed. Main thread only.
class ReplaceHitModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { FileColumn, LineColumn, BeforeColumn, AfterColumn, ColumnCount };
    // The replaced parts of the line after, as a list of QPoint(start, length).
    static constexpr int MarksRole = Qt::UserRole + 1;

    ReplaceHitModel(const SearchRequest &search, QVector<ReplaceFile> files, QObject *parent = nullptr);
    ~ReplaceHitModel() override;

    void setReplacement(const QString &text);
    const QString &replacement() const { return text; }
    // Every row checked, or none.
    void setAllChecked(bool checked);
    // The hits of row's file: all checked when any was not, else none.
    void toggleFile(int row);
    int checkedCount() const;
    // The files with their lines replaced by the text in force.
    QVector<ReplaceFile> files() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ReplaceLine &lineAt(int row) { return found[rows.at(row).first].lines[rows.at(row).second]; }
    const ReplaceLine &lineAt(int row) const
    {
        return found.at(rows.at(row).first).lines.at(rows.at(row).second);
    }

    SearchRequest search;
    QString text;
    std::unique_ptr<ReplacePlan> plan;
    QVector<ReplaceFile> found;
    QVector<QPair<int, int>> rows; // file and line index of each row
};

#endif
