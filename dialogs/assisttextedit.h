#ifndef ASSISTTEXTEDIT_H
#define ASSISTTEXTEDIT_H

#include <QString>
#include <QTextEdit>
#include <QUrl>
#include <functional>

class QMouseEvent;

// The rich text of a help balloon. Its mouse events drag the balloon, so
// they are reported as signals instead of selecting text; a left click on a
// link opens the file it names in the application folder. Main thread only.
class AssistTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    // What opens a link; by default the desktop's handler for the file.
    using LinkOpener = std::function<bool(const QUrl &)>;

    explicit AssistTextEdit(QWidget *parent = nullptr);

    // Replaces the link opener for every balloon (tests watch the links
    // this way); an empty function brings back the desktop's handler.
    static void setLinkOpener(LinkOpener opener);
    // The file of the application folder a link names.
    static QUrl linkUrl(const QString &link);

signals:
    void mousePressed(QMouseEvent *event);
    void mouseReleased(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QString pressedLink;
};

#endif
