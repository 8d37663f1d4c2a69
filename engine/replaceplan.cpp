// The replaced text of a search's hit lines.
#include "replaceplan.h"

#include "engine/searchtypes.h"

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

} // namespace

int ReplaceFile::checkedCount() const
{
    int n = 0;
    for (const ReplaceLine &line : lines)
        n += line.checked ? 1 : 0;
    return n;
}

ReplacePlan::ReplacePlan(const SearchRequest &search, const QString &replacement)
    : keyword1(search.keyword1)
    , replacement(replacement)
    , regexp(search.flags & SearchFlag::Regexp)
    , wholeWord(search.flags & SearchFlag::WholeWord)
    , cs((search.flags & SearchFlag::IgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive)
{
    // The pattern the engine matches with (SearchPlan): a whole-word
    // expression is wrapped in word edges.
    if (regexp)
        rx = QRegExp(wholeWord ? QStringLiteral("\\b") + keyword1 + QStringLiteral("\\b") : keyword1, cs,
                     QRegExp::RegExp);
}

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

// A plain whole-word match: the engine's rule, the keyword is one of the
// parts between word edges.
bool ReplacePlan::wholeWordAt(const QString &line, int at, int length) const
{
    const bool startsWord = at == 0 || !isWordChar(line.at(at - 1)) || !isWordChar(line.at(at));
    const int end = at + length;
    const bool endsWord = end == line.size() || !isWordChar(line.at(end)) || !isWordChar(line.at(end - 1));
    return startsWord && endsWord;
}

QString ReplacePlan::replaceIn(const QString &line, QVector<QPair<int, int>> *marks) const
{
    QString out;
    int from = 0;
    while (from <= line.size()) {
        int at = -1;
        int length = 0;
        QString with = replacement;
        if (regexp) {
            at = rx.indexIn(line, from);
            length = rx.matchedLength();
            if (at >= 0)
                with = expand(replacement, rx.cap(0), rx.capturedTexts().mid(1));
        } else {
            length = keyword1.size();
            at = line.indexOf(keyword1, from, cs);
            while (at >= 0 && wholeWord && !wholeWordAt(line, at, length))
                at = line.indexOf(keyword1, at + 1, cs);
        }
        if (at < 0)
            break;
        out += line.midRef(from, at - from);
        marks->append({out.size(), with.size()});
        out += with;
        from = at + length;
        if (length == 0) {
            // An empty match replaces nothing at its place and moves on.
            if (at < line.size())
                out += line.at(at);
            ++from;
        }
    }
    if (from < line.size())
        out += line.midRef(from);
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
