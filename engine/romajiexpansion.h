#ifndef ROMAJIEXPANSION_H
#define ROMAJIEXPANSION_H

#include <QString>

// What keyword 1 typed as romaji is searched as: the expression migemo
// makes of it (the one SearchPlan searches), so that the front ends can
// show it and refuse a search that would find nothing. Any thread; the
// first one loads the dictionary.
class RomajiExpansion
{
public:
    enum Outcome {
        Expanded, // an expression of the Japanese words it may be typed for
        AsTyped,  // the dictionary adds nothing: the text itself is searched
        Failed,   // migemo gave no expression (its dictionary does not load)
    };

    explicit RomajiExpansion(const QString &romaji);

    Outcome outcome() const { return result; }
    // Migemo's expression; null when Failed.
    const QString &expression() const { return rx; }
    // The expression cut to at most maxLength characters, the last of them
    // "…" when it was cut.
    QString shortened(int maxLength) const;

private:
    QString rx;
    Outcome result;
};

#endif
