#include "linecountgroups.h"

#include "searchreport.h"

#include <QFileInfo>

QString LineCountGroups::fileLine(const QString &filename, int cnt)
{
    // The name is filled in last, so a "%1" inside it is not taken for a marker.
    return QStringLiteral("%L1 %2").arg(cnt, 7).arg(filename);
}

QString LineCountGroups::subtotalLine(qint64 lines)
{
    return QStringLiteral("合計 %L1\n").arg(lines);
}

QString LineCountGroups::groupEnd()
{
    return QStringLiteral("---------------------------------------");
}

QStringList LineCountGroups::add(const QString &filename, int cnt)
{
    QStringList out;
    const QString dir = QFileInfo(filename).path();
    if (dir != m_lastDir && !m_lastDir.isEmpty()) {
        out << groupEnd() << subtotalLine(m_dirLines);
        m_dirLines = 0;
    }
    out << fileLine(filename, cnt);
    m_totalLines += cnt;
    m_dirLines += cnt;
    ++m_fileCount;
    m_lastDir = dir;
    return out;
}

QStringList LineCountGroups::finish(bool aborted) const
{
    QStringList out;
    if (aborted)
        out << SearchReport::endBanner(true);
    else if (m_lastDir.isEmpty())
        out << subtotalLine(m_dirLines) << SearchReport::endBanner(false);
    else
        // The last folder's group ends like every other, so its subtotal is
        // not read as part of the grand total below.
        out << groupEnd() << subtotalLine(m_dirLines) << SearchReport::endBanner(false);
    out << QStringLiteral("合計行数 %L1  該当ファイル数 %2").arg(m_totalLines).arg(m_fileCount);
    return out;
}

void LineCountGroups::clear()
{
    m_lastDir.clear();
    m_dirLines = 0;
    m_totalLines = 0;
    m_fileCount = 0;
}
