#include "verupdialog.h"
#include "ui_verupdialog.h"

#include <QLabel>

#include "platform/appdirs.h"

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
    // The form's minimum is smaller than the text in the Japanese font,
    // which the dialog's first size then cut off at the right and bottom.
    ui->lblVertext->setMinimumSize(ui->lblVertext->sizeHint());
    ui->lblNewver->hide();
    ui->progressBar->hide();
    ui->btnVerup->hide();
    auto *folders = new QLabel(foldersText(), this);
    folders->setObjectName(QStringLiteral("lblFolders"));
    folders->setTextFormat(Qt::PlainText);
    // Selectable, so a path can be copied into a file manager or terminal.
    folders->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui->verticalLayout1->insertWidget(1, folders);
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

QString verupdialog::foldersText()
{
    const AppDirs::Folders f = AppDirs::current();
    return tr("設定と履歴: %1").arg(f.config) + QLatin1Char('\n') + tr("検索ログ: %1").arg(f.data)
           + QLatin1Char('\n') + tr("プログラムとデータ: %1").arg(f.program)
           + (f.portable ? tr("（ポータブル）") : QString());
}

void verupdialog::on_btnOk_clicked()
{
    reject();
}
