#include "viewhost.h"

#include <QBoxLayout>
#include <QSplitter>

#include "mainwindow/markpattern.h"
#include "settings/configstore.h"
#include "views/grepeditor.h"
#include "views/highlighter.h"

namespace
{

QString viewStyleSheet(const ConfigStore &store)
{
    return QStringLiteral("QPlainTextEdit { color: %1 ; background-color: %2 ; selection-color: "
                          "%3; selection-background-color: %4;}")
        .arg(store.forecolor.name(), store.backcolor.name(), store.hlforecolor.name(),
             store.hlbackcolor.name());
}

} // namespace

ViewHost::ViewHost(QWidget *window, QBoxLayout *layout) : window(window), layout(layout) {}

ViewHost::~ViewHost()
{
    tearDown();
}

void ViewHost::build()
{
    ConfigStore &store = ConfigStore::instance();
    const QString sheet = viewStyleSheet(store);

    viewSplitter = new QSplitter(Qt::Vertical, window);
    // The views are created with the window as parent so they find their host.
    resultView = new GrepEditor(true, window);
    resultView->setObjectName("resultView");
    resultView->setStyleSheet(sheet);
    // setEditorFont also sets the tab stops and the font the marks are
    // measured with, but it records its font as the store's text font, which
    // belongs to the preview.
    const QFont textFont = store.textFont;
    resultView->setEditorFont(store.resultFont, true);
    store.textFont = textFont;
    connect(resultView, &GrepEditor::BackButton, this, &ViewHost::backRequested);
    connect(resultView, &GrepEditor::ForwardButton, this, &ViewHost::forwardRequested);

    previewView = new GrepEditor(false, window);
    previewView->setObjectName("previewView");
    previewView->setStyleSheet(sheet);
    previewView->setEditorFont(store.textFont, true);
    connect(previewView, &GrepEditor::BackButton, this, &ViewHost::backRequested);
    connect(previewView, &GrepEditor::ForwardButton, this, &ViewHost::forwardRequested);

    viewSplitter->addWidget(resultView);
    viewSplitter->addWidget(previewView);
    // The result list gets the larger share of the height.
    viewSplitter->setStretchFactor(0, 3);
    viewSplitter->setStretchFactor(1, 2);
    previewView->setCenterOnScroll(true);
    layout->addWidget(viewSplitter);
    connect(resultView, &QPlainTextEdit::cursorPositionChanged, this, &ViewHost::resultCursorMoved);
    emit built(resultView, previewView);
}

void ViewHost::tearDown()
{
    delete resultView;
    resultView = nullptr;
    delete previewView;
    previewView = nullptr;
    delete viewSplitter;
    viewSplitter = nullptr;
}

void ViewHost::rebuild()
{
    tearDown();
    build();
}

void ViewHost::markView(GrepEditor *view, const QString &keyword1, const QString &keyword2,
                        int flags)
{
    const QRegExp p1 = MarkPattern::keyword1(keyword1, flags);
    Highlighter *highlighter = view->syntaxHighlighter();
    if (!keyword2.isEmpty())
        highlighter->setFindWords(p1, MarkPattern::keyword2(keyword2, flags));
    else
        highlighter->setFindWord(p1);
}

void ViewHost::setPreviewLanguage(const QString &suffix)
{
    previewView->syntaxHighlighter()->setLanguage(suffix, QString());
}

bool ViewHost::editorConfigured() const
{
    return !ConfigStore::instance().editor.isEmpty();
}
