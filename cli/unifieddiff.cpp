// The diff morfind-grep prints for a replace it was not asked to write.
#include "unifieddiff.h"

#include <QVector>

namespace {

constexpr int kContext = 3;

// The lines of one hunk, old lines first, then new, for each run of
// changed lines.
void appendHunk(const QStringList &oldLines, const QStringList &newLines, int from, int to, bool finalBreak,
                QStringList *out)
{
    out->append(QStringLiteral("@@ -%1,%2 +%1,%2 @@").arg(from + 1).arg(to - from));
    const int last = oldLines.size() - 1;
    auto noBreak = [&](int i) {
        if (i == last && !finalBreak)
            out->append(QStringLiteral("\\ No newline at end of file"));
    };
    for (int i = from; i < to;) {
        if (oldLines.at(i) == newLines.at(i)) {
            out->append(QLatin1Char(' ') + oldLines.at(i));
            noBreak(i++);
            continue;
        }
        int end = i;
        while (end < to && oldLines.at(end) != newLines.at(end))
            ++end;
        for (int k = i; k < end; ++k) {
            out->append(QLatin1Char('-') + oldLines.at(k));
            noBreak(k);
        }
        for (int k = i; k < end; ++k) {
            out->append(QLatin1Char('+') + newLines.at(k));
            noBreak(k);
        }
        i = end;
    }
}

} // namespace

QStringList UnifiedDiff::lines(const QString &path, const QString &encoding, const QStringList &oldLines,
                               const QStringList &newLines)
{
    // The empty piece after a final break is no line of the diff.
    const bool finalBreak = !oldLines.isEmpty() && oldLines.last().isEmpty();
    const int count = finalBreak ? oldLines.size() - 1 : oldLines.size();
    QVector<int> changed;
    for (int i = 0; i < count; ++i) {
        if (oldLines.at(i) != newLines.value(i))
            changed.append(i);
    }
    QStringList out;
    if (changed.isEmpty())
        return out;
    out << QStringLiteral("--- %1\t(%2)").arg(path, encoding)
        << QStringLiteral("+++ %1\t(%2)").arg(path, encoding);
    int at = 0;
    while (at < changed.size()) {
        int end = at;
        while (end + 1 < changed.size() && changed.at(end + 1) - changed.at(end) <= 2 * kContext)
            ++end;
        appendHunk(oldLines, newLines, qMax(0, changed.at(at) - kContext),
                   qMin(count, changed.at(end) + kContext + 1), finalBreak, &out);
        at = end + 1;
    }
    return out;
}
