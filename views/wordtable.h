#ifndef WORDTABLE_H
#define WORDTABLE_H

#include <QHash>
#include <QMap>
#include <QString>
#include <QVector>

struct HighlightRule;

// The plain words of the whole-word rules, found in one pass over each line
// instead of one regular-expression scan per rule. Main thread only, like
// the highlighter that owns it.
class WordTable
{
public:
    // Gives each rule whose pattern is one plain whole word (and is no
    // search word) its word's index and length; the other rules get -1.
    // Rules with the same word share its index.
    void build(QMap<QString, HighlightRule> &rules);
    // Where each word of the table stands in text, as whole runs of word
    // characters.
    void find(const QString &text);
    const QVector<int> &startsOf(int word) const { return starts.at(word); }

private:
    QHash<QString, int> ids;
    // Per word, its starts in the text last given to find().
    QVector<QVector<int>> starts;
};

#endif
