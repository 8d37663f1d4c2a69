// The replaced text of a search's hit lines.
#include "replaceplan.h"

#include "engine/linematcher.h"
#include "engine/searchplan.h"
#include "engine/searchtypes.h"
#include "engine/textfold.h"
#include "platform/wholeword.h"
#include "platform/wordbreak.h"

int ReplaceFile::checkedCount() const
{
    int n = 0;
    for (const ReplaceLine &line : lines)
        n += line.checked ? 1 : 0;
    return n;
}

ReplacePlan::ReplacePlan(const SearchRequest &search, const QString &replacement)
    : replacement(replacement)
    , expands(search.flags & SearchFlag::Regexp)
    , words(new WordBreak)
{
    // The keyword exactly as the search's matchers get it.
    const SearchPlan plan(QStringList(), search.mask, search.keyword1, search.keyword2, search.keyword3,
                          search.window, search.flags, false, false, false, search.settings);
    const LineMatcher::Config config = plan.matcherConfig();
    keyword1 = config.keyword1;
    useRegexp = config.useRegexp;
    wholeWord = config.wholeWord;
    folds = config.folds;
    cs = config.cs;
    wrapped = wholeWord && useRegexp && !WholeWord::unwrap(keyword1).isNull();
    plainSplits = !useRegexp && wholeWord && LineMatcher::splitsAtWordEdge(keyword1);
    if (useRegexp)
        rx = LineMatcher::compile(wrapped ? WholeWord::candidatesOfWrapped(keyword1) : keyword1, cs);
}

ReplacePlan::~ReplacePlan() = default;

QString ReplacePlan::expand(const QString &replacement, const QString &whole, const QStringList &groups)
{
    QString out;
    out.reserve(replacement.size());
    for (int i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        if (c != QLatin1Char('\\') || i + 1 == replacement.size()) {
            out += c;
            continue;
        }
        const QChar next = replacement.at(++i);
        if (next == QLatin1Char('0'))
            out += whole;
        else if (next >= QLatin1Char('1') && next <= QLatin1Char('9'))
            out += groups.value(next.unicode() - '1');
        else if (next == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            out += QString(c) + next; // not an escape: kept as typed
    }
    return out;
}

// A plain keyword's next occurrence; with Word on, the next whose two ends
// are word ends by the search's rule (every occurrence is checked, not only
// the first the result line shows).
bool ReplacePlan::nextPlain(const QString &folded, int from, int *start) const
{
    if (keyword1.isEmpty() || plainSplits)
        return false;
    for (int at = folded.indexOf(keyword1, from, cs); at >= 0; at = folded.indexOf(keyword1, at + 1, cs)) {
        if (!wholeWord
            || (words->edgeHolds(folded, at, true) && words->edgeHolds(folded, at + keyword1.size(), true))) {
            *start = at;
            return true;
        }
    }
    return false;
}

bool ReplacePlan::nextMatch(const QString &folded, int from, int *start, int *end, QVector<int> *groups) const
{
    groups->clear();
    if (!useRegexp) {
        if (!nextPlain(folded, from, start))
            return false;
        *end = *start + keyword1.size();
        return true;
    }
    const QRegularExpressionMatch m
        = wrapped ? words->firstWholeWord(rx, folded, from, LineMatcher::checked)
                  : rx.match(folded, from, QRegularExpression::NormalMatch, LineMatcher::checked);
    if (!m.hasMatch())
        return false;
    *start = m.capturedStart();
    *end = m.capturedEnd();
    // A whole word's candidate form holds no groups of its own before the
    // pattern's (its end is a look-ahead), so the numbers stay the user's.
    for (int g = 1; g <= rx.captureCount(); ++g)
        *groups << m.capturedStart(g) << m.capturedEnd(g);
    return true;
}

QString ReplacePlan::replaceIn(const QString &line, QVector<QPair<int, int>> *marks) const
{
    // Matched in the folded line, replaced in the original: map gives each
    // folded place's original one (empty when the fold keeps every place).
    QVector<int> map;
    const QString folded = folds ? TextFold::fold(line, folds, &map) : line;
    QString scratch;
    const QString &subject = LineMatcher::matchable(folded, scratch);
    const auto original = [&map](int pos) { return map.isEmpty() ? pos : map.at(pos); };
    QString out;
    int copied = 0; // in line: the characters before it are in out
    int from = 0;   // in folded
    int start = 0;
    int end = 0;
    QVector<int> groups;
    while (from <= subject.size() && nextMatch(subject, from, &start, &end, &groups)) {
        const int at = original(start);
        const int length = original(end) - at;
        QString with = replacement;
        if (expands) {
            QStringList texts;
            for (int g = 0; g + 1 < groups.size(); g += 2) {
                const int s = groups.at(g) < 0 ? 0 : original(groups.at(g));
                texts << (groups.at(g) < 0 ? QString() : line.mid(s, original(groups.at(g + 1)) - s));
            }
            with = expand(replacement, line.mid(at, length), texts);
        }
        out += line.midRef(copied, at - copied);
        marks->append({out.size(), with.size()});
        out += with;
        copied = at + length;
        from = end;
        if (end == start) {
            // An empty match replaces nothing at its place and moves on,
            // over a whole surrogate pair.
            from += (end + 1 < subject.size() && subject.at(end).isHighSurrogate()) ? 2 : 1;
        }
    }
    out += line.midRef(copied);
    return out;
}

ReplaceFile ReplacePlan::forFile(const FileMatches &found) const
{
    ReplaceFile file;
    file.path = found.matches.isEmpty() ? QString() : found.matches.first().file();
    file.record = found.record;
    for (const LineMatch &match : found.matches) {
        ReplaceLine line;
        line.line = match.line();
        line.before = match.text();
        line.after = replaceIn(line.before, &line.marks);
        file.lines.append(line);
    }
    return file;
}
