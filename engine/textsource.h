#ifndef TEXTSOURCE_H
#define TEXTSOURCE_H

#include <QRegularExpression>
#include <QString>
#include <QVector>

#include <algorithm>

#include "engine/blockregexp.h"
#include "engine/linematcher.h"
#include "engine/rawlines.h"

// How candidate lines are found in a decoded text: a text every match
// holds, keyword 1's own expression (one that matches inside a line), the
// expression over the block (BlockRegexp), or none.
enum class Find { Plain, Regexp, Block, EveryLine };

// Lines of a decoded text.
struct TextSource
{
    const QString &text;
    Find find;
    const QString &keyword1;
    Qt::CaseSensitivity cs;
    const QRegularExpression &rx1;
    const BlockRegexp *block;
    const QString &subject;  // text as rx1 reads it (see LineMatcher::matchable)
    const QString &shown;    // the text its lines are taken from: text before folding
    const QVector<int> &map; // each position of text in shown, when they differ
    RawLines raw;            // the bytes text was decoded from
    int firstLine;           // the number of text's first line

    qsizetype size() const { return text.size(); }
    // A position at or after from where keyword 1 may begin, or -1; *reach:
    // the lines up to the one holding it are judged one by one. A plain
    // word and a regular expression without operators match inside one
    // line, so their first match from a line's start is that line's first.
    // A block match may run on over breaks: the lines it spans are judged
    // before the block is searched again, so that a match reaching far
    // ahead is not found again from every line it covers.
    qsizetype findCandidate(qsizetype from, qsizetype *reach)
    {
        qsizetype at = from;
        *reach = text.size();
        switch (find) {
        case Find::Plain:
            at = text.indexOf(keyword1, int(from), cs);
            *reach = at;
            break;
        case Find::Regexp:
            at = rx1.match(subject, int(from), QRegularExpression::NormalMatch, LineMatcher::checked)
                     .capturedStart();
            *reach = at;
            break;
        case Find::Block: {
            qsizetype end = 0;
            switch (block->find(subject, from, &at, &end)) {
            case BlockRegexp::Found:
                *reach = std::max(at, end - 1);
                break;
            case BlockRegexp::None:
                at = -1;
                break;
            case BlockRegexp::Failed:
                at = from;
                break;
            }
            break;
        }
        case Find::EveryLine:
            break;
        }
        return at;
    }
    // The byte offset in the file of line number lineNo, beginning at start.
    qint64 offsetOf(qsizetype, int lineNo) { return raw.offsetOf(lineNo - firstLine); }
    qsizetype lineStart(qsizetype pos, qsizetype floor) const
    {
        const ushort *d = text.utf16();
        for (qsizetype k = pos; k > floor; --k)
            if (d[k - 1] == '\n')
                return k;
        return floor;
    }
    int countBreaks(qsizetype from, qsizetype to) const
    {
        const ushort *d = text.utf16();
        return int(std::count(d + from, d + to, ushort('\n')));
    }
    qsizetype lineEnd(qsizetype from) const
    {
        const int e = text.indexOf(QLatin1Char('\n'), int(from));
        return e < 0 ? text.size() : e;
    }
    qsizetype nextLine(qsizetype end) const { return end + 1; }
    QString line(qsizetype from, qsizetype end) const
    {
        if (map.isEmpty())
            return shown.mid(int(from), int(end - from));
        return shown.mid(map.at(int(from)), map.at(int(end)) - map.at(int(from)));
    }
};

#endif
