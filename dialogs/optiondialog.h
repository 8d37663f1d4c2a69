#ifndef OPTIONDIALOG_H
#define OPTIONDIALOG_H

#include <QColor>
#include <QDialog>
#include <QPalette>
#include <QString>
#include <QStringList>

class ConfigStore;
class QCheckBox;
class QFontComboBox;
class QLabel;
class QSpinBox;

namespace Ui {
class optionDialog;
}

// The options: fonts, view colours, the application palette, tab width,
// size limits, exclusion lists, the marks and the editor command. The dialog
// edits copies; only an accepted dialog copies them into the settings store
// (in memory: the caller writes the file and rebuilds what uses them). The
// palette is previewed on the dialog alone; the application's own palette
// follows at the next start. Main thread only.
class optionDialog : public QDialog
{
    Q_OBJECT

public:
    // Runs the dialog modally on parent; when it is accepted, copies the
    // colours and values into the store. True exactly when accepted.
    static bool editSettings(QWidget *parent);

    explicit optionDialog(QWidget *parent = nullptr);
    ~optionDialog() override;

    // The entries of a list as the exclusion fields show them: ", " between
    // them, nothing after the last, empty text for an empty list.
    static QString joinList(const QStringList &list);
    // What the editor parameters' macros stand for, as the macro help shows
    // it on hover and on click.
    static QString macroHelpText();

protected:
    // A click on the macro help shows its text.
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_pb_dark_clicked();
    void on_pb_editor_clicked();
    void on_pb_base_clicked();
    void on_pb_text_clicked();
    void on_pb_c01_clicked();
    void on_pb_c02_clicked();
    void on_pb_c03_clicked();
    void on_pb_c04_clicked();
    void on_pb_c05_clicked();
    void on_pb_c06_clicked();
    void on_pb_c07_clicked();
    void on_pb_c08_clicked();
    void on_pb_c09_clicked();
    void on_pb_c10_clicked();
    void on_pb_c11_clicked();
    void on_pb_c13_clicked();
    void on_pb_c14_clicked();
    void on_pb_c15_clicked();
    void on_pb_c17_clicked();

private:
    // A working copy and the store field it mirrors.
    struct ColourLink
    {
        QColor optionDialog::*copy;
        QColor ConfigStore::*stored;
    };
    struct PaletteLink
    {
        QColor optionDialog::*copy;
        QColor ConfigStore::*stored;
        QPalette::ColorRole role;
    };
    static const ColourLink viewColours[15];
    static const PaletteLink paletteColours[13];

    void loadColors();
    void loadFont(const QFont &font, QFontComboBox *family, QSpinBox *size, QCheckBox *bold);
    void refreshSamples();
    static void paintSample(QLabel *label, const QColor &background, const QColor &text);
    void showPalettePreview();
    // A colour button: the colour dialog on the copy; a valid choice
    // replaces it and repaints the samples.
    void chooseColour(QColor &copy);
    void storeColors();
    void storeValues();

    // Working copies of the view colours, then of the palette.
    QColor editorBack;
    QColor editorText;
    QColor selectionBack;
    QColor selectionText;
    QColor cursorLine;
    QColor findWord;
    QColor literal;
    QColor reserved;
    QColor fileName;
    QColor number;
    QColor lineNumberText;
    QColor lineNumberBack;
    QColor preprocessor;
    QColor marks;
    QColor comment;
    QColor paletteWindow;
    QColor paletteWindowText;
    QColor paletteBase;
    QColor paletteAlternateBase;
    QColor paletteToolTipBase;
    QColor paletteToolTipText;
    QColor paletteText;
    QColor paletteButton;
    QColor paletteButtonText;
    QColor paletteBrightText;
    QColor paletteLink;
    QColor paletteHighlight;
    QColor paletteHighlightedText;

    Ui::optionDialog *ui;
};

#endif
