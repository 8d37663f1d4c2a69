#include "helpbrowser.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPalette>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpBrowser::HelpBrowser(QWidget *parent)
    : QDialog(parent)
    , browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("helpBrowser"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("morfind ヘルプ"));
    browser->setObjectName(QStringLiteral("helpText"));
    // The pages are written for a white page, as a web browser shows them:
    // on the application's dark palette their dark text could not be read.
    QPalette page = browser->palette();
    page.setColor(QPalette::Base, Qt::white);
    page.setColor(QPalette::Text, QColor(0x22, 0x22, 0x22));
    page.setColor(QPalette::Link, QColor(0x1a, 0x55, 0xb0));
    page.setColor(QPalette::Highlight, QColor(0x2a, 0x6f, 0xd6));
    page.setColor(QPalette::HighlightedText, Qt::white);
    browser->setPalette(page);
    // Links are followed here, so that one to another site can go to the
    // desktop instead of being shown as text.
    browser->setOpenLinks(false);
    connect(browser, &QTextBrowser::anchorClicked, this, &HelpBrowser::followLink);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    resize(820, 640);
}

void HelpBrowser::showPage(const QString &path)
{
    const QFileInfo page(path);
    if (page.isFile() && page.isReadable()) {
        browser->setSearchPaths({page.absolutePath()});
        browser->setSource(QUrl::fromLocalFile(page.absoluteFilePath()));
        const QString title = browser->documentTitle();
        setWindowTitle(title.isEmpty() ? tr("morfind ヘルプ") : title);
    } else {
        browser->setPlainText(tr("ヘルプファイルが見つかりません: %1").arg(path));
        setWindowTitle(tr("morfind ヘルプ"));
    }
    show();
    raise();
    activateWindow();
}

void HelpBrowser::followLink(const QUrl &url)
{
    if (url.isLocalFile() || url.isRelative()) {
        browser->setSource(url.isRelative() ? browser->source().resolved(url) : url);
        const QString title = browser->documentTitle();
        if (!title.isEmpty())
            setWindowTitle(title);
        return;
    }
    QDesktopServices::openUrl(url);
}

HelpBrowser *HelpBrowser::open(const QString &path, QWidget *parent)
{
    if (QFileInfo(path).isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return nullptr;
    auto *shown = parent->findChild<HelpBrowser *>(QString(), Qt::FindDirectChildrenOnly);
    if (!shown)
        shown = new HelpBrowser(parent);
    shown->showPage(path);
    return shown;
}
