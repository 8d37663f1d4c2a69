#include "keywordhistory.h"

#include <QComboBox>
#include <QSettings>

namespace {

// Whatever the capacity read from the settings, add() keeps no more than
// this many entries.
const int maxEntries = 100;

QString entryKey(int position)
{
    return QStringLiteral("keyword/%1").arg(position, 3, 10, QLatin1Char('0'));
}

QChar flagChar(bool on)
{
    return on ? QLatin1Char('1') : QLatin1Char('0');
}

} // namespace

KeywordHistory::KeywordHistory(int capacity, const QString &folder)
    : capacity(capacity), folder(folder)
{
}

QString KeywordHistory::filePath() const
{
    return folder + QStringLiteral("keywordhistory.ini");
}

// The sibling tools write the file without an ini codec, so none is set here
// either: both sides must read each other's escapes.
void KeywordHistory::load()
{
    QSettings settings(filePath(), QSettings::IniFormat);
    entries.clear();
    for (int i = 1; i <= capacity; ++i) {
        const QString value = settings.value(entryKey(i)).toString();
        if (value.isEmpty())
            break;
        Entry entry;
        entry.ignoreCase = value.mid(0, 1) == QLatin1String("1");
        entry.wholeWord = value.mid(1, 1) == QLatin1String("1");
        entry.regexp = value.mid(2, 1) == QLatin1String("1");
        entry.text = value.mid(3);
        if (entry.text.isEmpty())
            continue;
        entries.append(entry);
    }
}

// Keys beyond the current number of entries are left in the file as they are.
void KeywordHistory::save() const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries.at(i);
        QString value;
        value += flagChar(entry.ignoreCase);
        value += flagChar(entry.wholeWord);
        value += flagChar(entry.regexp);
        value += entry.text;
        settings.setValue(entryKey(i + 1), value);
    }
}

void KeywordHistory::add(const QString &text, bool ignoreCase, bool wholeWord, bool regexp, int position)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).text == text) {
            entries.removeAt(i);
            break;
        }
    }
    Entry entry;
    entry.ignoreCase = ignoreCase;
    entry.wholeWord = wholeWord;
    entry.regexp = regexp;
    entry.text = text;
    entries.insert(qBound(0, position, entries.size()), entry);
    if (entries.size() > maxEntries)
        entries.removeLast();
}

QStringList KeywordHistory::texts() const
{
    QStringList list;
    for (const Entry &entry : entries) {
        const QString text = entry.text.trimmed();
        if (!text.isEmpty())
            list.append(text);
    }
    return list;
}

void KeywordHistory::fillCombo(QComboBox *combo) const
{
    combo->clear();
    for (const Entry &entry : entries)
        combo->addItem(entry.text);
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}
