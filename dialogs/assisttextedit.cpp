#include "assisttextedit.h"

#include <QDesktopServices>
#include <QMouseEvent>

#include "platform/appdirs.h"

namespace {

AssistTextEdit::LinkOpener &linkOpener()
{
    static AssistTextEdit::LinkOpener opener;
    return opener;
}

} // namespace

AssistTextEdit::AssistTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void AssistTextEdit::setLinkOpener(LinkOpener opener)
{
    linkOpener() = std::move(opener);
}

QUrl AssistTextEdit::linkUrl(const QString &link)
{
    // The folder's name is taken as it is ("%" or "#" in it are characters);
    // only a "#" in the link starts a fragment.
    const int hash = link.indexOf('#');
    QUrl url = QUrl::fromLocalFile(AppDirs::programFolder() + link.left(hash));
    if (hash >= 0)
        url.setFragment(link.mid(hash + 1));
    return url;
}

void AssistTextEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pressedLink = anchorAt(event->pos());
    emit mousePressed(event);
}

void AssistTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !pressedLink.isEmpty()) {
        const QUrl url = linkUrl(pressedLink);
        if (linkOpener())
            linkOpener()(url);
        else
            QDesktopServices::openUrl(url);
    }
    pressedLink.clear();
    emit mouseReleased(event);
}

void AssistTextEdit::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMove(event);
}
