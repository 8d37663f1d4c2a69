#ifndef VERUPDIALOG_H
#define VERUPDIALOG_H

#include <QDialog>
#include <QPixmap>
#include <QString>

namespace Ui {
class verupdialog;
}

// The about box: the program icon beside the acknowledgements, the program
// name, its version and the holder line. The form's new-version widgets are
// kept hidden: the program never looks for a new version. Below them, the
// folders of the program's files. Main thread only.
class verupdialog : public QDialog
{
    Q_OBJECT

public:
    verupdialog(const QString &name, const QString &version, const QPixmap &icon, QWidget *parent = nullptr);
    ~verupdialog() override;

private slots:
    void on_btnOk_clicked();

private:
    // The rich text of the label: the acknowledgements, then name, version
    // and the holder line on one line.
    QString versionText() const;
    // Where this copy keeps its files: settings and histories, logs, and
    // the program with its read-only data, one line each.
    static QString foldersText();

    Ui::verupdialog *ui;
    QString name;
    QString version;
};

#endif
