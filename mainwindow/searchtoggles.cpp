#include "searchtoggles.h"

#include <QCoreApplication>
#include <QIcon>
#include <QKeySequence>
#include <QPushButton>

#include "engine/migemoquery.h"
#include "engine/searchtypes.h"
#include "settings/configstore.h"

SearchToggles::SearchToggles(QPushButton *caseButton, QPushButton *wordButton, QPushButton *regexpButton)
    : caseButton(caseButton)
    , wordButton(wordButton)
    , regexpButton(regexpButton)
{
    caseButton->setIconSize(QSize(24, 16));
    wordButton->setIconSize(QSize(32, 16));
    regexpButton->setIconSize(QSize(30, 16));
    caseButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    wordButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+W")));
    regexpButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    refreshIcons();
}

void SearchToggles::flipCase()
{
    ConfigStore &store = ConfigStore::instance();
    store.caseinsensitive = !store.caseinsensitive;
    refreshIcons();
}

void SearchToggles::flipWord()
{
    ConfigStore &store = ConfigStore::instance();
    store.wordFlag = !store.wordFlag;
    refreshIcons();
}

void SearchToggles::flipRegexp()
{
    ConfigStore &store = ConfigStore::instance();
    store.regexp = !store.regexp;
    refreshIcons();
}

void SearchToggles::addFoldButtons(QPushButton *kana, QPushButton *width, QPushButton *romaji)
{
    kanaButton = kana;
    widthButton = width;
    romajiButton = romaji;
    romaji->setIconSize(QSize(40, 16));
    romaji->setCheckable(true);
    romaji->setEnabled(MigemoQuery::available());
    QObject::connect(romaji, &QPushButton::clicked, romaji, [this] {
        ConfigStore::instance().romaji = !ConfigStore::instance().romaji;
        refreshIcons();
    });
    kana->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+J")));
    width->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+H")));
    for (QPushButton *button : {kana, width}) {
        button->setIconSize(QSize(30, 16));
        button->setCheckable(true);
    }
    QObject::connect(kana, &QPushButton::clicked, kana, [this] {
        ConfigStore::instance().foldkana = !ConfigStore::instance().foldkana;
        refreshIcons();
    });
    QObject::connect(width, &QPushButton::clicked, width, [this] {
        ConfigStore::instance().foldwidth = !ConfigStore::instance().foldwidth;
        refreshIcons();
    });
    refreshIcons();
}

int SearchToggles::flags() const
{
    const ConfigStore &store = ConfigStore::instance();
    int flags = SearchFlag::None;
    if (store.caseinsensitive)
        flags |= SearchFlag::IgnoreCase;
    if (store.wordFlag)
        flags |= SearchFlag::WholeWord;
    if (store.regexp)
        flags |= SearchFlag::Regexp;
    if (store.foldkana)
        flags |= SearchFlag::FoldKana;
    if (store.foldwidth)
        flags |= SearchFlag::FoldWidth;
    if (store.romaji && MigemoQuery::available())
        flags |= SearchFlag::Romaji;
    return flags;
}

void SearchToggles::setFlags(int flags)
{
    ConfigStore &store = ConfigStore::instance();
    store.caseinsensitive = flags & SearchFlag::IgnoreCase;
    store.wordFlag = flags & SearchFlag::WholeWord;
    store.regexp = flags & SearchFlag::Regexp;
    store.foldkana = flags & SearchFlag::FoldKana;
    store.foldwidth = flags & SearchFlag::FoldWidth;
    store.romaji = flags & SearchFlag::Romaji;
    refreshIcons();
}

namespace {

// "大文字小文字を区別しない: オン (Ctrl+Shift+O)".
void describe(QPushButton *button, const QString &what, bool on)
{
    button->setToolTip(QCoreApplication::translate("SearchToggles", "%1: %2 (%3)")
                           .arg(what,
                                on ? QCoreApplication::translate("SearchToggles", "オン")
                                   : QCoreApplication::translate("SearchToggles", "オフ"),
                                button->shortcut().toString(QKeySequence::NativeText)));
}

} // namespace

void SearchToggles::refreshIcons()
{
    const ConfigStore &store = ConfigStore::instance();
    caseButton->setIcon(QIcon(store.caseinsensitive ? ":/icon/AaOn.png" : ":/icon/AaOff.png"));
    wordButton->setIcon(QIcon(store.wordFlag ? ":/icon/WordOn.png" : ":/icon/WordOff.png"));
    regexpButton->setIcon(QIcon(store.regexp ? ":/icon/[A-Z]On.png" : ":/icon/[A-Z]Off.png"));
    describe(caseButton, QCoreApplication::translate("SearchToggles", "大文字小文字を区別しない"),
             store.caseinsensitive);
    describe(wordButton, QCoreApplication::translate("SearchToggles", "単語単位で検索する"), store.wordFlag);
    describe(regexpButton, QCoreApplication::translate("SearchToggles", "正規表現で検索する"), store.regexp);
    if (!kanaButton)
        return;
    kanaButton->setIcon(QIcon(store.foldkana ? ":/icon/KanaOn.png" : ":/icon/KanaOff.png"));
    widthButton->setIcon(QIcon(store.foldwidth ? ":/icon/WidthOn.png" : ":/icon/WidthOff.png"));
    kanaButton->setChecked(store.foldkana);
    widthButton->setChecked(store.foldwidth);
    describe(
        kanaButton,
        QCoreApplication::translate("SearchToggles", "ひらがなとカタカナを区別しない（がいど = ガイド）"),
        store.foldkana);
    describe(widthButton,
             QCoreApplication::translate("SearchToggles",
                                         "全角と半角を区別しない（ＡＢＣ = ABC、ｶﾞｲﾄﾞ = ガイド）"),
             store.foldwidth);
    romajiButton->setIcon(QIcon(store.romaji ? ":/icon/RomajiOn.png" : ":/icon/RomajiOff.png"));
    romajiButton->setChecked(store.romaji);
    if (romajiButton->isEnabled())
        romajiButton->setToolTip(
            QCoreApplication::translate("SearchToggles",
                                        "ローマ字で検索する（nihon = 日本、にほん、ニホン）: %1")
                .arg(store.romaji ? QCoreApplication::translate("SearchToggles", "オン")
                                  : QCoreApplication::translate("SearchToggles", "オフ")));
    else
        romajiButton->setToolTip(MigemoQuery::unavailableReason());
}
