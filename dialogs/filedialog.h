#ifndef FILEDIALOG_H
#define FILEDIALOG_H

#include <QDialog>
#include <QModelIndex>
#include <QString>

class QFileSystemModel;

namespace Ui {
class fileDialog;
}

// The chooser of a saved search log: a folder tree of the whole file system
// on the left, the folders and files of the folder clicked there on the
// right, and a preview of the beginning of the file under the cursor below.
// Its size and splitter positions live in fileDialog.ini in the application
// folder. Main thread only.
class fileDialog : public QDialog
{
    Q_OBJECT

public:
    // Runs the chooser on startFolder. When the user accepts, *path becomes
    // the absolute path of the current entry of the file list (empty when
    // there is none). The ini file is written whatever the answer. True
    // exactly when accepted.
    static bool chooseFile(const QString &startFolder, QString *path, QWidget *parent);

    fileDialog(const QString &startFolder, QWidget *parent);
    ~fileDialog() override;

    // The preview's text of the file at path: its first 1024 characters,
    // read as search logs are read, or a message when it cannot be read.
    static QString previewText(const QString &path);

private slots:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous);
    void on_treeView_clicked(const QModelIndex &index);
    void on_fileView_doubleClicked(const QModelIndex &index);

private:
    void showFolder(const QString &folderPath);
    void followStartFolder(const QString &startPath);
    void readSettings();
    void writeSettings();
    // The available size of the dialog's screen, which bounds what it restores.
    QSize screenSize() const;
    QString chosenPath() const;

    QString folder;
    Ui::fileDialog *ui;
    QFileSystemModel *dirModel;
    QFileSystemModel *fileModel;
};

#endif
