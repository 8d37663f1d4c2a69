#ifndef HELPBROWSER_H
#define HELPBROWSER_H

#include <QDialog>
#include <QString>

class QTextBrowser;
class QUrl;

// The help pages in a window of the program's own, for a desktop that has
// nothing to open them with. Links between the pages are followed inside
// it; links to other sites go to the desktop. A page that cannot be read
// says so in the window. Not modal; main thread only.
class HelpBrowser : public QDialog
{
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget *parent = nullptr);

    // Shows the page at path (a local HTML file) and brings the window up.
    void showPage(const QString &path);

    // The desktop's viewer for the page, else a HelpBrowser child of
    // parent, made at the first call and kept for the next ones. Returns
    // the browser when it is the one showing the page, else nullptr.
    static HelpBrowser *open(const QString &path, QWidget *parent);

private:
    void followLink(const QUrl &url);

    QTextBrowser *browser;
};

#endif
