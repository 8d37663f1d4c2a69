// Romaji to an expression through the migemo library, when it is built in.
#include "migemoquery.h"

#include <QFile>

#include <mutex>

#ifdef MORFIND_HAVE_MIGEMO
#include <migemo.h>
#endif

namespace {

const char dictionaryPath[] = "/usr/share/cmigemo/utf-8/migemo-dict";

#ifdef MORFIND_HAVE_MIGEMO
std::mutex queryLock; // guards the library's one object below

// The library's object, opened with its operators set at the first call;
// null when the dictionary does not load. Called under queryLock.
migemo *instance()
{
    static migemo *object = [] {
        // Opening the dictionary loads the conversion tables beside it.
        migemo *m = migemo_open(dictionaryPath);
        if (m && !migemo_is_enable(m)) {
            migemo_close(m);
            return static_cast<migemo *>(nullptr);
        }
        if (m) {
            const auto set = [m](int index, const char *op) {
                migemo_set_operator(m, index, reinterpret_cast<const unsigned char *>(op));
            };
            set(MIGEMO_OPINDEX_OR, "|");
            set(MIGEMO_OPINDEX_NEST_IN, "(?:");
            set(MIGEMO_OPINDEX_NEST_OUT, ")");
            set(MIGEMO_OPINDEX_SELECT_IN, "[");
            set(MIGEMO_OPINDEX_SELECT_OUT, "]");
            // Between the characters of a query: nothing, so that a match
            // never runs over a line break.
            set(MIGEMO_OPINDEX_NEWLINE, "");
        }
        return m;
    }();
    return object;
}
#endif

} // namespace

bool MigemoQuery::available()
{
    return unavailableReason().isEmpty();
}

QString MigemoQuery::unavailableReason()
{
#ifdef MORFIND_HAVE_MIGEMO
    if (!QFile::exists(QString::fromLatin1(dictionaryPath)))
        return QStringLiteral("ローマ字検索の辞書 %1 がありません（cmigemo-common）")
            .arg(QLatin1String(dictionaryPath));
    return QString();
#else
    return QStringLiteral("ローマ字検索なしでビルドされています（libmigemo-dev）");
#endif
}

QString MigemoQuery::expression(const QString &romaji)
{
#ifdef MORFIND_HAVE_MIGEMO
    if (!available())
        return QString();
    std::lock_guard<std::mutex> lock(queryLock);
    migemo *m = instance();
    if (!m)
        return QString();
    const QByteArray query = romaji.toUtf8();
    unsigned char *answer = migemo_query(m, reinterpret_cast<const unsigned char *>(query.constData()));
    const QString rx = answer ? QString::fromUtf8(reinterpret_cast<const char *>(answer)) : QString();
    migemo_release(m, answer);
    return rx;
#else
    Q_UNUSED(romaji);
    return QString();
#endif
}
