#ifndef INPUTFOLDERDIALOG_H
#define INPUTFOLDERDIALOG_H

#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>

namespace Ui {
class inputFolderDialog;
}

class InputTableModel;
class UserAssist;
class QModelIndex;

// One input field over the list of earlier entries of one use (its name,
// e.g. "SearchPath"). Typing narrows the list to the entries that match the
// text left of the cursor; entries are taken with the mouse or the arrow
// keys, moved and deleted; on acceptance the text is learnt at the head of
// the history. History, size and the cursor option are kept in
// folder + "input" + name + ".ini", written only when the dialog is
// accepted. Opened through getInput only. Main thread only.
class InputFolderDialog : public QDialog
{
    Q_OBJECT

public:
    // Runs the dialog modally with `text` in its field. Accepted, `text`
    // becomes the field's text (with native separators turned into "/"),
    // the history learns it unless Shift was held and the ini file is
    // written; rejected, `text` and the file stay as they were.
    static bool getInput(QWidget *parent, QString &text, const QString &title, const QString &name,
                         const QString &folder);

    InputFolderDialog(const QString &name, const QString &folder, QWidget *parent = nullptr);
    ~InputFolderDialog() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void onAssistClose();
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void on_okButton_accepted();
    void on_tableView_doubleClicked(const QModelIndex &index);
    void on_btnClear_clicked();
    void on_btnDel_clicked();
    void on_chkInstr_clicked();
    void on_chkCase_clicked();
    void on_btnUp_clicked();
    void on_btnDown_clicked();
    void on_lineEdit_textChanged(const QString &arg1);
    void on_btnHelp_clicked();

private:
    void readSettings();
    void writeSettings();
    int showAll();
    void applyFilter(const QString &text);
    void learnHistory();
    void moveEntry(int step);
    // Puts text into the field without filtering the list by it.
    void putIntoField(const QString &text);
    void postKey(QObject *receiver, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void clearRows();
    // Arrow keys in the field steer the list; true when the key was used up.
    bool browseFromField(int key, Qt::KeyboardModifiers modifiers);

    QString folder;
    InputTableModel *model = nullptr;
    QString name;
    Ui::inputFolderDialog *ui = nullptr;
    UserAssist *assist = nullptr;
    QString title;
    QFont font;
    QStringList history;
    bool historyLearn = true;
    int historyMax = 50;
    bool browsing = false;
    bool noLearn = false;
    bool cursorLast = true;
    bool suppressFilter = false;
};

#endif
