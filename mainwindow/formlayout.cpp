#include "formlayout.h"
#include "ui_mainwindow.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QtMath>

FormLayout::FormLayout(Ui::MainWindow *ui)
    : ui(ui)
{
    // The document size of a plain-text layout counts the lines as shown,
    // wrapped lines included; it changes with the text, the font and the width.
    connect(ui->pltePath->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            this, &FormLayout::fitPathField);
    ui->pltePath->installEventFilter(this);
    fitPathField();
    fixSearchButtonWidth();
    // The key hint in a slightly smaller font fits one line at the
    // window's minimum width with common fonts; it wraps where it does not.
    QFont hintFont = ui->label_info->font();
    hintFont.setPointSizeF(hintFont.pointSizeF() * 0.9);
    ui->label_info->setFont(hintFont);
}

bool FormLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->pltePath && event->type() == QEvent::FontChange)
        fitPathField();
    return false;
}

void FormLayout::fitPathField()
{
    QPlainTextEdit *field = ui->pltePath;
    const qreal shownLines = field->document()->documentLayout()->documentSize().height();
    const int lines = qBound(minPathLines, qCeil(shownLines), maxPathLines);
    // A line takes the font's height (which may exceed its line spacing);
    // the document margin comes above the first line and below the last,
    // and one pixel more keeps the last line from counting as cut off.
    const QFontMetrics metrics = field->fontMetrics();
    const int lineHeight = qMax(metrics.height(), metrics.lineSpacing());
    const int margin = qCeil(field->document()->documentMargin());
    field->setFixedHeight(lines * lineHeight + 2 * margin + 2 * field->frameWidth() + 1);
}

// The button reads "検索開始", "中止" or "表示中..." as a search goes; a
// width of its own for each would move the fields beside it.
void FormLayout::fixSearchButtonWidth()
{
    QPushButton *button = ui->pushButton;
    const QString shown = button->text();
    int widest = 0;
    for (const QString &text : {tr("検索開始"), tr("中止"), tr("表示中...")}) {
        button->setText(text);
        widest = qMax(widest, button->sizeHint().width());
    }
    button->setText(shown);
    button->setMinimumWidth(widest);
}
