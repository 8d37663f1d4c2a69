#include "keywordhistory.h"

#include <QSettings>

#include <algorithm>

#include "platform/inicopy.h"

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
    : capacity(capacity)
    , folder(folder)
{
}

QString KeywordHistory::filePath() const
{
    return folder + QStringLiteral("keywordhistory.ini");
}

// The sibling tools write the file without an ini codec, so none is set here
// either: both sides must read each other's escapes.
//
// QSettings reads a copy (OwnFileRead): a fifo or device in the file's place
// gives an empty history and a message instead of a window that waits.
void KeywordHistory::load()
{
    const IniCopy copy(filePath());
    QSettings settings(copy.path(), QSettings::IniFormat);
    entries.clear();
    keysRead = 0;
    for (int i = 1; i <= capacity; ++i) {
        const QString value = settings.value(entryKey(i)).toString();
        if (value.isEmpty())
            break;
        keysRead = i;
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

// The entries take keys 1 to n. The keys load() read stand for these
// entries; where values without text made the list shorter than those keys,
// the keys past the entries would show entries a second time, so they go.
// Keys past the ones read (a sibling tool keeps a longer list) move up to
// follow the entries, as they are, without a gap the next load would stop
// at; those without text or with a text the entries hold are dropped.
//
// QSettings works on a copy, which then replaces the file; a file that was
// refused (a fifo, a device, too large) is left as it is.
void KeywordHistory::save()
{
    IniCopy copy(filePath());
    {
        QSettings settings(copy.path(), QSettings::IniFormat);
        write(settings);
    }
    copy.commit();
}

void KeywordHistory::write(QSettings &settings)
{
    QStringList kept;
    int lastKey = keysRead;
    for (int i = keysRead + 1;; ++i) {
        const QString value = settings.value(entryKey(i)).toString();
        if (value.isEmpty())
            break;
        lastKey = i;
        const QString text = value.mid(3);
        const bool listed = std::any_of(entries.cbegin(), entries.cend(),
                                        [&text](const Entry &entry) { return entry.text == text; });
        if (!text.isEmpty() && !listed)
            kept.append(value);
    }

    int position = 0;
    for (const Entry &entry : qAsConst(entries)) {
        QString value;
        value += flagChar(entry.ignoreCase);
        value += flagChar(entry.wholeWord);
        value += flagChar(entry.regexp);
        value += entry.text;
        settings.setValue(entryKey(++position), value);
    }
    keysRead = position;
    for (const QString &value : qAsConst(kept))
        settings.setValue(entryKey(++position), value);
    while (position < lastKey)
        settings.remove(entryKey(++position));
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
