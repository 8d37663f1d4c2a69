// The dialog of a replace in files.
#include "replacedialog.h"

#include "replacehitmodel.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The line after the replace with its replaced parts on a marked ground.
class MarkedTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QRect area = opt.rect.adjusted(3, 0, -3, 0);
        const QFontMetrics metrics(opt.font);
        painter->save();
        painter->setClipRect(area);
        for (const QVariant &mark : index.data(ReplaceHitModel::MarksRole).toList()) {
            const QPoint part = mark.toPoint();
            const int x = metrics.horizontalAdvance(text.left(part.x()));
            const int width = qMax(2, metrics.horizontalAdvance(text.mid(part.x(), part.y())));
            painter->fillRect(QRect(area.left() + x, area.top() + 1, width, area.height() - 2),
                              QColor(255, 220, 120));
        }
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                             : QPalette::Text));
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        painter->restore();
    }
};

} // namespace

ReplaceDialog::ReplaceDialog(const SearchRequest &search, QVector<ReplaceFile> files, QWidget *parent)
    : QDialog(parent)
    , hits(new ReplaceHitModel(search, std::move(files), this))
    , text(new QLineEdit(this))
    , view(new QTableView(this))
    , count(new QLabel(this))
{
    setWindowTitle(tr("置換"));
    text->setObjectName("replaceText");
    view->setObjectName("hitView");
    count->setObjectName("checkedCount");
    const bool regexp = search.flags & SearchFlag::Regexp;
    text->setPlaceholderText(regexp ? tr("\\0 一致した全体、\\1…\\9 グループ、\\\\ バックスラッシュ")
                                    : tr("そのままの文字列"));
    view->setModel(hits);
    view->setItemDelegateForColumn(ReplaceHitModel::AfterColumn, new MarkedTextDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setVisible(false);
    // Rows of one height: a million hits are laid out without measuring each.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setColumnWidth(ReplaceHitModel::FileColumn, 260);
    view->setColumnWidth(ReplaceHitModel::LineColumn, 60);
    view->setColumnWidth(ReplaceHitModel::BeforeColumn, 320);

    auto *all = new QPushButton(tr("すべて選択"), this);
    auto *none = new QPushButton(tr("すべて解除"), this);
    auto *file = new QPushButton(tr("このファイルを切り替え"), this);
    all->setObjectName("allButton");
    none->setObjectName("noneButton");
    file->setObjectName("fileButton");
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *replace = buttons->addButton(tr("置換"), QDialogButtonBox::AcceptRole);
    replace->setObjectName("replaceButton");
    buttons->addButton(tr("キャンセル"), QDialogButtonBox::RejectRole);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("置換後の文字列:"), this));
    row->addWidget(text, 1);
    auto *toggles = new QHBoxLayout;
    toggles->addWidget(all);
    toggles->addWidget(none);
    toggles->addWidget(file);
    toggles->addStretch(1);
    toggles->addWidget(count);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(view, 1);
    layout->addLayout(toggles);
    layout->addWidget(buttons);
    resize(900, 500);

    connect(text, &QLineEdit::textChanged, hits, &ReplaceHitModel::setReplacement);
    connect(all, &QPushButton::clicked, hits, [this] { hits->setAllChecked(true); });
    connect(none, &QPushButton::clicked, hits, [this] { hits->setAllChecked(false); });
    connect(file, &QPushButton::clicked, hits, [this] { hits->toggleFile(view->currentIndex().row()); });
    connect(hits, &QAbstractItemModel::dataChanged, this, &ReplaceDialog::updateCount);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateCount();
    text->setFocus();
}

ReplaceDialog::~ReplaceDialog() = default;

QString ReplaceDialog::replacement() const
{
    return text->text();
}

QVector<ReplaceFile> ReplaceDialog::files() const
{
    return hits->files();
}

void ReplaceDialog::updateCount()
{
    count->setText(tr("%1 / %2 件").arg(hits->checkedCount()).arg(hits->rowCount()));
}
