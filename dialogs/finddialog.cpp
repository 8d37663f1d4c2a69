#include "finddialog.h"
#include "ui_finddialog.h"

#include <QCompleter>
#include <QLineEdit>

#include "settings/configstore.h"

namespace {
const int historyLimit = 50;
}

findDialog::findDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::findDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    const ConfigStore &store = ConfigStore::instance();
    ui->le_keyword->clear();
    ui->le_keyword->insertItems(0, store.keyhistory);
    ui->chk_fcase->setChecked(store.find_case);
    ui->chk_fword->setChecked(store.find_word);
    ui->chk_fregexp->setChecked(store.find_regexp);

    ui->le_keyword->setFocus();
    auto *completer = new QCompleter(store.keyhistory, this);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    QLineEdit *edit = ui->le_keyword->lineEdit();
    edit->setCompleter(completer);
    edit->selectAll();
    edit->setFont(store.inputFont);
}

findDialog::~findDialog()
{
    delete ui;
}

bool findDialog::askFindText(QString &text, QWidget *parent)
{
    auto *dialog = new findDialog(parent);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (accepted) {
        text = dialog->ui->le_keyword->currentText();
        ConfigStore &store = ConfigStore::instance();
        store.find_case = dialog->ui->chk_fcase->isChecked();
        store.find_word = dialog->ui->chk_fword->isChecked();
        store.find_regexp = dialog->ui->chk_fregexp->isChecked();
        learnFindText(store.keyhistory, text);
    }
    delete dialog;
    return accepted;
}

void findDialog::learnFindText(QStringList &history, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    history.prepend(text);
    history.removeDuplicates();
    if (history.size() > historyLimit)
        history.removeLast();
}
