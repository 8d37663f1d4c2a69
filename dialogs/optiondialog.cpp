#include "optiondialog.h"
#include "ui_optiondialog.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>

#include "settings/configstore.h"
#include "views/textcontrast.h"

namespace {

// Weights from this one up show as bold, as the store writes them.
const int boldThreshold = 58;

} // namespace

const optionDialog::ColourLink optionDialog::viewColours[15] = {
    {&optionDialog::editorBack, &ConfigStore::backcolor},
    {&optionDialog::editorText, &ConfigStore::forecolor},
    {&optionDialog::selectionBack, &ConfigStore::hlbackcolor},
    {&optionDialog::selectionText, &ConfigStore::hlforecolor},
    {&optionDialog::cursorLine, &ConfigStore::cursorcolor},
    {&optionDialog::findWord, &ConfigStore::findcolor1},
    {&optionDialog::literal, &ConfigStore::reteralcolor},
    {&optionDialog::reserved, &ConfigStore::reservecolor},
    {&optionDialog::fileName, &ConfigStore::fnamecolor},
    {&optionDialog::number, &ConfigStore::valuecolor},
    {&optionDialog::lineNumberText, &ConfigStore::lnumforecolor},
    {&optionDialog::lineNumberBack, &ConfigStore::lnumbackcolor},
    {&optionDialog::preprocessor, &ConfigStore::classcolor},
    {&optionDialog::marks, &ConfigStore::ctrlcolor},
    {&optionDialog::comment, &ConfigStore::commentcolor},
};

const optionDialog::PaletteLink optionDialog::paletteColours[13] = {
    {&optionDialog::paletteWindow, &ConfigStore::paletteWindow, QPalette::Window},
    {&optionDialog::paletteWindowText, &ConfigStore::paletteWindowText, QPalette::WindowText},
    {&optionDialog::paletteBase, &ConfigStore::paletteBase, QPalette::Base},
    {&optionDialog::paletteAlternateBase, &ConfigStore::paletteAlternateBase, QPalette::AlternateBase},
    {&optionDialog::paletteToolTipBase, &ConfigStore::paletteToolTipBase, QPalette::ToolTipBase},
    {&optionDialog::paletteToolTipText, &ConfigStore::paletteToolTipText, QPalette::ToolTipText},
    {&optionDialog::paletteText, &ConfigStore::paletteText, QPalette::Text},
    {&optionDialog::paletteButton, &ConfigStore::paletteButton, QPalette::Button},
    {&optionDialog::paletteButtonText, &ConfigStore::paletteButtonText, QPalette::ButtonText},
    {&optionDialog::paletteBrightText, &ConfigStore::paletteBrightText, QPalette::BrightText},
    {&optionDialog::paletteLink, &ConfigStore::paletteLink, QPalette::Link},
    {&optionDialog::paletteHighlight, &ConfigStore::paletteHighlight, QPalette::Highlight},
    {&optionDialog::paletteHighlightedText, &ConfigStore::paletteHighlightedText, QPalette::HighlightedText},
};

bool optionDialog::editSettings(QWidget *parent)
{
    optionDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.storeColors();
    dialog.storeValues();
    return true;
}

optionDialog::optionDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::optionDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The form's tab order moves the button box, which takes no focus, and
    // leaves its buttons behind; they follow the editor parameters.
    QWidget *previous = ui->le_editor_para;
    for (QAbstractButton *button : ui->buttonBox->buttons()) {
        setTabOrder(previous, button);
        previous = button;
    }
    // The form's sizes leave the texts too little room with larger fonts
    // than the ones it was drawn with: the two narrow spin boxes widen as far
    // as their largest value needs, and the dialog opens large enough for all.
    for (QSpinBox *spin : {ui->codechksize, ui->bigsize})
        spin->setMaximumWidth(qMax(spin->maximumWidth(), spin->sizeHint().width()));
    resize(size().expandedTo(sizeHint()));
    loadColors();
    // The macro help looks like a button: it answers a click as well.
    ui->label_9->setToolTip(macroHelpText());
    ui->label_9->setCursor(Qt::PointingHandCursor);
    ui->label_9->installEventFilter(this);

    const ConfigStore &store = ConfigStore::instance();
    loadFont(store.inputFont, ui->font1, ui->fontsize1, ui->ckbox1);
    loadFont(store.resultFont, ui->font2, ui->fontsize2, ui->ckbox2);
    loadFont(store.textFont, ui->font3, ui->fontsize3, ui->ckbox3);
    refreshSamples();

    ui->le_editor->setText(store.editor);
    ui->le_editor_para->setText(store.editor_para);
    ui->le_excusiondir->setText(joinList(store.excusiondir));
    ui->le_excusionfile->setText(joinList(store.excusionfile));

    // The spin boxes show a stored value outside their range at its nearest bound.
    ui->prvtabpix->setValue(store.tabcolm);
    ui->chk_tabcr->setChecked(store.tab);
    ui->chk_zenspc->setChecked(store.zenspc);
    ui->chk_foldvariants->setChecked(store.foldvariants);
    ui->bigsize->setValue(store.bigsize);
    ui->codechksize->setValue(store.codechksize);
}

optionDialog::~optionDialog()
{
    delete ui;
}

QString optionDialog::macroHelpText()
{
    return tr("パラメータマクロ\n"
              "%f  カレントファイル名（フルパス）に置換されます。\n"
              "%l  (line) 行番号に置換されます。\n"
              "%c  (column) 桁位置に置換されます（%b も同じ）。\n"
              "\n"
              "参考例 mortext.exe 「-j%l,%c %f」");
}

bool optionDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->label_9 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        QMessageBox::information(this, ui->label_9->text(), macroHelpText());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString optionDialog::joinList(const QStringList &list)
{
    return list.join(QStringLiteral(", "));
}

void optionDialog::loadColors()
{
    const ConfigStore &store = ConfigStore::instance();
    for (const ColourLink &link : viewColours)
        this->*link.copy = store.*link.stored;
    for (const PaletteLink &link : paletteColours)
        this->*link.copy = store.*link.stored;
}

void optionDialog::loadFont(const QFont &font, QFontComboBox *family, QSpinBox *size, QCheckBox *bold)
{
    family->setCurrentFont(font);
    // The combo box would show the family the font resolves to; the field
    // shows the stored name itself, so that a family this machine lacks (or
    // knows under another name) survives an OK unchanged.
    family->setEditText(font.family());
    size->setValue(font.pointSize());
    bold->setChecked(font.weight() >= boldThreshold);
}

void optionDialog::paintSample(QLabel *label, const QColor &background, const QColor &textColour)
{
    label->setStyleSheet(QStringLiteral("QWidget {background-color: ") + background.name()
                         + QStringLiteral(";}"));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, textColour);
    label->setPalette(palette);
}

void optionDialog::refreshSamples()
{
    paintSample(ui->lbl_fore, editorBack, editorText);
    paintSample(ui->lbl_hlfore, selectionBack, selectionText);
    paintSample(ui->lbl_lnum, lineNumberBack, lineNumberText);
    paintSample(ui->lbl_cursor, editorBack, cursorLine);
    paintSample(ui->lbl_comment, editorBack, comment);
    paintSample(ui->lbl_value, editorBack, number);
    paintSample(ui->lbl_find, editorBack, findWord);
    paintSample(ui->lbl_filename, editorBack, fileName);
    paintSample(ui->lbl_reserve, editorBack, reserved);
    paintSample(ui->lbl_class, editorBack, preprocessor);
    paintSample(ui->lbl_reteral, editorBack, literal);
    paintSample(ui->lbl_ctrl, editorBack, marks);
}

void optionDialog::showPalettePreview()
{
    QPalette palette;
    for (const PaletteLink &link : paletteColours)
        palette.setColor(link.role, this->*link.copy);
    const QColor disabled
        = TextContrast::readableShade(Qt::darkGreen, {paletteBase, paletteWindow, paletteButton});
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    setPalette(palette);
    for (QWidget *child : findChildren<QWidget *>())
        child->setPalette(palette);
    refreshSamples();
}

void optionDialog::chooseColour(QColor &copy)
{
    const QColor chosen = QColorDialog::getColor(copy, this, QString());
    if (!chosen.isValid())
        return;
    copy = chosen;
    refreshSamples();
}

void optionDialog::on_pb_c01_clicked()
{
    chooseColour(editorBack);
}
void optionDialog::on_pb_c02_clicked()
{
    chooseColour(editorText);
}
void optionDialog::on_pb_c03_clicked()
{
    chooseColour(cursorLine);
}
void optionDialog::on_pb_c04_clicked()
{
    chooseColour(selectionBack);
}
void optionDialog::on_pb_c05_clicked()
{
    chooseColour(selectionText);
}
void optionDialog::on_pb_c06_clicked()
{
    chooseColour(comment);
}
void optionDialog::on_pb_c07_clicked()
{
    chooseColour(findWord);
}
void optionDialog::on_pb_c08_clicked()
{
    chooseColour(reserved);
}
void optionDialog::on_pb_c09_clicked()
{
    chooseColour(literal);
}
void optionDialog::on_pb_c10_clicked()
{
    chooseColour(lineNumberText);
}
void optionDialog::on_pb_c11_clicked()
{
    chooseColour(number);
}
void optionDialog::on_pb_c13_clicked()
{
    chooseColour(preprocessor);
}
void optionDialog::on_pb_c14_clicked()
{
    chooseColour(marks);
}
void optionDialog::on_pb_c15_clicked()
{
    chooseColour(fileName);
}
void optionDialog::on_pb_c17_clicked()
{
    chooseColour(lineNumberBack);
}

// The window background: the base as chosen, the window a third and the
// buttons a fifth more transparent.
void optionDialog::on_pb_base_clicked()
{
    const QColor chosen = QColorDialog::getColor(paletteWindow, this, QString());
    if (!chosen.isValid())
        return;
    const int alpha = chosen.alpha();
    paletteBase = chosen;
    QColor translucent = chosen;
    translucent.setAlpha(alpha - alpha / 3);
    paletteWindow = translucent;
    paletteAlternateBase = translucent;
    QColor buttonColour = chosen;
    buttonColour.setAlpha(alpha - alpha / 5);
    paletteButton = buttonColour;
    showPalettePreview();
}

// The window text; bright text takes the chosen blue as its red.
void optionDialog::on_pb_text_clicked()
{
    const QColor chosen = QColorDialog::getColor(paletteWindowText, this, QString());
    if (!chosen.isValid())
        return;
    paletteWindowText = chosen;
    paletteToolTipBase = chosen;
    paletteToolTipText = chosen;
    paletteText = chosen;
    paletteButtonText = chosen;
    paletteBrightText = QColor(chosen.blue(), 0, 0);
    showPalettePreview();
}

void optionDialog::on_pb_dark_clicked()
{
    editorBack = QColor(33, 33, 43);
    editorText = QColor(255, 255, 255);
    selectionBack = QColor(70, 130, 180);
    selectionText = QColor(255, 255, 255);
    cursorLine = QColor(255, 0, 0);
    findWord = QColor(255, 0, 0);
    literal = QColor(255, 255, 127);
    reserved = QColor(0, 255, 255);
    number = QColor(255, 170, 0);
    preprocessor = QColor(126, 255, 245);
    marks = QColor(119, 119, 187);
    fileName = QColor(252, 244, 1);
    comment = QColor(170, 255, 127);
    lineNumberText = QColor(126, 126, 126);
    lineNumberBack = QColor(83, 83, 83);

    paletteWindow = QColor(65, 65, 65);
    paletteWindowText = QColor(255, 255, 255);
    paletteBase = QColor(65, 65, 65);
    paletteAlternateBase = QColor(65, 65, 65);
    paletteToolTipBase = QColor(255, 255, 255);
    paletteToolTipText = QColor(255, 255, 255);
    paletteText = QColor(255, 255, 255);
    paletteButton = QColor(65, 65, 65);
    paletteButtonText = QColor(255, 255, 255);
    paletteBrightText = QColor(255, 0, 0);
    paletteLink = QColor(42, 130, 218);
    paletteHighlight = QColor(42, 130, 218);
    paletteHighlightedText = QColor(0, 0, 0);
    showPalettePreview();
}

// There is no ".exe" on this platform: every file is listed first, so that
// an executable without a suffix can be picked.
void optionDialog::on_pb_editor_clicked()
{
    const QString chosen = QFileDialog::getOpenFileName(
        this, tr("エディタを選択してください"), ui->le_editor->text(), tr("All Files (*);;Exe Files (*.exe)"),
        nullptr, QFileDialog::DontUseNativeDialog);
    if (!chosen.isEmpty())
        ui->le_editor->setText(chosen);
}

void optionDialog::storeColors()
{
    ConfigStore &store = ConfigStore::instance();
    for (const ColourLink &link : viewColours)
        store.*link.stored = this->*link.copy;
    bool paletteChanged = false;
    for (const PaletteLink &link : paletteColours) {
        if (store.*link.stored != this->*link.copy)
            paletteChanged = true;
        store.*link.stored = this->*link.copy;
    }
    if (paletteChanged)
        QMessageBox::information(this, QStringLiteral("Palette Change"),
                                 tr("色の変更は次回プログラム起動で有効です"), QMessageBox::Ok);
}

namespace {

QFont fontFrom(const QFontComboBox *family, const QSpinBox *size, const QCheckBox *bold)
{
    QFont font;
    font.setFamily(family->currentText());
    font.setPointSize(size->value());
    font.setWeight(bold->isChecked() ? QFont::Bold : QFont::Normal);
    return font;
}

} // namespace

void optionDialog::storeValues()
{
    ConfigStore &store = ConfigStore::instance();
    store.inputFont = fontFrom(ui->font1, ui->fontsize1, ui->ckbox1);
    store.resultFont = fontFrom(ui->font2, ui->fontsize2, ui->ckbox2);
    store.textFont = fontFrom(ui->font3, ui->fontsize3, ui->ckbox3);

    store.tabcolm = ui->prvtabpix->value();
    store.tab = ui->chk_tabcr->isChecked();
    store.zenspc = ui->chk_zenspc->isChecked();
    store.foldvariants = ui->chk_foldvariants->isChecked();
    store.bigsize = ui->bigsize->value();
    store.codechksize = ui->codechksize->value();

    // Taken as typed: neither trimmed nor checked.
    store.editor = ui->le_editor->text();
    store.editor_para = ui->le_editor_para->text();
    // Split at comma and blank only: "debug,release" stays one entry, and
    // an empty field gives one empty entry, which excludes nothing.
    store.excusiondir
        = ui->le_excusiondir->text().split(QStringLiteral(", "), Qt::KeepEmptyParts, Qt::CaseSensitive);
    store.excusionfile
        = ui->le_excusionfile->text().split(QStringLiteral(", "), Qt::KeepEmptyParts, Qt::CaseSensitive);
}
