#include "formlayout.h"
#include "ui_mainwindow.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QtMath>

#include <algorithm>

namespace {

// The key hint's font against the window's own, and the least of it.
const qreal hintScale = 0.9;
const qreal leastHintScale = 0.7;
// The window's frame and the form's margins beside the hint.
const int besideHint = 16;

// The width of the widest run of text between two spaces in font.
int widestRun(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString &run : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(run));
    return widest;
}

} // namespace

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
    fitKeyHint();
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

// The key hint's first sentence holds no space: the hint wraps only at the
// spaces before the two key names, so it is at least as wide as that
// sentence, in a slightly smaller font than the form's. Where the screen
// is narrower than that, the font is made smaller still (down to
// leastHintScale), so that the hint never holds the window wider than the
// screen.
void FormLayout::fitKeyHint()
{
    QLabel *hint = ui->label_info;
    QFont font = hint->font();
    const qreal points = font.pointSizeF();
    font.setPointSizeF(points * hintScale);
    const int room = hint->screen()->availableGeometry().width() - besideHint;
    // Fonts come in whole pixels: a size is tried step by step.
    while (widestRun(hint->text(), font) > room && font.pointSizeF() > points * leastHintScale)
        font.setPointSizeF(std::max(points * leastHintScale, font.pointSizeF() - 0.25));
    hint->setFont(font);
    hint->setMinimumWidth(std::min(room, widestRun(hint->text(), font)));
}
