#include "viewhost.h"

#include <QBoxLayout>
#include <QSplitter>

#include "engine/searchtypes.h"
#include "engine/textfold.h"
#include "mainwindow/viewsettingsfromstore.h"
#include "platform/appdirs.h"
#include "settings/configstore.h"
#include "views/findregexp.h"
#include "views/grepeditor.h"
#include "views/highlighter.h"

namespace {

QString viewStyleSheet(const ConfigStore &store)
{
    return QStringLiteral("QPlainTextEdit { color: %1 ; background-color: %2 ; selection-color: "
                          "%3; selection-background-color: %4;}")
        .arg(store.forecolor.name(), store.backcolor.name(), store.hlforecolor.name(),
             store.hlbackcolor.name());
}

} // namespace

ViewHost::ViewHost(QWidget *window, QBoxLayout *layout)
    : window(window)
    , layout(layout)
{
}

ViewHost::~ViewHost()
{
    tearDown();
}

void ViewHost::build()
{
    ConfigStore &store = ConfigStore::instance();
    const QString sheet = viewStyleSheet(store);
    const ViewSettings settings = viewSettingsFromStore(store, AppDirs::programFolder());

    viewSplitter = new QSplitter(Qt::Vertical, window);
    resultView = new GrepEditor(true, settings, window);
    resultView->setObjectName("resultView");
    previewView = new GrepEditor(false, settings, window);
    previewView->setObjectName("previewView");
    for (GrepEditor *view : {resultView, previewView}) {
        view->setStyleSheet(sheet);
        connect(view, &GrepEditor::BackButton, this, &ViewHost::backRequested);
        connect(view, &GrepEditor::ForwardButton, this, &ViewHost::forwardRequested);
        connect(view, &GrepEditor::keyword1Picked, this, &ViewHost::keyword1Picked);
        connect(view, &GrepEditor::keyword2Picked, this, &ViewHost::keyword2Picked);
        connect(view, &GrepEditor::secondInstanceRequested, this, &ViewHost::secondInstanceRequested);
    }
    // Each view's zoom is kept as its own font for the next start.
    connect(resultView, &GrepEditor::fontZoomed, this,
            [](const QFont &font) { ConfigStore::instance().resultFont = font; });
    connect(previewView, &GrepEditor::fontZoomed, this,
            [](const QFont &font) { ConfigStore::instance().textFont = font; });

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

FindRegExp ViewHost::foldedFindRegExp(const QString &keyword, const FindOptions &options, int flags)
{
    // The marks match through the search's folds: the variant pairs by
    // the setting, kana and width by the toggles.
    const int folds
        = (ConfigStore::instance().foldvariants && TextFold::holdsVariant(keyword) ? TextFold::Variants : 0)
          | (flags & SearchFlag::FoldKana ? TextFold::Kana : 0)
          | (flags & SearchFlag::FoldWidth ? TextFold::Width : 0);
    if (!folds)
        return makeFindRegExp(keyword, options);
    FindRegExp rx = makeFindRegExp(options.regularExpression ? TextFold::foldPattern(keyword, folds)
                                                             : TextFold::fold(keyword, folds),
                                   options);
    rx.setFold([folds](const QString &text, QVector<int> *map) { return TextFold::fold(text, folds, map); },
               folds);
    return rx;
}

void ViewHost::markView(GrepEditor *view, const QString &keyword1, const QString &keyword2, int flags)
{
    FindOptions options;
    options.ignoreCase = flags & SearchFlag::IgnoreCase;
    options.wholeWord = flags & SearchFlag::WholeWord;
    options.regularExpression = flags & SearchFlag::Regexp;
    const FindRegExp p1 = foldedFindRegExp(keyword1, options, flags);
    Highlighter *highlighter = view->syntaxHighlighter();
    if (!keyword2.isEmpty()) {
        // The search finds keyword 2 anywhere on a line, inside a word too.
        options.wholeWord = false;
        highlighter->setFindWords(p1, foldedFindRegExp(keyword2, options, flags));
    } else {
        highlighter->setFindWord(p1);
    }
}

void ViewHost::setPreviewLanguage(const QString &suffix)
{
    previewView->syntaxHighlighter()->setLanguage(suffix, QString());
}

bool ViewHost::editorConfigured() const
{
    return !ConfigStore::instance().editor.isEmpty();
}
