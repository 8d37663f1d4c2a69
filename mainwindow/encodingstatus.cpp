#include "encodingstatus.h"

#include <QLabel>
#include <QStatusBar>

#include "textfile/textfile.h"

EncodingStatus::EncodingStatus(QStatusBar *bar)
    : field(new QLabel(bar))
{
    field->setObjectName(QStringLiteral("previewEncoding"));
    bar->addPermanentWidget(field);
}

void EncodingStatus::show(const TextFileState &file)
{
    facts = TextFile::statusText(file);
    render();
    QString tip;
    if (file.shown) {
        tip = file.codeSetChosen ? QStringLiteral("指定した文字コードで読み込んでいます。")
                                 : QStringLiteral("判定した文字コードで読み込んでいます。");
        if (file.lossy)
            tip += QStringLiteral(
                "\n文字に変換できないバイト列があるため保存できません。"
                "\n右クリックの「文字コードを指定して開き直す」で別の文字コードを選べます。");
    }
    field->setToolTip(tip);
}

void EncodingStatus::setEdited(bool isEdited)
{
    edited = isEdited;
    render();
}

void EncodingStatus::clear()
{
    facts.clear();
    edited = false;
    field->clear();
    field->setToolTip(QString());
}

void EncodingStatus::render()
{
    field->setText(facts.isEmpty() || !edited ? facts : facts + QStringLiteral(" · 編集中"));
}
