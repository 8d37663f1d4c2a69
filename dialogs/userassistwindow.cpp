#include "userassistwindow.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

#include "dialogs/assisttextedit.h"
#include "platform/inicopy.h"
#include "settings/configstore.h"

UserAssistWindow::UserAssistWindow(const QString &helpFile, const AssistEntry &entry, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , owner(owner)
    , helpFile(helpFile)
    , name(entry.name)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(true);
    // The dialog keeps the keyboard (and its F1) while its balloons show.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setContentsMargins(0, 0, 0, 0);
    ownerPos = ownerOrigin();

    container = new QWidget(this);
    container->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    container->setStyleSheet(QString("QWidget{border-color: %1;background-color: %2;border-style: "
                                     "solid;border-width: 1px;border-radius: 6px;}")
                                 .arg(entry.border.name(), entry.back.name()));

    textEdit = new AssistTextEdit(container);
    connect(textEdit, &AssistTextEdit::mousePressed, this, &UserAssistWindow::onMousePressed);
    connect(textEdit, &AssistTextEdit::mouseReleased, this, &UserAssistWindow::onMouseReleased);
    connect(textEdit, &AssistTextEdit::mouseMove, this, &UserAssistWindow::onMouseMove);
    textEdit->setFont(ConfigStore::instance().assistFont);
    textEdit->setHtml("<p style=\"line-height:130%\">" + entry.pieces.join(QString()) + "</p>");
    textEdit->setContentsMargins(6, 6, 6, 1);
    textEdit->setReadOnly(true);
    textEdit->setStyleSheet(QString("QWidget{background-color: %1;color: %2; font:bold;border-width: 0px;}")
                                .arg(entry.back.name(), entry.text.name()));
    layout->addWidget(textEdit);
    // Made after the text so that the grip lies above it.
    setSizeGripEnabled(true);

    // A balloon whose widget is missing is placed from the screen origin.
    if (QWidget *target = owner->findChild<QWidget *>(entry.name))
        targetRect = QRect(target->mapToGlobal(QPoint(0, 0)), target->size());

    place = placeFor(targetRect, entry.window, screenArea());
    drawConnector();
    container->resize(place.size());
    resize(place.size());
    dragging = false;
    QTimer::singleShot(0, this, &UserAssistWindow::showBesideTarget);
}

void UserAssistWindow::showBesideTarget()
{
    owner->installEventFilter(this);
    move(place.topLeft());
    show();
}

QPoint UserAssistWindow::ownerOrigin() const
{
    return owner->mapToGlobal(QPoint(0, 0));
}

QRect UserAssistWindow::screenArea() const
{
    const QScreen *screen = owner->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

QRect UserAssistWindow::placeFor(const QRect &target, const QStringList &window, const QRect &screen)
{
    // Bounded before any sum: a help file's numbers may be anything toInt
    // takes, and their sum with the target's place must not overflow.
    auto bounded = [&window](int i, int low, int high) {
        return int(qBound(qint64(low), qint64(window.value(i).trimmed().toInt()), qint64(qMax(low, high))));
    };
    const int width = screen.width(), height = screen.height();
    return QRect(target.left() + bounded(0, -width, width), target.top() + bounded(1, -height, height),
                 bounded(2, minimumSide, width), bounded(3, minimumSide, height));
}

AssistConnector UserAssistWindow::connectorFor(const QRect &balloon, const QRect &target)
{
    AssistConnector line;
    const int x = balloon.x(), y = balloon.y(), w = balloon.width(), h = balloon.height();
    if (QRect(x - 1, y - 1, w + 1, h + 1).intersects(target))
        return line;
    const int tl = target.left(), tt = target.top(), tw = target.width(), th = target.height();
    const int cxW = x + w / 2, cyW = y + h / 2, cxT = tl + tw / 2, cyT = tt + th / 2;
    const int dW = w / 10, dT = tw / 10;
    int px, py, pw, ph;

    // Beside each other the line joins the two centre heights; above or
    // below, it joins the facing edges where they come closest, searched in
    // tenths of the widths from the near corners.
    auto closest = [&](int a, int b, int stepA, int stepB) {
        int keptA = a, kept = qAbs(a - b);
        for (int i = 0; i < 3; ++i) {
            a += stepA;
            for (int j = 0; j < 3; ++j) {
                b += stepB;
                if (qAbs(a - b) < kept) {
                    keptA = a;
                    kept = qAbs(a - b);
                }
            }
        }
        px = keptA;
        pw = kept;
    };

    if (cxW <= cxT) {
        if (x + w < tl) {
            px = x + w;
            pw = tl - px;
            line.falling = cyW < cyT;
            py = line.falling ? cyW : cyT;
            ph = qAbs(cyW - cyT);
        } else {
            if (y <= tt) {
                py = y + h;
                ph = qAbs(tt - py);
                line.falling = true;
            } else {
                py = tt + th;
                ph = qAbs(py - y);
                line.falling = false;
            }
            closest(x + w - dW, tl + dT, -dW, dT);
        }
    } else {
        if (x > tl + tw) {
            px = tl + tw;
            pw = qAbs(px - x);
            line.falling = !(cyW < cyT);
            py = cyW < cyT ? cyW : cyT;
            ph = qAbs(cyW - cyT);
        } else {
            if (y > tt + th) {
                py = tt + th;
                ph = qAbs(py - y);
                line.falling = true;
            } else {
                py = y + h;
                ph = qAbs(tt - py);
                line.falling = false;
            }
            closest(x + dW, tl + tw - dT, dW, -dT);
        }
    }
    // A line along an edge of an empty box would not show.
    if (pw == 0)
        pw = 2;
    if (ph == 0)
        ph = 2;
    line.drawn = true;
    line.box = QRect(px, py, pw, ph);
    return line;
}

void UserAssistWindow::drawConnector()
{
    delete connector;
    connector = nullptr;
    const AssistConnector line = connectorFor(place, targetRect);
    if (!line.drawn)
        return;

    // Its own window, so that the line may run outside the balloon and the
    // dialog; clicks go through it to whatever lies below.
    connector = new QWidget(this, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                                      | Qt::WindowDoesNotAcceptFocus);
    connector->setObjectName("connector");
    connector->setAttribute(Qt::WA_TranslucentBackground);
    connector->setAttribute(Qt::WA_ShowWithoutActivating);
    connector->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(connector);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(connector);
    const QSize size = line.box.size();
    label->setFixedSize(size);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setPen(Qt::white);
        painter.setBackgroundMode(Qt::TransparentMode);
        if (line.falling)
            painter.drawLine(0, 0, size.width(), size.height());
        else
            painter.drawLine(0, size.height(), size.width(), 0);
    }
    label->setPixmap(pixmap);
    layout->addWidget(label);
    // Shaped to the line itself: without a compositor the transparent
    // part of the window would show as a dark box.
    connector->setMask(pixmap.mask());
    connector->move(line.box.topLeft());
    connector->show();
}

void UserAssistWindow::onMousePressed(QMouseEvent *event)
{
    pressPoint = event->globalPos();
    dragging = true;
}

void UserAssistWindow::onMouseMove(QMouseEvent *event)
{
    if (!dragging)
        return;
    const QPoint offset = event->globalPos() - pressPoint;
    pressPoint = event->globalPos();
    place.moveTopLeft(pos() + offset);
    move(place.topLeft());
    drawConnector();
}

void UserAssistWindow::onMouseReleased(QMouseEvent *)
{
    dragging = false;
    WidgetNameParaWirte();
    drawConnector();
}

void UserAssistWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    place.setSize(event->size());
    container->resize(event->size());
    WidgetNameParaWirte();
    drawConnector();
}

// The place is kept as the offset from the target, so the balloon opens
// beside its widget wherever the dialog is.
//
// What is written is bounded as a read bounds it (placeFor), so the file
// never holds a place the next opening would have to correct.
void UserAssistWindow::WidgetNameParaWirte()
{
    const QRect kept = placeFor(targetRect,
                                {QString::number(qint64(pos().x()) - targetRect.left()),
                                 QString::number(qint64(pos().y()) - targetRect.top()),
                                 QString::number(width()), QString::number(height())},
                                screenArea());
    IniCopy copy(helpFile);
    {
        QSettings ini(copy.path(), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.setValue(name + "/window",
                     QStringList{QString::number(kept.left() - targetRect.left()),
                                 QString::number(kept.top() - targetRect.top()),
                                 QString::number(kept.width()), QString::number(kept.height())});
    }
    copy.commit();
    place.moveTopLeft(pos());
}

bool UserAssistWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == owner) {
        if (event->type() == QEvent::Move) {
            // The widget moved with its dialog: so do the balloon, its line
            // and the rectangle later lines and saved offsets start from.
            const QPoint now = ownerOrigin();
            const QPoint offset = now - ownerPos;
            ownerPos = now;
            targetRect.translate(offset);
            place.translate(offset);
            move(place.topLeft());
            if (connector)
                connector->move(connector->pos() + offset);
        } else if (event->type() == QEvent::Resize) {
            qDebug() << "eventFilter" << event->type();
            ++handlingEvents;
            emit UserAssistWindowAllClose();
            --handlingEvents;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void UserAssistWindow::closeBalloon()
{
    if (closing)
        return;
    closing = true;
    owner->removeEventFilter(this);
    // A window of its own: closing the balloon would leave it showing.
    delete connector;
    connector = nullptr;
    close();
    if (handlingEvents > 0)
        deleteLater();
    else
        delete this;
}
