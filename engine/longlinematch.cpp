#include "longlinematch.h"

#include <QStringList>

namespace {

// Never matches: a character that is neither space nor not space.
const QLatin1String kNever("(?=[^\\s\\S])");
// Holds only where a character follows.
const QLatin1String kBeforeChar("(?=[\\s\\S])");

} // namespace

LongLineMatch::LongLineMatch(const LineMatcher::Config &config)
    : cfg(config)
    , k1(keyword(config.keyword1))
    , k2(keyword(config.keyword2))
    , k3(keyword(config.keyword3))
    , wordEdge(QStringLiteral("\\b"), Qt::CaseSensitive, QRegExp::RegExp)
{
}

LongLineMatch::Keyword LongLineMatch::keyword(const QString &text) const
{
    return Keyword{text, QRegExp(text, cfg.cs, QRegExp::RegExp),
                   QRegExp(midPattern(text), cfg.cs, QRegExp::RegExp)};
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
            out += c;
            out += e;
            if (e == QLatin1Char('b') || e == QLatin1Char('B'))
                out += kBeforeChar;
        } else if (c == QLatin1Char('[')) {
            // A class is copied up to its closing bracket, which may come
            // first (or after "^") as a member.
            int j = i + 1;
            if (j < n && pattern.at(j) == QLatin1Char('^'))
                ++j;
            if (j < n && pattern.at(j) == QLatin1Char(']'))
                ++j;
            while (j < n && pattern.at(j) != QLatin1Char(']'))
                j += pattern.at(j) == QLatin1Char('\\') ? 2 : 1;
            j = qMin(j, n - 1);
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

// text: the window, after the character before it unless it starts the line.
int LongLineMatch::find(Keyword &k, const QString &text, bool starts, bool ends)
{
    QRegExp &rx = ends ? k.whole : k.mid;
    if (starts)
        return rx.indexIn(text, 0, QRegExp::CaretAtZero);
    const int pos = rx.indexIn(text, 1, QRegExp::CaretWontMatch);
    return pos < 0 ? -1 : pos - 1;
}

// The first plain occurrence of keyword 1 in window when one of the parts
// between word boundaries is the keyword, or -1. A part cut by the window's
// edge does not count: the window before or after holds it whole.
int LongLineMatch::plainWholeWord(const QString &text, bool starts, bool ends)
{
    const int pos = text.indexOf(k1.text, starts ? 0 : 1, cfg.cs);
    if (pos < 0)
        return -1;
    const QStringList parts = text.split(wordEdge, Qt::KeepEmptyParts);
    int at = 0;
    for (const QString &part : parts) {
        const int from = at;
        at += part.size();
        if ((from == 0 && !starts) || (at == text.size() && !ends))
            continue;
        if (QString::compare(part, k1.text, cfg.cs) == 0)
            return starts ? pos : pos - 1;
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
        if (cfg.useRegexp)
            pos = find(k1, text, starts, ends);
        else if (cfg.wholeWord)
            pos = plainWholeWord(text, starts, ends);
        else
            pos = window.indexOf(k1.text, 0, cfg.cs);
        const QRegExp &rx = ends ? k1.whole : k1.mid;
        length1 = cfg.useRegexp ? rx.matchedLength() : k1.text.size();
        groups1
            = pos >= 0 && cfg.useRegexp && rx.captureCount() > 0 ? rx.capturedTexts().mid(1) : QStringList();
    }
    const auto holds = [&](Keyword &k) {
        return cfg.useRegexp ? find(k, text, starts, ends) >= 0 : window.indexOf(k.text, 0, cfg.cs) >= 0;
    };
    if (cfg.hasKeyword2 && !seen2)
        seen2 = holds(k2);
    if (cfg.hasKeyword3 && !seen3)
        seen3 = holds(k3);
    return pos;
}
