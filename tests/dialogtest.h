#ifndef DIALOGTEST_H
#define DIALOGTEST_H

// What the tests that drive real dialogs share: answering the next modal
// dialog from a timer, logging message boxes, finding a named child, and
// the texts that do not fit the widgets showing them.

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <QtMath>
#include <functional>

// Watchers still waiting for their dialog; a test that ends with one left
// expected a dialog that never came.
inline QList<QPointer<QTimer>> pendingWatchers;

// Hands the next visible modal widget of type T to handler, once. The
// handler runs from a timer of its own, so a dialog it opens in turn can be
// answered by another watcher meanwhile.
template <typename T>
void whenModal(std::function<void(T *)> handler)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    pendingWatchers << timer;
    QObject::connect(timer, &QTimer::timeout, [timer, handler]() {
        T *modal = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        pendingWatchers.removeAll(timer);
        handler(modal);
    });
    timer->start();
}

// Answers every message box with OK and keeps "title: text" of each.
class MessageLog
{
public:
    MessageLog()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this]() {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            seen << box->windowTitle() + ": " + box->text();
            box->button(QMessageBox::Ok)->click();
        });
        timer.start();
    }
    QStringList seen;

private:
    QTimer timer;
};

template <typename T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(name);
    if (!c)
        qFatal("no child %s", name);
    return c;
}

// While it lives: the program's style and the desktop's usual font rather
// than the larger one of the offscreen platform, so that a form is laid out
// as users see it. The style and font before it come back at its end.
class DesktopLook
{
public:
    DesktopLook()
        : styleBefore(QApplication::style()->objectName())
        , fontBefore(QApplication::font())
    {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setFont(QFont("Sans Serif", 9));
    }
    ~DesktopLook()
    {
        QApplication::setStyle(QStyleFactory::create(styleBefore));
        QApplication::setFont(fontBefore);
    }
    DesktopLook(const DesktopLook &) = delete;
    DesktopLook &operator=(const DesktopLook &) = delete;

private:
    const QString styleBefore;
    const QFont fontBefore;
};

// A widget's text as it is drawn: rich text as its plain text, a mnemonic's
// "&" dropped where the widget underlines it instead.
inline QString shownText(const QString &text, bool richText, bool mnemonic)
{
    if (richText) {
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }
    if (!mnemonic)
        return text;
    return QString(text).replace(QRegularExpression("&(.)"), "\\1");
}

inline bool showsRichText(const QLabel *label)
{
    return label->textFormat() == Qt::RichText
           || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// What a label needs for its text, laid out as the label lays it out:
// rich text through a document, plain text by the font's metrics; wrapped
// to the room's width when the label wraps.
inline QSize labelTextSize(const QLabel *label, const QRect &room)
{
    if (showsRichText(label)) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        document.setTextWidth(label->wordWrap() ? room.width() : -1);
        return QSize(qCeil(label->wordWrap() ? document.size().width() : document.idealWidth()),
                     qCeil(document.size().height()));
    }
    const QString text = shownText(label->text(), false, label->buddy());
    const int flags = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
    return label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), flags, text).size();
}

// Why a label's text does not fit it, or nothing. A wrapping label may
// break its text only between words: each piece between spaces must fit
// on a line of its own (Japanese has no spaces, so a term is never broken).
inline QString labelClipped(const QLabel *label)
{
    const int m = label->margin();
    const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    const QSize needed = labelTextSize(label, room);
    QString why;
    if (needed.width() > room.width() || needed.height() > room.height())
        why = QString("needs %1x%2 in %3x%4")
                  .arg(needed.width())
                  .arg(needed.height())
                  .arg(room.width())
                  .arg(room.height());
    if (label->wordWrap()) {
        const QString plain = shownText(label->text(), showsRichText(label), label->buddy());
        for (const QString &piece : plain.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) {
            const int width = label->fontMetrics().horizontalAdvance(piece);
            if (width > room.width())
                why += QString(" \"%1\" is broken: %2 px in %3").arg(piece).arg(width).arg(room.width());
        }
    }
    return why;
}

// Why a push button's, check box's or radio button's text does not fit the
// part of the widget its style gives the text, or nothing.
inline QString buttonClipped(QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox *>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton *>(button))
        contents = QStyle::SE_RadioButtonContents;
    const QRect room = button->style()->subElementRect(contents, &option, button);
    const QFontMetrics metrics = button->fontMetrics();
    int width = metrics.horizontalAdvance(shownText(button->text(), false, true));
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    if (width <= room.width() && metrics.height() <= button->height())
        return QString();
    return QString("needs %1x%2 in %3x%4")
        .arg(width)
        .arg(metrics.height())
        .arg(room.width())
        .arg(button->height());
}

// The texts of the visible labels, check boxes, radio buttons and push
// buttons under root that do not fit the widget showing them, one
// "name "text": why" a line; empty when every text fits.
inline QString clippedTexts(QWidget *root)
{
    QStringList cut;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->objectName().startsWith("qt_"))
            continue;
        QString text;
        QString why;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            text = label->text();
            if (!text.isEmpty())
                why = labelClipped(label);
        } else if (qobject_cast<QPushButton *>(w) || qobject_cast<QCheckBox *>(w)
                   || qobject_cast<QRadioButton *>(w)) {
            auto *button = static_cast<QAbstractButton *>(w);
            text = button->text();
            if (!text.isEmpty())
                why = buttonClipped(button);
        }
        if (!why.isEmpty())
            cut << QString("%1 \"%2\": %3").arg(w->objectName(), text, why.trimmed());
    }
    cut.sort();
    return cut.join('\n');
}

#endif
