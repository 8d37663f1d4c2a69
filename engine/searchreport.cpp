#include "searchreport.h"

#include <QSet>

QStringList SearchReport::pathList(const QString &pathText)
{
    return pathList(pathText.split(QLatin1Char('\n')));
}

QStringList SearchReport::pathList(const QStringList &parts)
{
    QStringList list;
    QSet<QString> seen;
    for (const QString &part : parts) {
        if (part.isEmpty())
            continue;
        // The parts "/a", "@list", "/b" give "/a/" and "@list": the entry with "@" gets no slash,
        // and what follows it is ignored.
        const bool fileList = part.startsWith(QLatin1Char('@'));
        QString path = part;
        if (!fileList && !path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        // Compared after the slash is added, so "/a" and "/a/" count as the same path.
        if (!seen.contains(path)) {
            seen.insert(path);
            list << path;
        }
        if (fileList)
            break;
    }
    return list;
}

QString SearchReport::endBanner(bool aborted)
{
    return aborted ? QStringLiteral("/////////////////////// 中止しました ///////////////////////////")
                   : QStringLiteral("-------------------------------------------------");
}

QString SearchReport::keyword2Condition(const QString &keyword2, int plusline)
{
    // Both markers are filled in one pass, so a "%2" typed into the keyword
    // stays as typed.
    return QStringLiteral("追加条件：「%1」が %2 行以内にある場合").arg(keyword2, QString::number(plusline));
}

QString SearchReport::keyword3Condition(const QString &keyword3)
{
    return QStringLiteral("追加条件：「%1」を含まない行のみ").arg(keyword3);
}

QString SearchReport::fileSummary(int hitFiles, int filesScanned)
{
    // Chained arg() calls are fine here, since a formatted number cannot bring in a new marker.
    return QStringLiteral("該当ファイル数 %L1 / %L2").arg(hitFiles).arg(filesScanned);
}

QString SearchReport::lineSummary(int hitLines)
{
    return QStringLiteral("該当行数 %L1").arg(hitLines);
}

// What a stop left unshown is said next to the count, so that the summary
// never claims more lines than the view holds without saying why.
static QString cutShort(const QString &count, int found, int shown, const QString &unit)
{
    if (shown < 0 || shown >= found)
        return count;
    return count + QStringLiteral("（表示 %L1 %2: 中止のため残りは表示していません）").arg(shown).arg(unit);
}

QString SearchReport::fileSummary(int hitFiles, int filesScanned, int shownFiles)
{
    return cutShort(fileSummary(hitFiles, filesScanned), hitFiles, shownFiles, QStringLiteral("件"));
}

QString SearchReport::lineSummary(int hitLines, int shownLines)
{
    return cutShort(lineSummary(hitLines), hitLines, shownLines, QStringLiteral("行"));
}

QString SearchReport::binarySummary(int binaryFiles)
{
    return QStringLiteral("バイナリファイル %L1 件をスキップしました").arg(binaryFiles);
}

QString SearchReport::runTime(qint64 elapsedMs)
{
    const double t = elapsedMs / 1000.0;
    // Exactly 60000 ms still reads as 60.00 seconds; 125900 ms gives 2 minutes 5 seconds, the
    // fraction being cut off, not rounded.
    if (t > 60.0) {
        const qint64 whole = static_cast<qint64>(t);
        return QStringLiteral("処理時間: %1 分 %2 秒").arg(whole / 60).arg(whole % 60);
    }
    return QStringLiteral("処理時間: %1 秒").arg(t, 0, 'f', 2);
}

QStringList SearchReport::summaryLines(const SearchSummary &s)
{
    QStringList lines;
    lines << endBanner(s.aborted);
    if (s.showKeyword2)
        lines << keyword2Condition(s.keyword2, s.plusline);
    if (s.showKeyword3)
        lines << keyword3Condition(s.keyword3);
    // Without hit lines (file names only) the files are what was cut short.
    lines << fileSummary(s.hitFiles, s.filesScanned, s.hitLines > 0 ? -1 : s.shownHitFiles)
          << lineSummary(s.hitLines, s.shownHitLines);
    if (s.binaryFiles > 0)
        lines << binarySummary(s.binaryFiles);
    lines << runTime(s.elapsedMs) << QString();
    return lines;
}

static QStringList block(const QString &heading, const QVector<QString> &lines)
{
    QStringList out;
    if (lines.isEmpty())
        return out;
    // One more than the lines, for the heading.
    out.reserve(lines.size() + 1);
    out << heading;
    for (const QString &line : lines)
        out << line;
    return out;
}

QStringList SearchReport::skippedBlock(const QVector<QString> &warnings)
{
    return block(QStringLiteral("---------- Warning skip foler or file ------------"), warnings);
}

QStringList SearchReport::readErrorBlock(const QVector<QString> &errors)
{
    return block(QStringLiteral("---------- Read Error File ------------"), errors);
}

QString SearchReport::maskHint(const QString &mask, int filesSelected)
{
    if (filesSelected > 0 || !(mask.contains(QLatin1Char(';')) || mask.contains(QLatin1Char(','))))
        return QString();
    return QStringLiteral("マスクはスペースで区切ります");
}

QString SearchReport::binaryFileEntry(const QString &path)
{
    return QStringLiteral("Warning Binary file:") + path;
}

int SearchReport::binaryFileCount(const QVector<QString> &warnings)
{
    int count = 0;
    for (const QString &line : warnings)
        if (line.startsWith(QLatin1String("Warning Binary file:")))
            ++count;
    return count;
}

QString SearchReport::threadCountText(const QHash<int, int> &threadCounts)
{
    QString text = QStringLiteral("スレッド処理数") + QLatin1Char('\n');
    int k = 1;
    // QHash has no defined order, so k is only a running number for this text and may name another
    // thread next time.
    for (auto it = threadCounts.constBegin(); it != threadCounts.constEnd(); ++it, ++k) {
        // arg() fills markers by number, not by place: thread 1234 with count 56 in first position
        // reads "  ID 1: 01234 56 ".
        text += QStringLiteral("  ID %3: %1 %2 ")
                    .arg(it.key(), 5, 10, QLatin1Char('0'))
                    .arg(it.value())
                    .arg(k);
        text += QLatin1Char('\n');
    }
    return text;
}
