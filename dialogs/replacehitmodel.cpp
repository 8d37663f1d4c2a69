// The hit list of the replace dialog.
#include "replacehitmodel.h"

#include <QPoint>

ReplaceHitModel::ReplaceHitModel(const SearchRequest &search, QVector<ReplaceFile> files, QObject *parent)
    : QAbstractTableModel(parent)
    , search(search)
    , plan(new ReplacePlan(search, QString()))
    , found(std::move(files))
{
    for (int f = 0; f < found.size(); ++f)
        for (int l = 0; l < found.at(f).lines.size(); ++l)
            rows.append({f, l});
}

ReplaceHitModel::~ReplaceHitModel() = default;

void ReplaceHitModel::setReplacement(const QString &replacement)
{
    text = replacement;
    plan.reset(new ReplacePlan(search, text));
    if (!rows.isEmpty())
        emit dataChanged(index(0, AfterColumn), index(rows.size() - 1, AfterColumn));
}

void ReplaceHitModel::setAllChecked(bool checked)
{
    for (ReplaceFile &file : found)
        for (ReplaceLine &line : file.lines)
            line.checked = checked;
    if (!rows.isEmpty())
        emit dataChanged(index(0, FileColumn), index(rows.size() - 1, FileColumn), {Qt::CheckStateRole});
}

void ReplaceHitModel::toggleFile(int row)
{
    if (row < 0 || row >= rows.size())
        return;
    ReplaceFile &file = found[rows.at(row).first];
    const bool check = file.checkedCount() < file.lines.size();
    for (ReplaceLine &line : file.lines)
        line.checked = check;
    const int first = row - rows.at(row).second;
    emit dataChanged(index(first, FileColumn), index(first + file.lines.size() - 1, FileColumn),
                     {Qt::CheckStateRole});
}

int ReplaceHitModel::checkedCount() const
{
    int n = 0;
    for (const ReplaceFile &file : found)
        n += file.checkedCount();
    return n;
}

QVector<ReplaceFile> ReplaceHitModel::files() const
{
    QVector<ReplaceFile> out = found;
    for (ReplaceFile &file : out) {
        for (ReplaceLine &line : file.lines) {
            line.marks.clear();
            line.after = plan->replaceIn(line.before, &line.marks);
        }
    }
    return out;
}

int ReplaceHitModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

int ReplaceHitModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReplaceHitModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    const ReplaceLine &line = lineAt(index.row());
    switch (index.column()) {
    case FileColumn:
        if (role == Qt::CheckStateRole)
            return line.checked ? Qt::Checked : Qt::Unchecked;
        return role == Qt::DisplayRole ? QVariant(found.at(rows.at(index.row()).first).path) : QVariant();
    case LineColumn:
        return role == Qt::DisplayRole ? QVariant(line.line) : QVariant();
    case BeforeColumn:
        return role == Qt::DisplayRole ? QVariant(line.before) : QVariant();
    case AfterColumn: {
        if (role != Qt::DisplayRole && role != MarksRole)
            return QVariant();
        QVector<QPair<int, int>> marks;
        const QString after = plan->replaceIn(line.before, &marks);
        if (role == Qt::DisplayRole)
            return after;
        QVariantList points;
        for (const auto &mark : marks)
            points.append(QPoint(mark.first, mark.second));
        return points;
    }
    default:
        return QVariant();
    }
}

bool ReplaceHitModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != FileColumn || role != Qt::CheckStateRole)
        return false;
    lineAt(index.row()).checked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags ReplaceHitModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == FileColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ReplaceHitModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case FileColumn:
        return tr("ファイル");
    case LineColumn:
        return tr("行");
    case BeforeColumn:
        return tr("置換前");
    case AfterColumn:
        return tr("置換後");
    default:
        return QVariant();
    }
}
