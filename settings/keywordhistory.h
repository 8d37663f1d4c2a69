#ifndef KEYWORDHISTORY_H
#define KEYWORDHISTORY_H

#include <QList>
#include <QString>
#include <QStringList>

class QSettings;

// The history of keyword 1, newest first, each keyword with the states of
// the three toggles it was searched with. It lives in "keywordhistory.ini",
// a file the sibling tools of the family read and rewrite too, so the format
// (keys "keyword/001"..., three flag characters then the text, Qt's default
// ini codec) must stay as it is. Owned by the settings store; main thread only.
class KeywordHistory
{
public:
    struct Entry
    {
        bool ignoreCase = false;
        bool wholeWord = false;
        bool regexp = false;
        QString text;
    };

    // `folder` is the application folder with a trailing "/".
    KeywordHistory(int capacity, const QString &folder);

    void load();
    void save();
    void add(const QString &text, bool ignoreCase, bool wholeWord, bool regexp, int position = 0);
    QStringList texts() const;

    QString filePath() const;

    int capacity;         // how many keys load() reads at most
    QList<Entry> entries; // newest first

private:
    // The entries into the history file's settings (see save()).
    void write(QSettings &settings);

    QString folder;
    // How many keys of the file the entries stand for: load() read keys 1 to
    // keysRead (values without text among them), save() wrote 1 to this.
    int keysRead = 0;
};

#endif
