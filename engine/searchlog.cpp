#include "searchlog.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>

#include "engine/encodingdetection.h"
#include "engine/textdecoder.h"

namespace {

const char *const labels[SearchLog::headerLines] = {
    "version :", "keyword1:", "case    :", "word    :", "regexp  :",
    "subdir  :", "groupbox:", "keyword2:", "plusline:", "pathlist:",
    "mask    :", "ext     :", "exclsive:", "keyword3:", "-----------------------",
};

const int labelLength = 9;

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

const QRegularExpression &historyNamePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{8}-\\d{6})(?:-([2-9]|[1-9]\\d{1,8}))?\\.log$"));
    return pattern;
}

} // namespace

QString SearchLog::pathListValue(const QStringList &paths)
{
    QStringList unique = paths;
    unique.removeDuplicates();
    QStringList parts;
    for (QString path : qAsConst(unique)) {
        if (path.isEmpty())
            continue;
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path.replace(QLatin1String("\\"), QLatin1String("\\\\"));
        path.replace(QLatin1String(", "), QLatin1String("\\, "));
        parts << path;
    }
    return parts.join(QStringLiteral(", "));
}

QStringList SearchLog::pathListEntries(const QString &value)
{
    QStringList entries;
    QString entry;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            entry += value.at(++i);
        } else if (c == QLatin1Char(',') && i + 1 < value.size() && value.at(i + 1) == QLatin1Char(' ')) {
            entries << entry;
            entry.clear();
            ++i;
        } else {
            entry += c;
        }
    }
    entries << entry;
    return entries;
}

QStringList SearchLog::pathFieldLines(const QString &value)
{
    QStringList lines;
    for (QString entry : pathListEntries(value)) {
        const bool fileList = entry.startsWith(QLatin1Char('@'));
        if (fileList && entry.endsWith(QLatin1Char('/')))
            entry.chop(1);
        lines << entry;
        if (fileList)
            break;
    }
    return lines;
}

QString SearchLog::maskSuffix(const QString &mask)
{
    return QFileInfo(mask.section(QLatin1Char(' '), 0, 0)).suffix();
}

QString SearchLog::headerText() const
{
    const QString values[headerLines] = {
        version,
        keyword1,
        flag(ignoreCase),
        flag(wholeWord),
        flag(regexp) + (folds ? QStringLiteral(" flg=0x") + QString::number(folds, 16) : QString()),
        flag(subdir),
        flag(keyword2Condition),
        keyword2,
        QString::number(plusline),
        pathList,
        mask,
        ext,
        flag(exclusive),
        keyword3,
        QString(),
    };
    QString text;
    for (int i = 0; i < headerLines; ++i)
        text += QLatin1String(labels[i]) + values[i] + QLatin1Char('\n');
    return text;
}

QByteArray SearchLog::toBytes() const
{
    return headerText().toUtf8() + body.toUtf8();
}

QString SearchLog::menuText() const
{
    const QString firstPath = pathListEntries(pathList).constFirst();
    return keyword1 + QString::fromUtf8("\u3000---\u3000") + firstPath + mask;
}

void SearchLog::setHeaderLine(int index, const QString &line)
{
    const QString value = line.mid(labelLength);
    const bool on = line.mid(labelLength, 1) == QLatin1String("1");
    switch (index) {
    case 0:
        version = value;
        break;
    case 1:
        keyword1 = value;
        break;
    case 2:
        ignoreCase = on;
        break;
    case 3:
        wholeWord = on;
        break;
    case 4: {
        regexp = on;
        const int at = value.indexOf(QLatin1String(" flg=0x"));
        folds = at < 0 ? 0 : value.mid(at + 7).toInt(nullptr, 16);
        break;
    }
    case 5:
        subdir = on;
        break;
    case 6:
        keyword2Condition = on;
        break;
    case 7:
        keyword2 = value;
        break;
    case 8:
        plusline = value.toInt(nullptr, 10);
        break;
    case 9:
        pathList = value;
        break;
    case 10:
        mask = value;
        break;
    case 11:
        ext = value;
        break;
    case 12:
        exclusive = on;
        break;
    case 13:
        keyword3 = value;
        break;
    default:
        break;
    }
}

QTextCodec *SearchLog::codecFor(const char *sample, qsizetype size, int detectSize)
{
    QTextCodec *utf8 = QTextCodec::codecForMib(106);
    QTextCodec::ConverterState state;
    utf8->toUnicode(sample, int(size), &state);
    if (state.invalidChars == 0)
        return utf8;
    int lineBreak = 0;
    bool bom = false;
    const int code
        = autoDetectCode(reinterpret_cast<const uchar *>(sample), uint(size), &lineBreak, &bom, detectSize);
    return TextDecoder::codecFor(code, sample, size);
}

QString SearchLog::historyLogName(const QDateTime &finishTime, int n)
{
    const QString stamp = finishTime.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    return n < 2 ? stamp + QStringLiteral(".log") : QStringLiteral("%1-%2.log").arg(stamp).arg(n);
}

bool SearchLog::isHistoryLogName(const QString &name)
{
    return historyNamePattern().match(name).hasMatch();
}

bool SearchLog::newerName(const QString &a, const QString &b)
{
    const QRegularExpressionMatch ma = historyNamePattern().match(a);
    const QRegularExpressionMatch mb = historyNamePattern().match(b);
    if (ma.captured(1) != mb.captured(1))
        return ma.captured(1) > mb.captured(1);
    // The first log of a second has no number: it counts as 1.
    const int na = ma.captured(2).isEmpty() ? 1 : ma.captured(2).toInt();
    const int nb = mb.captured(2).isEmpty() ? 1 : mb.captured(2).toInt();
    return na > nb;
}

bool SearchLog::writeLog(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}
