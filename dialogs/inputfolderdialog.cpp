#include "inputfolderdialog.h"
#include "ui_inputfolderdialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QSettings>
#include <QSignalBlocker>

#include "dialogs/inputtablemodel.h"
#include "dialogs/userassist.h"
#include "platform/inicopy.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"

bool InputFolderDialog::getInput(QWidget *parent, QString &text, const QString &title, const QString &name,
                                 const QString &folder)
{
    // On the heap: a parent that goes away while the dialog runs takes the
    // dialog with it.
    QPointer<InputFolderDialog> dialog = new InputFolderDialog(name, folder, parent);
    dialog->title = title;
    dialog->setWindowTitle(title);
    {
        // The text given is not a key typed by the user: the list stays whole.
        const QSignalBlocker blocker(dialog->ui->lineEdit);
        dialog->ui->lineEdit->setText(text);
    }
    dialog->postKey(dialog->ui->lineEdit, Qt::Key_Right);
    if (!dialog->cursorLast)
        dialog->postKey(dialog->ui->lineEdit, Qt::Key_Home);

    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return false;
    if (accepted) {
        // "\" is a separator only where the platform says so; elsewhere it
        // is a character of the name and is handed back as typed.
        text = QDir::fromNativeSeparators(dialog->ui->lineEdit->text());
        if (!dialog->noLearn)
            dialog->learnHistory();
        dialog->writeSettings();
    }
    delete dialog;
    return accepted;
}

InputFolderDialog::InputFolderDialog(const QString &name, const QString &folder, QWidget *parent)
    : QDialog(parent)
    , folder(folder)
    , name(name)
    , ui(new Ui::inputFolderDialog)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->setupUi(this);
    readSettings();
    history.removeDuplicates();

    ui->btnUp->setEnabled(false);
    ui->btnDown->setEnabled(false);
    ui->btnDel->setEnabled(false);
    // The option counts from the moment it is ticked, not only next time.
    connect(ui->chkCursorLast, &QCheckBox::toggled, this, [this](bool on) { cursorLast = on; });

    setFont(font);
    ui->lineEdit->setFont(font);
    setSizeGripEnabled(true);

    model = new InputTableModel(this);
    TableView *view = ui->tableView;
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->horizontalHeader()->hide();
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
    view->setColumnWidth(0, view->width());
    view->setSortingEnabled(false);
    view->setFont(font);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setStyleSheet("QTableView::item:selected:active { color:white; background: steelblue; }");

    connect(view, &TableView::CurrentChanged, this, &InputFolderDialog::onCurrentChanged);
    model->setHistory(&history);
    showAll();

    ui->lineEdit->setFocus();
    ui->lineEdit->installEventFilter(this);
}

InputFolderDialog::~InputFolderDialog()
{
    onAssistClose();
    ui->lineEdit->removeEventFilter(this);
    // The view must not hand a row to a dialog that is going away.
    disconnect(ui->tableView, nullptr, this, nullptr);
    delete model;
    delete ui;
}

void InputFolderDialog::readSettings()
{
    const IniCopy copy(folder + "input" + name + ".ini");
    QSettings ini(copy.path(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    resize(ini.value("size", QSize(300, 300)).toSize());
    cursorLast = ini.value("cursorLast", true).toBool();
    ui->chkCursorLast->setChecked(cursorLast);

    const QString family = ini.value("font/family").toString();
    if (family.isEmpty()) {
        font = ConfigStore::instance().inputFont;
    } else {
        font = QFont(family);
        const int points = ini.value("font/pointSize", 12).toInt();
        if (points > 0)
            font.setPointSize(points);
        font.setWeight(ini.value("font/bold", false).toBool() ? 75 : 50);
    }

    history = ini.value("history/list").toStringList();
    historyLearn = ini.value("history/learn", true).toBool();
    historyMax = ini.value("history/max", 50).toInt();
}

void InputFolderDialog::writeSettings()
{
    cursorLast = ui->chkCursorLast->isChecked();
    IniCopy copy(folder + "input" + name + ".ini");
    {
        QSettings ini(copy.path(), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.setValue("size", size());
        ini.setValue("cursorLast", cursorLast);
        ini.setValue("history/list", history);
        ini.setValue("history/learn", historyLearn);
    }
    copy.commit();
}

void InputFolderDialog::postKey(QObject *receiver, int key, Qt::KeyboardModifiers modifiers)
{
    QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, key, modifiers));
}

void InputFolderDialog::putIntoField(const QString &text)
{
    const bool wasSuppressed = suppressFilter;
    suppressFilter = true;
    ui->lineEdit->setText(text);
    suppressFilter = wasSuppressed;
}

// The view's own signals are blocked: emptying the list is no row taken.
void InputFolderDialog::clearRows()
{
    const QSignalBlocker blocker(ui->tableView);
    model->removeRows(0, model->rowCount());
}

int InputFolderDialog::showAll()
{
    clearRows();
    QList<int> all;
    for (int i = 0; i < history.size(); ++i)
        all << i;
    model->showRows(all);
    ui->tableView->viewport()->update();
    return all.size();
}

void InputFolderDialog::applyFilter(const QString &text)
{
    const int p = ui->lineEdit->cursorPosition();
    if (p == 0) {
        showAll();
        return;
    }
    clearRows();
    ui->btnUp->setEnabled(false);
    ui->btnDown->setEnabled(false);

    // Only what lies left of the cursor narrows the list.
    const QString key = text.left(p);
    const Qt::CaseSensitivity cs = ui->chkCase->isChecked() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool anywhere = ui->chkInstr->isChecked();
    QList<int> visible;
    for (int i = 0; i < history.size(); ++i) {
        const QString &entry = history.at(i);
        if (anywhere ? entry.contains(key, cs) : entry.startsWith(key, cs))
            visible << i;
    }
    model->showRows(visible);
    ui->tableView->viewport()->update();
}

bool InputFolderDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->lineEdit || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);

    auto *key = static_cast<QKeyEvent *>(event);
    suppressFilter = false;
    switch (key->key()) {
    case Qt::Key_Escape:
        reject();
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (key->modifiers() & Qt::ShiftModifier)
            noLearn = true;
        accept();
        return false;
    case Qt::Key_Delete:
        if (key->modifiers() != Qt::ShiftModifier)
            return false;
        on_btnDel_clicked();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        return browseFromField(key->key(), key->modifiers());
    default:
        return false;
    }
}

bool InputFolderDialog::browseFromField(int key, Qt::KeyboardModifiers modifiers)
{
    if (browsing) {
        // The list moves its current row, and the row it lands on is taken.
        postKey(ui->tableView, key, modifiers);
        return false;
    }
    // With nothing listed there is no first row to take.
    if (model->rowCount() == 0)
        return true;
    const int p = ui->lineEdit->cursorPosition();
    const QModelIndex first = model->index(0, 0);
    ui->tableView->setCurrentIndex(first);
    putIntoField(first.data().toString());
    browsing = true;
    if (!cursorLast)
        ui->lineEdit->setCursorPosition(p);
    return true;
}

void InputFolderDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        if (!title.isEmpty())
            setWindowTitle(title);
    }
    QDialog::changeEvent(event);
}

void InputFolderDialog::onAssistClose()
{
    if (!assist)
        return;
    UserAssist *set = assist;
    assist = nullptr;
    disconnect(set, nullptr, this, nullptr);
    set->AllClose();
    delete set;
}

void InputFolderDialog::onCurrentChanged(const QModelIndex &current, const QModelIndex &)
{
    // The list lost its last row: the field keeps what it shows.
    if (!current.isValid())
        return;
    const int p = ui->lineEdit->cursorPosition();
    ui->tableView->scrollTo(current);
    putIntoField(current.data().toString());
    if (!cursorLast)
        ui->lineEdit->setCursorPosition(p);
    // Moving entries makes sense only while the whole list is shown, which
    // is so while the cursor stands at the start of the field.
    if (p == 0) {
        ui->btnUp->setEnabled(true);
        ui->btnDown->setEnabled(true);
    }
    if (!history.isEmpty())
        ui->btnDel->setEnabled(true);
}

void InputFolderDialog::on_okButton_accepted()
{
    accept();
}

void InputFolderDialog::on_tableView_doubleClicked(const QModelIndex &index)
{
    ui->tableView->setCurrentIndex(index);
    putIntoField(index.data().toString());
    accept();
}

void InputFolderDialog::on_btnClear_clicked()
{
    QString start = ui->lineEdit->text();
    if (start.isEmpty())
        start = QFileInfo(folder).path();
    QString chosen
        = QFileDialog::getExistingDirectory(this, tr("フォルダを選択してください"), start,
                                            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (chosen.isEmpty())
        return;
    if (!chosen.endsWith('/'))
        chosen += '/';
    ui->lineEdit->setText(chosen);
}

void InputFolderDialog::on_btnDel_clicked()
{
    suppressFilter = true;
    const QString text = ui->lineEdit->text();
    const int row = ui->tableView->currentIndex().row();
    // The view moves to a neighbour row, which it takes into the field.
    if (row >= 0)
        model->removeRows(row, 1);
    const int at = history.indexOf(text);
    if (at >= 0)
        history.removeAt(at);
    const int n = showAll();
    if (row >= 0 && row < n)
        ui->tableView->setCurrentIndex(model->index(row, 0));
    ui->tableView->viewport()->update();
    if (n == 0)
        ui->btnDel->setEnabled(false);
    suppressFilter = false;
}

void InputFolderDialog::on_chkInstr_clicked()
{
    applyFilter(ui->lineEdit->text());
}

void InputFolderDialog::on_chkCase_clicked()
{
    applyFilter(ui->lineEdit->text());
}

// Swaps the current row's entry with its neighbour `step` places away in
// the history; the first entry cannot go up, the last cannot go down.
void InputFolderDialog::moveEntry(int step)
{
    const QModelIndex current = ui->tableView->currentIndex();
    if (current.isValid()) {
        const QString text = current.data().toString();
        for (int i = 0; i < history.size(); ++i) {
            const int other = i + step;
            if (history.at(i) != text || other < 0 || other >= history.size())
                continue;
            history.swapItemsAt(i, other);
            model->entriesChanged();
            ui->tableView->setCurrentIndex(model->index(other, 0));
            break;
        }
    }
    ui->tableView->viewport()->update();
}

void InputFolderDialog::on_btnUp_clicked()
{
    moveEntry(-1);
}

void InputFolderDialog::on_btnDown_clicked()
{
    moveEntry(1);
}

void InputFolderDialog::on_lineEdit_textChanged(const QString &arg1)
{
    if (!suppressFilter)
        applyFilter(arg1);
}

void InputFolderDialog::learnHistory()
{
    const QString entry = ui->lineEdit->text().trimmed();
    if (entry.isEmpty())
        return;
    historyLearn = true;
    QStringList learnt{entry};
    for (const QString &old : qAsConst(history)) {
        learnt.removeDuplicates();
        if (learnt.size() >= historyMax)
            break;
        const QString trimmed = old.trimmed();
        if (!trimmed.isEmpty()) {
            learnt << trimmed;
            learnt.removeDuplicates();
        }
    }
    learnt.removeDuplicates();
    history = learnt;
    writeSettings();
}

void InputFolderDialog::on_btnHelp_clicked()
{
    if (assist) {
        onAssistClose();
        return;
    }
    assist = new UserAssist(appFolder() + "input_" + title + ".help", this);
    connect(assist, &UserAssist::UserAssistClose, this, &InputFolderDialog::onAssistClose);
}
