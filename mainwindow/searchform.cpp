#include "searchform.h"
#include "ui_mainwindow.h"

#include <QLineEdit>
#include <QTextCursor>

#include "engine/searchreport.h"
#include "engine/searchtypes.h"
#include "mainwindow/searchtoggles.h"

namespace {

int togglesOf(const SearchLog &log)
{
    int flags = SearchFlag::None;
    if (log.ignoreCase)
        flags |= SearchFlag::IgnoreCase;
    if (log.wholeWord)
        flags |= SearchFlag::WholeWord;
    if (log.regexp)
        flags |= SearchFlag::Regexp;
    return flags | (log.folds & (SearchFlag::FoldKana | SearchFlag::FoldWidth | SearchFlag::Romaji));
}

} // namespace

SearchForm::SearchForm(Ui::MainWindow *ui, SearchToggles *toggles)
    : ui(ui)
    , toggles(toggles)
{
}

QString SearchForm::keyword1() const
{
    return ui->le_keyword1->currentText();
}

QString SearchForm::pathText() const
{
    return ui->pltePath->toPlainText();
}

QString SearchForm::mask() const
{
    return ui->le_mask->currentText();
}

QStringList SearchForm::paths() const
{
    return SearchReport::pathList(pathText());
}

QString SearchForm::keyword2() const
{
    return keyword2Shown() ? ui->le_keyword2->currentText() : QString();
}

QString SearchForm::keyword3() const
{
    return keyword3Shown() ? ui->le_keyword3->currentText() : QString();
}

bool SearchForm::keyword2Shown() const
{
    return ui->groupBox->isChecked() && ui->btnKeyword2->isChecked();
}

bool SearchForm::keyword3Shown() const
{
    return ui->grpExclusive->isChecked();
}

bool SearchForm::warningsShown() const
{
    return ui->chk_warningmsg->isChecked();
}

SearchForm::Reading SearchForm::read() const
{
    Reading r;
    SearchRequest &q = r.request;
    q.paths = paths();
    q.mask = mask();
    q.keyword1 = keyword1();
    q.keyword2 = keyword2();
    q.keyword3 = keyword3();
    q.window = ui->spinBox->value();
    q.flags = toggles->flags();
    q.namesOnly = ui->chk_fname->isChecked();
    q.subfolders = ui->chk_subdir->isChecked();

    SearchLog &h = r.header;
    h.keyword1 = q.keyword1;
    h.ignoreCase = q.flags & SearchFlag::IgnoreCase;
    h.wholeWord = q.flags & SearchFlag::WholeWord;
    h.regexp = q.flags & SearchFlag::Regexp;
    h.folds = q.flags & (SearchFlag::FoldKana | SearchFlag::FoldWidth | SearchFlag::Romaji);
    h.subdir = q.subfolders;
    h.keyword2Condition = ui->groupBox->isChecked();
    h.keyword2 = q.keyword2;
    h.plusline = q.window;
    h.pathList = SearchLog::pathListValue(q.paths);
    h.mask = q.mask;
    h.exclusive = keyword3Shown();
    h.keyword3 = q.keyword3;
    r.keyword2Shown = keyword2Shown();
    r.keyword3Shown = keyword3Shown();
    return r;
}

SearchForm::Marks SearchForm::marks() const
{
    Marks m;
    m.keyword1 = keyword1();
    m.keyword2 = keyword2();
    m.flags = toggles->flags();
    return m;
}

void SearchForm::show(const SearchLog &log, bool keyword1Only, bool keepPaths)
{
    ui->le_keyword1->setEditText(log.keyword1);
    if (keyword1Only)
        return;
    toggles->setFlags(togglesOf(log));
    ui->chk_subdir->setChecked(log.subdir);
    if (log.keyword2Condition)
        ui->groupBox->setChecked(true);
    if (!log.keyword2.isEmpty()) {
        ui->btnKeyword2->setChecked(true);
        ui->le_keyword2->setEditText(log.keyword2);
    }
    ui->spinBox->setValue(log.plusline);
    if (!keepPaths) {
        ui->pltePath->clear();
        for (const QString &line : SearchLog::pathFieldLines(log.pathList))
            ui->pltePath->appendPlainText(line);
    }
    ui->le_mask->setEditText(log.mask);
    if (log.exclusive) {
        ui->grpExclusive->setChecked(true);
        ui->btnKeyword2->setChecked(true);
    }
    ui->le_keyword3->setEditText(log.keyword3);
    const bool conditions = ui->btnKeyword2->isChecked();
    ui->groupBox->setVisible(conditions);
    ui->grpExclusive->setVisible(conditions);
}

int SearchForm::toggleFlags() const
{
    return toggles->flags();
}

void SearchForm::setToggleFlags(int flags)
{
    toggles->setFlags(flags);
}

void SearchForm::setNamesOnly(bool on)
{
    ui->chk_fname->setChecked(on);
}

void SearchForm::showStart(const QStringList &paths, const QString &mask, const QString &keyword1)
{
    ui->pltePath->clear();
    if (!paths.isEmpty()) {
        for (QString path : paths) {
            const bool fileList = path.startsWith('@');
            if (fileList && path.endsWith('/'))
                path.chop(1);
            if (!path.isEmpty())
                ui->pltePath->appendPlainText(path);
            if (fileList)
                break;
        }
        ui->pltePath->moveCursor(QTextCursor::Start);
    }
    if (!mask.isEmpty() && mask != "*.*")
        ui->le_mask->setEditText(mask);
    ui->le_keyword1->lineEdit()->selectAll();
    if (!keyword1.isEmpty())
        ui->le_keyword1->setEditText(keyword1);
}

void SearchForm::setKeyword1(const QString &text)
{
    ui->le_keyword1->setEditText(text);
}

void SearchForm::setKeyword2(const QString &text)
{
    ui->le_keyword2->setEditText(text);
}

void SearchForm::setPathText(const QString &text)
{
    ui->pltePath->setPlainText(text);
}

void SearchForm::setMask(const QString &text)
{
    ui->le_mask->setEditText(text);
}

void SearchForm::clearKeyword2Button()
{
    ui->btnKeyword2->setChecked(false);
}
