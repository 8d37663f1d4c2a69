#ifndef SEARCHTOGGLES_H
#define SEARCHTOGGLES_H

class QPushButton;

// The toggles of keyword 1 (ignore case, whole word, regular expression)
// and the folds of every keyword (kana, width). Their state lives only in the settings store; the buttons
// show it with their icons and say it in their tooltips (what the toggle
// does, whether it is on, its shortcut). Main thread only.
class SearchToggles
{
public:
    // Sets the buttons' icon sizes, icons and shortcuts; the window connects
    // their clicks.
    SearchToggles(QPushButton *caseButton, QPushButton *wordButton, QPushButton *regexpButton);

    void flipCase();
    void flipWord();
    void flipRegexp();
    // The fold toggles beside the three: each flips its fold when clicked.
    // The romaji toggle is disabled, its tooltip saying why, when romaji
    // cannot be searched.
    void addFoldButtons(QPushButton *kanaButton, QPushButton *widthButton, QPushButton *romajiButton);

    // The store's toggles as SearchFlag values.
    int flags() const;
    // Sets the store's toggles from SearchFlag values (a loaded log, the
    // state at start) and shows them.
    void setFlags(int flags);

private:
    // Icons and tooltips from the store's state.
    void refreshIcons();

    QPushButton *caseButton;
    QPushButton *wordButton;
    QPushButton *regexpButton;
    QPushButton *kanaButton = nullptr;
    QPushButton *widthButton = nullptr;
    QPushButton *romajiButton = nullptr;
};

#endif
