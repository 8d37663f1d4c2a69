#include "verupdialog.h"
#include "ui_verupdialog.h"

verupdialog::verupdialog(const QString &name, const QString &version, const QPixmap &icon, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::verupdialog)
    , name(name)
    , version(version)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->setupUi(this);
    ui->label->setPixmap(icon);
    ui->lblVertext->setText(versionText());
    ui->lblNewver->hide();
    ui->progressBar->hide();
    ui->btnVerup->hide();
}

verupdialog::~verupdialog()
{
    delete ui;
}

// The second line names what this build really uses for the Japanese code
// sets: Qt's codecs, which hand them to ICU.
QString verupdialog::versionText() const
{
    return tr("<p>このプログラムは Ｑｔライブラリ(LGPL版)を使って開発しています。</p>")
           + tr("<p>日本語の文字コード変換には、Ｑｔを通して ICU を利用させて頂いています。</p>") + name
           + tr(" ver %1 ").arg(version) + tr("(C) morfind の開発者");
}

void verupdialog::on_btnOk_clicked()
{
    reject();
}
