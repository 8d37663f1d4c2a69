#ifndef GREPEDITOR_H
#define GREPEDITOR_H

#include <QFont>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>

#include "views/viewsettings.h"

class Highlighter;
class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QTextBlock;
class QTextLine;
class QWheelEvent;

// The plain-text view used twice by the main window: as the result view
// (hit lines of a search or a loaded log) and as the preview of the current
// hit's file. It paints marks over tabs, full-width spaces and line ends,
// reads the result format back, picks words for the keyword fields and
// starts the external editor. What it asks of the window (a picked word, a
// second instance, a zoomed font to keep) it emits. Main thread only.
class GrepEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    // The view starts in the settings' result font (result view) or text
    // font (preview); its highlighter takes the colours and languages.
    GrepEditor(bool isResultView, const ViewSettings &settings, QWidget *parent = nullptr);

    // Sets the font on the widget, its viewport and the document and sets
    // the tab stops; with remember on, the marks are measured with it from
    // now on.
    void setEditorFont(const QFont &font, bool remember);
    // Grows or shrinks the document font by step points; 0 returns to the
    // remembered font. A size of 0 or less is refused. Emits fontZoomed with
    // the new font.
    void zoomBy(float step);

    // The text of the visual line that holds the cursor.
    QString currentLineText() const;
    // The nearest file line ("::" + path) at or above the cursor; the view's
    // cursor is not moved.
    QString fileLineText() const;
    // Display column of the cursor in its line from 0: tabs advance to the
    // next multiple of the tab width, wide characters count 2, half-width
    // katakana 1.
    int displayColumn(const QTextCursor &cursor) const;
    // The text from the cursor over count words; the view's cursor and
    // selection stay as they are.
    QString pickWord(int count);

    // Remembers the current hit: its file, line and column (from 1, as the
    // hit line gives them).
    void setHitLocation(const QString &path, int line, int column);
    // Opens the current hit's file in the configured editor at its line and
    // column: the hit's column in the result view, the cursor's display
    // column (from 0) in the preview.
    void openInEditor();

    // Highlights the lines shown now that were inserted while the
    // highlighter was deferred (see Highlighter::setDeferred).
    void highlightShownBlocks();

    Highlighter *syntaxHighlighter() const { return highlighter; }
    const QString &currentHitPath() const { return hitPath; }
    int currentHitLine() const { return hitLine; }
    int currentHitColumn() const { return hitColumn; }
    const QString &lastPickedWord() const { return pickedWord; }
    const QFont &rememberedFont() const { return editorFont; }

signals:
    void BackButton();
    void ForwardButton();
    // F5 and F6: the word picked for keyword 1 or 2. The window puts it into
    // the keyword field and marks the search words again.
    void keyword1Picked(const QString &word);
    void keyword2Picked(const QString &word);
    // The user zoomed: the font the view shows now, for the window to keep.
    void fontZoomed(const QFont &font);
    // A second instance of this program is asked for on the selected text;
    // the window adds its first search path (startSecondInstance).
    void secondInstanceRequested(const QString &selectedText);
    // The editor did not start: the message says which and why.
    void editorFailed(const QString &message);
    // The context menu is about to open: the window may add entries of its
    // own to menu, which lives only until the menu closes.
    void contextMenuAboutToShow(QMenu *menu);

public slots:
    // Resets both pick counts and repaints (the rule under the cursor line).
    void highlightCurrentLine();
    // Asks for a second instance on the selected text; nothing without a
    // selection.
    void othergrep();

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct MarkPaint;
    void paintMarks(QPaintEvent *event);
    void paintBlockMarks(MarkPaint &paint, const QTextBlock &block, qreal top);
    int paintLineMarks(MarkPaint &paint, const QTextLine &line, const QString &text, qreal top);
    void paintCellMark(MarkPaint &paint, const QTextLine &line, int p, qreal top, bool tab);
    void paintCursorRule(MarkPaint &paint, const QTextBlock &block, qreal top);
    int tabColumns() const;

    ViewSettings settings;
    Highlighter *highlighter = nullptr; // owned through the document's object tree
    QString pickedWord;
    QString hitPath;
    QFont editorFont;
    quint32 pickCount1 = 0;
    quint32 pickCount2 = 0;
    int hitLine = 0;
    int hitColumn = 0;
    bool isResultView;
    bool wordClass = false;
};

#endif
