// The records of the result as data: TSV rows and JSON Lines.
#include "matchexport.h"

#include "engine/encodingfacts.h"

namespace {

// The path of the file line, without the encoding that may follow a tab.
// The shown form escapes control characters, so the first tab ends it.
QString shownPath(const FileMatches &file)
{
    const int tab = file.fileLine.indexOf(QLatin1Char('\t'));
    return tab < 0 ? file.fileLine : file.fileLine.left(tab);
}

QString encodingOf(const FileMatches &file)
{
    return EncodingFacts::codeSetLabel(file.record.encoding.codeSet, file.record.encoding.bom);
}

QString lineBreakOf(const FileMatches &file)
{
    return EncodingFacts::lineBreakLabel(file.record.encoding.lineBreak);
}

// The match's start and length in code points of its line.
QPair<int, int> pointSpan(const LineMatch &match, const QString &text)
{
    const int start = MatchExport::codePoints(text, match.start());
    const int end = MatchExport::codePoints(text, match.start() + match.length());
    return {start, end - start};
}

QString tsvRow(const FileMatches &file, const LineMatch &match)
{
    const QString text = match.text();
    const QPair<int, int> span = pointSpan(match, text);
    // The shown path has no tab or line break and its backslashes are
    // escaped already: it goes in as the result text has it.
    const QStringList fields = {shownPath(file),
                                encodingOf(file),
                                lineBreakOf(file),
                                QString::number(match.line()),
                                match.offset() < 0 ? QString() : QString::number(match.offset()),
                                QString::number(match.column()),
                                QString::number(span.first),
                                QString::number(span.second),
                                MatchExport::tsvField(text)};
    return fields.join(QLatin1Char('\t'));
}

// {"type":<type>,"path":<path>,"encoding":..,"linebreak":..: the opening
// every file and match record shares.
QString jsonOpening(const char *type, const FileMatches &file)
{
    return QStringLiteral("{\"type\":\"%1\",\"path\":%2,\"encoding\":%3,\"linebreak\":%4")
        .arg(QLatin1String(type), MatchExport::jsonString(shownPath(file)),
             MatchExport::jsonString(encodingOf(file)), MatchExport::jsonString(lineBreakOf(file)));
}

QString jsonMatch(const FileMatches &file, const LineMatch &match)
{
    const QString text = match.text();
    const QPair<int, int> span = pointSpan(match, text);
    return jsonOpening("match", file)
           + QStringLiteral(
                 ",\"line\":%1,\"offset\":%2,\"column\":%3,\"start\":%4,\"length\":%5,\"text\":%6}")
                 .arg(match.line())
                 .arg(match.offset() < 0 ? QStringLiteral("null") : QString::number(match.offset()))
                 .arg(match.column())
                 .arg(span.first)
                 .arg(span.second)
                 .arg(MatchExport::jsonString(text));
}

} // namespace

QStringList MatchExport::head(Format format)
{
    if (format == JsonLines)
        return {};
    return {QStringLiteral("path\tencoding\tlinebreak\tline\toffset\tcolumn\tstart\tlength\ttext")};
}

QStringList MatchExport::fileRecords(Format format, const FileMatches &file)
{
    QStringList records;
    records.reserve(file.matches.size() + 2);
    if (format == Tsv) {
        for (const LineMatch &match : file.matches)
            records.append(tsvRow(file, match));
        return records;
    }
    records.append(jsonOpening("begin", file) + QLatin1Char('}'));
    for (const LineMatch &match : file.matches)
        records.append(jsonMatch(file, match));
    records.append(QStringLiteral("{\"type\":\"end\",\"path\":%1,\"matches\":%2}")
                       .arg(jsonString(shownPath(file)))
                       .arg(file.matches.size()));
    return records;
}

QStringList MatchExport::tail(Format format, const Totals &totals)
{
    if (format == Tsv)
        return {};
    return {QStringLiteral("{\"type\":\"summary\",\"files\":%1,\"scanned\":%2,\"matches\":%3,"
                           "\"binary\":%4,\"errors\":%5,\"aborted\":%6}")
                .arg(totals.hitFiles)
                .arg(totals.filesScanned)
                .arg(totals.hitLines)
                .arg(totals.binaryFiles)
                .arg(totals.readErrors)
                .arg(totals.aborted ? QStringLiteral("true") : QStringLiteral("false"))};
}

QString MatchExport::jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString MatchExport::tsvField(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        default:
            out += c;
        }
    }
    return out;
}

int MatchExport::codePoints(const QString &text, int units)
{
    units = qBound(0, units, text.size());
    int points = 0;
    for (int i = 0; i < units; ++i, ++points) {
        if (text.at(i).isHighSurrogate() && i + 1 < units && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return points;
}
