#ifndef VIEWHOST_H
#define VIEWHOST_H

#include <QObject>
#include <QString>

class FindRegExp;
class GrepEditor;
struct FindOptions;
class QBoxLayout;
class QSplitter;
class QWidget;

// Builds and tears down the result view and the preview in their splitter,
// and holds every call that hands the views their settings (fonts, colours,
// search-word patterns, the editor command), so that the rest of the window
// only reads and moves through the views. Main thread only.
class ViewHost : public QObject
{
    Q_OBJECT
public:
    // window: the views' parent; layout receives the splitter.
    ViewHost(QWidget *window, QBoxLayout *layout);
    ~ViewHost() override;

    // Creates the splitter and both views from the store's settings.
    void build();
    // Deletes both views and the splitter; nothing when they do not exist.
    void tearDown();
    // Tear-down and build, after the settings changed.
    void rebuild();

    GrepEditor *results() const { return resultView; }
    GrepEditor *preview() const { return previewView; }
    QSplitter *splitter() const { return viewSplitter; }

    // Marks keyword1 in the first search-word colour and, unless it is
    // empty, keyword2 in the second, as a search with the SearchFlag values
    // flags matches them.
    void markView(GrepEditor *view, const QString &keyword1, const QString &keyword2, int flags);
    // The preview's syntax rules for a file suffix.
    void setPreviewLanguage(const QString &suffix);
    // Whether an editor is configured to open hits in.
    bool editorConfigured() const;
    // keyword's marks pattern under the folds of flags and the settings;
    // find in results matches through it too.
    static FindRegExp foldedFindRegExp(const QString &keyword, const FindOptions &options, int flags);

signals:
    // Both views were (re)built.
    void built(GrepEditor *results, GrepEditor *preview);
    void backRequested();
    void forwardRequested();
    void resultCursorMoved();
    // F5 / F6 in either view: the word for keyword 1 or 2.
    void keyword1Picked(const QString &word);
    void keyword2Picked(const QString &word);
    // A second instance on the selected text.
    void secondInstanceRequested(const QString &selectedText);

private:
    QWidget *window;
    QBoxLayout *layout;
    QSplitter *viewSplitter = nullptr;
    GrepEditor *resultView = nullptr;
    GrepEditor *previewView = nullptr;
};

#endif
