#include "wordtable.h"

#include "highlightrule.h"
#include "platform/wholeword.h"

namespace {

// A word character as a regular expression's word boundary sees it.
bool isWordCharacter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    return c.isLetterOrNumber() || c.isMark();
}

// The word of a case-sensitive pattern "\bword\b" whose word is made of
// word characters only: it matches exactly the runs of word characters that
// equal the word. Empty for every other pattern.
QString plainWholeWord(const QRegExp &rx)
{
    if (rx.patternSyntax() != QRegExp::RegExp || rx.caseSensitivity() != Qt::CaseSensitive)
        return QString();
    const QString p = rx.pattern();
    const QLatin1String edge("\\b");
    if (p.size() < 5 || !p.startsWith(edge) || !p.endsWith(edge))
        return QString();
    // A search's whole word is wrapped in a group, a reserved word is not.
    const QString grouped = WholeWord::unwrap(p);
    const QString word = grouped.isNull() ? p.mid(2, p.size() - 4) : grouped;
    for (const QChar c : word) {
        if (!isWordCharacter(c))
            return QString();
    }
    return word;
}

} // namespace

void WordTable::build(QMap<QString, HighlightRule> &rules)
{
    ids.clear();
    for (HighlightRule &rule : rules) {
        const QString word = rule.searchWord ? QString() : plainWholeWord(rule.pattern);
        rule.word = -1;
        if (word.isEmpty())
            continue;
        rule.wordLength = word.size();
        rule.word = ids.value(word, -1);
        if (rule.word < 0) {
            rule.word = ids.size();
            ids.insert(word, rule.word);
        }
    }
    starts.resize(ids.size());
}

void WordTable::find(const QString &text)
{
    for (QVector<int> &s : starts)
        s.clear();
    if (ids.isEmpty())
        return;
    const QChar *d = text.constData();
    const int n = text.size();
    int i = 0;
    while (i < n) {
        if (!isWordCharacter(d[i])) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < n && isWordCharacter(d[i]))
            ++i;
        const int id = ids.value(QString::fromRawData(d + start, i - start), -1);
        if (id >= 0)
            starts[id].append(start);
    }
}
