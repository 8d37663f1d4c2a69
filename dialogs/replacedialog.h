#ifndef REPLACEDIALOG_H
#define REPLACEDIALOG_H

#include <QDialog>
#include <QVector>

#include "engine/replaceplan.h"

class QLabel;
class QLineEdit;
class QTableView;
class ReplaceHitModel;

// Asks for the replacement text and shows every hit of the search with what
// it becomes, each with a check box (all on at first), with toggles for all,
// none and the current hit's file. Accepted by "置換". Main thread only.
class ReplaceDialog : public QDialog
{
    Q_OBJECT
public:
    ReplaceDialog(const SearchRequest &search, QVector<ReplaceFile> files, QWidget *parent = nullptr);
    ~ReplaceDialog() override;

    QString replacement() const;
    // The files with the checked hits and the text in force.
    QVector<ReplaceFile> files() const;
    ReplaceHitModel *model() const { return hits; }

private:
    void updateCount();

    ReplaceHitModel *hits;
    QLineEdit *text;
    QTableView *view;
    QLabel *count;
};

#endif
