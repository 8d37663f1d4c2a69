#ifndef INPUTHISTORIES_H
#define INPUTHISTORIES_H

#include <QCompleter>
#include <QPointer>
#include <QString>

class QComboBox;
class QObject;

// The drop-down lists and completers of keyword 1 (the shared keyword
// history with its toggle states), keyword 2 and the mask (the store's
// history2 and maskhistory), kept newest first. Main thread only.
class InputHistories
{
public:
    // owner: the parent of the completers (the window).
    InputHistories(QComboBox *keyword1, QComboBox *keyword2, QComboBox *mask, QObject *owner);

    // The lists as the window is built: keyword 1 with its completer,
    // keyword 2 with its completer (built once), the mask list with the
    // start mask at its head. Both keyword fields end up empty.
    void fillAtStart(const QString &startMask);

    // Keyword 1 (when not empty) with the toggle flags and keyword 2 (when
    // not empty) move to the front of their lists.
    void recordSearchStart(const QString &keyword1, int flags, const QString &keyword2);
    // The mask of a finished search moves to the front of its list.
    void recordSearchEnd(const QString &mask);
    // Reads the keyword history file again (another tool of the family
    // changed it) and refills keyword 1, keeping the text being typed.
    void reloadKeywordHistory();

    // Gives combo a new completer over the keyword history. The replaced
    // one is freed once control is back in the event loop: it may be the
    // very completer whose Return key started the search that lands here.
    void setCompleter(QComboBox *combo, QCompleter *replaced);

    QCompleter *keyword2Completer() const { return keyword2Completion.data(); }

    // The list operation of both store lists: item at the front, later
    // duplicates dropped, at most 50 entries.
    static void pushFront(QStringList &list, const QString &item);

private:
    void fillKeyword1();
    void fillKeyword2();
    void fillMask();

    QComboBox *keyword1;
    QComboBox *keyword2;
    QComboBox *mask;
    QObject *owner;
    QPointer<QCompleter> keyword1Completion;
    QPointer<QCompleter> keyword2Completion;
};

#endif
