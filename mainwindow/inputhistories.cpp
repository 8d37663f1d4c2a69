#include "inputhistories.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>

#include "engine/searchtypes.h"
#include "settings/configstore.h"
#include "settings/keywordhistory.h"

namespace {
const int listLimit = 50;
}

InputHistories::InputHistories(QComboBox *keyword1, QComboBox *keyword2, QComboBox *mask, QObject *owner)
    : keyword1(keyword1)
    , keyword2(keyword2)
    , mask(mask)
    , owner(owner)
{
}

void InputHistories::pushFront(QStringList &list, const QString &item)
{
    list.prepend(item);
    list.removeDuplicates();
    if (list.size() > listLimit)
        list.removeLast();
}

void InputHistories::fillAtStart(const QString &startMask)
{
    ConfigStore &store = ConfigStore::instance();
    fillKeyword1();
    setCompleter(keyword1, keyword1Completion);

    fillKeyword2();
    if (!startMask.isEmpty())
        pushFront(store.maskhistory, startMask);
    fillMask();

    auto *completer = new QCompleter(QStringList(store.history2), owner);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    completer->popup()->setFont(store.inputFont);
    keyword2->setCompleter(completer);
    keyword2Completion = completer;

    keyword1->setEditText(QString());
    keyword2->setEditText(QString());
}

void InputHistories::recordSearchStart(const QString &keyword1Text, int flags, const QString &keyword2Text)
{
    ConfigStore &store = ConfigStore::instance();
    if (!keyword1Text.isEmpty() && store.keywordHistory) {
        store.keywordHistory->add(keyword1Text, flags & SearchFlag::IgnoreCase, flags & SearchFlag::WholeWord,
                                  flags & SearchFlag::Regexp, 0);
        fillKeyword1();
        setCompleter(keyword1, keyword1Completion);
    }
    if (!keyword2Text.isEmpty()) {
        pushFront(store.history2, keyword2Text);
        fillKeyword2();
    }
}

void InputHistories::recordSearchEnd(const QString &maskText)
{
    if (maskText.isEmpty())
        return;
    pushFront(ConfigStore::instance().maskhistory, maskText);
    fillMask();
}

void InputHistories::reloadKeywordHistory()
{
    const QString typed = keyword1->currentText();
    ConfigStore &store = ConfigStore::instance();
    if (store.keywordHistory)
        store.keywordHistory->load();
    {
        const QSignalBlocker blocker(owner);
        fillKeyword1();
        setCompleter(keyword1, keyword1Completion);
    }
    keyword1->setEditText(typed);
}

void InputHistories::setCompleter(QComboBox *combo, QCompleter *replaced)
{
    const ConfigStore &store = ConfigStore::instance();
    const QStringList texts = store.keywordHistory ? store.keywordHistory->texts() : QStringList();
    auto *fresh = new QCompleter(texts, owner);
    fresh->setCompletionMode(QCompleter::PopupCompletion);
    fresh->setCaseSensitivity(Qt::CaseInsensitive);
    fresh->popup()->setFont(store.inputFont);
    combo->setCompleter(fresh);
    if (replaced)
        replaced->deleteLater();
    if (combo == keyword1)
        keyword1Completion = fresh;
}

void InputHistories::fillKeyword1()
{
    ConfigStore &store = ConfigStore::instance();
    if (!store.keywordHistory)
        return;
    // Every entry as stored, blank ones too, the newest selected.
    keyword1->clear();
    for (const KeywordHistory::Entry &entry : qAsConst(store.keywordHistory->entries))
        keyword1->addItem(entry.text);
    if (keyword1->count() > 0)
        keyword1->setCurrentIndex(0);
}

void InputHistories::fillKeyword2()
{
    keyword2->clear();
    keyword2->addItems(ConfigStore::instance().history2);
}

void InputHistories::fillMask()
{
    mask->clear();
    mask->addItems(ConfigStore::instance().maskhistory);
}
