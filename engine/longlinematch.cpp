#include "longlinematch.h"

#include <QStringList>

#include "engine/keywordprefilter.h"
#include "platform/wholeword.h"

namespace {

// Never matches: a character that is neither space nor not space.
const QLatin1String kNever("(?=[^\\s\\S])");
// Holds only where a character follows.
const QLatin1String kBeforeChar("(?=[\\s\\S])");

} // namespace

LongLineMatch::LongLineMatch(const LineMatcher::Config &config)
    : cfg(config)
    , k1(keyword(config.keyword1, config.wholeWord && config.useRegexp
                                      ? WholeWord::candidatesOfWrapped(config.keyword1)
                                      : config.keyword1))
    , k2(keyword(config.keyword2, config.keyword2))
    , k3(keyword(config.keyword3, config.keyword3))
    , japaneseWord(config.wholeWord && config.useRegexp && !WholeWord::unwrap(config.keyword1).isNull())
    , plainSplits(!config.useRegexp && config.wholeWord && LineMatcher::splitsAtWordEdge(config.keyword1))
{
}

LongLineMatch::Keyword LongLineMatch::keyword(const QString &text, const QString &pattern) const
{
    if (!cfg.useRegexp)
        return Keyword{text, QRegularExpression(), QRegularExpression()};
    return Keyword{text, LineMatcher::compile(pattern, cfg.cs),
                   LineMatcher::compile(midPattern(pattern), cfg.cs)};
}

QString LongLineMatch::midPattern(const QString &pattern)
{
    QString out;
    out.reserve(pattern.size() + 16);
    const int n = pattern.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\') && i + 1 < n) {
            const QChar e = pattern.at(++i);
            if (e == QLatin1Char('Q')) {
                // Quoted text is copied as it stands, up to its "\E".
                const int q = pattern.indexOf(QLatin1String("\\E"), i + 1);
                const int stop = q < 0 ? n : q + 2;
                out += pattern.midRef(i - 1, stop - i + 1);
                i = stop - 1;
            } else if (e == QLatin1Char('z') || e == QLatin1Char('Z')) {
                out += kNever;
            } else {
                out += c;
                out += e;
                if (e == QLatin1Char('b') || e == QLatin1Char('B'))
                    out += kBeforeChar;
            }
        } else if (c == QLatin1Char('[')) {
            const int end = KeywordPrefilter::classEnd(pattern, i);
            const int j = end < 0 ? n - 1 : end;
            out += pattern.midRef(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('$')) {
            out += kNever;
        } else {
            out += c;
        }
    }
    return out;
}

void LongLineMatch::beginLine()
{
    seen2 = false;
    seen3 = false;
}

// text: the window, after the character before it unless it starts the line
// (matched from 1 then, where "^" never holds and look-behind sees it).
QRegularExpressionMatch LongLineMatch::find(const Keyword &k, const QString &text, bool starts, bool ends,
                                            bool wholeWord)
{
    const QRegularExpression &rx = ends ? k.whole : k.mid;
    const QString &subject = LineMatcher::matchable(text, scratch);
    const int from = starts ? 0 : 1;
    if (wholeWord)
        return words.firstWholeWord(rx, subject, from, LineMatcher::checked, ends ? -1 : subject.size());
    return rx.match(subject, from, QRegularExpression::NormalMatch, LineMatcher::checked);
}

// The first plain occurrence of keyword 1 in window when one occurrence has
// word ends at both sides, or -1. An occurrence cut by the window's end does
// not count: the window after holds it whole.
int LongLineMatch::plainWholeWord(const QString &text, bool starts, bool ends)
{
    if (plainSplits)
        return -1;
    const int n = k1.text.size();
    const int first = text.indexOf(k1.text, starts ? 0 : 1, cfg.cs);
    for (int pos = first; pos >= 0; pos = text.indexOf(k1.text, pos + 1, cfg.cs)) {
        if (pos + n == text.size() && !ends)
            break;
        if (words.edgeHolds(text, pos, true) && words.edgeHolds(text, pos + n, true))
            return starts ? first : first - 1;
    }
    return -1;
}

int LongLineMatch::feed(const QString &window, bool starts, QChar before, bool ends, bool wantHit)
{
    if (!wantHit && (!cfg.hasKeyword2 || seen2) && (!cfg.hasKeyword3 || seen3))
        return -1;
    const QString text = starts ? window : before + window;
    int pos = -1;
    if (wantHit) {
        groups1.clear();
        length1 = k1.text.size();
        if (cfg.useRegexp) {
            const QRegularExpressionMatch m = find(k1, text, starts, ends, japaneseWord);
            pos = m.hasMatch() ? m.capturedStart() - (starts ? 0 : 1) : -1;
            length1 = m.capturedLength();
            for (int g = 1; pos >= 0 && g <= k1.whole.captureCount(); ++g)
                groups1.append(m.captured(g));
        } else if (cfg.wholeWord) {
            pos = plainWholeWord(text, starts, ends);
        } else {
            pos = window.indexOf(k1.text, 0, cfg.cs);
        }
    }
    const auto holds = [&](const Keyword &k) {
        return cfg.useRegexp ? find(k, text, starts, ends).hasMatch()
                             : window.indexOf(k.text, 0, cfg.cs) >= 0;
    };
    if (cfg.hasKeyword2 && !seen2)
        seen2 = holds(k2);
    if (cfg.hasKeyword3 && !seen3)
        seen3 = holds(k3);
    return pos;
}
