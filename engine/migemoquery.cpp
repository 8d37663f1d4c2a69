// Romaji to an expression through the migemo library, when it is built in.
#include "migemoquery.h"

#include <QFile>

#include <cstring>
#include <mutex>

#ifdef MORFIND_HAVE_MIGEMO
#include <migemo.h>
#endif

namespace {

const char dictionaryPath[] = "/usr/share/cmigemo/utf-8/migemo-dict";

// The characters that mean something in an expression, in a class or out
// of it; typed text keeps them only with a backslash.
const char specialCharacters[] = "\\^$.|?*+()[]{}/-";

bool isSpecial(unsigned int code)
{
    return code && code < 0x80 && std::strchr(specialCharacters, static_cast<int>(code));
}

#ifdef MORFIND_HAVE_MIGEMO
std::mutex queryLock; // guards the library's one object below

// How the library writes each character of the expression it builds, the
// typed ones and the dictionary's alike: in UTF-8, a special character
// behind a backslash. Its own writer escapes only some of them, which would
// leave a "(" or "+" of the query as an operator. At most four bytes, no
// more than the library's own UTF-8 writer puts there; out is null when it
// asks only for the length. Called under queryLock.
int writeCharacter(unsigned int code, unsigned char *out)
{
    unsigned char bytes[5];
    int n = 0;
    if (isSpecial(code))
        bytes[n++] = '\\';
    if (code < 0x80) {
        bytes[n++] = static_cast<unsigned char>(code);
    } else if (code < 0x800) {
        bytes[n++] = static_cast<unsigned char>(0xC0 | (code >> 6));
        bytes[n++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes[n++] = static_cast<unsigned char>(0xE0 | (code >> 12));
        bytes[n++] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        bytes[n++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    } else {
        bytes[n++] = static_cast<unsigned char>(0xF0 | ((code >> 18) & 0x07));
        bytes[n++] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
        bytes[n++] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        bytes[n++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    }
    if (out)
        std::memcpy(out, bytes, static_cast<size_t>(n));
    return n;
}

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
            migemo_setproc_int2char(m, writeCharacter);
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

QString MigemoQuery::literal(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (isSpecial(c.unicode()))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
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
