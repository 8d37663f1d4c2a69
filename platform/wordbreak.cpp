// The dictionary word breaker of the Japanese locale at whole-word ends.
#include "wordbreak.h"

#ifdef MORFIND_HAVE_ICU
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>
#endif

namespace {

uint codePointBefore(const QString &line, int pos)
{
    const QChar c = line.at(pos - 1);
    if (c.isLowSurrogate() && pos >= 2 && line.at(pos - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(line.at(pos - 2), c);
    return c.unicode();
}

uint codePointAt(const QString &line, int pos)
{
    const QChar c = line.at(pos);
    if (c.isHighSurrogate() && pos + 1 < line.size() && line.at(pos + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, line.at(pos + 1));
    return c.unicode();
}

} // namespace

struct WordBreak::Breaker
{
#ifdef MORFIND_HAVE_ICU
    std::unique_ptr<icu::BreakIterator> words;
#endif
};

WordBreak::WordBreak()
    : wordEdge(QStringLiteral("\\b"), QRegularExpression::UseUnicodePropertiesOption)
    , wordEnd(QStringLiteral("(?:\\b|(?<=%1)|(?=%1))").arg(japaneseClass()),
              QRegularExpression::UseUnicodePropertiesOption)
{
}

WordBreak::~WordBreak() = default;

void WordBreak::prepare()
{
    WordBreak words;
    words.isBoundary(QStringLiteral("日本語の検索ツール"), 3);
}

bool WordBreak::isJapanese(uint c)
{
    if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF00 && c <= 0xFFEF))
        return true;
    const QChar::Script script = QChar::script(c);
    return script == QChar::Script_Han || script == QChar::Script_Hiragana
           || script == QChar::Script_Katakana;
}

QString WordBreak::japaneseClass()
{
    return QStringLiteral("[\\p{Han}\\p{Hiragana}\\p{Katakana}\\x{3000}-\\x{30FF}\\x{31F0}-\\x{31FF}"
                          "\\x{FF00}-\\x{FFEF}]");
}

bool WordBreak::isWordCharacter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    return c.isLetterOrNumber() || c.isMark();
}

bool WordBreak::japaneseAround(const QString &line, int pos)
{
    return (pos > 0 && isJapanese(codePointBefore(line, pos)))
           || (pos < line.size() && isJapanese(codePointAt(line, pos)));
}

bool WordBreak::edgeHolds(const QString &line, int pos, bool asciiRule)
{
    if (japaneseAround(line, pos))
        return isBoundary(line, pos);
    if (!asciiRule || pos <= 0 || pos >= line.size())
        return true;
    return isWordCharacter(line.at(pos - 1)) != isWordCharacter(line.at(pos));
}

bool WordBreak::isBoundary(const QString &line, int pos)
{
    if (pos <= 0 || pos >= line.size())
        return true;
        // The breaker loads its dictionary when first needed: most searches
        // never look at a Japanese word end.
#ifdef MORFIND_HAVE_ICU
    if (!triedBreaker) {
        triedBreaker = true;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> words(
            icu::BreakIterator::createWordInstance(icu::Locale::getJapanese(), status));
        if (U_SUCCESS(status) && words)
            iterator.reset(new Breaker{std::move(words)});
    }
#endif
    if (!iterator)
        return isWordCharacter(line.at(pos - 1)) != isWordCharacter(line.at(pos));
#ifdef MORFIND_HAVE_ICU
    // A new line is handed to the breaker once; the copy keeps its
    // characters alive while the breaker reads them.
    if (text.constData() != line.constData() || text.size() != line.size()) {
        text = line;
        UErrorCode status = U_ZERO_ERROR;
        UText *ut
            = utext_openUChars(nullptr, reinterpret_cast<const UChar *>(text.utf16()), text.size(), &status);
        iterator->words->setText(ut, status);
        utext_close(ut);
    }
    return iterator->words->isBoundary(pos);
#else
    return true;
#endif
}

bool WordBreak::regexpEdge(const QString &line, int pos, QRegularExpression::MatchOptions options)
{
    const bool asciiBefore = pos <= 0 || line.at(pos - 1).unicode() < 0x80;
    const bool asciiAfter = pos >= line.size() || line.at(pos).unicode() < 0x80;
    if (asciiBefore && asciiAfter) {
        const bool before = pos > 0 && isWordCharacter(line.at(pos - 1));
        const bool after = pos < line.size() && isWordCharacter(line.at(pos));
        return before != after;
    }
    return wordEdge
        .match(line, pos, QRegularExpression::NormalMatch, options | QRegularExpression::AnchoredMatchOption)
        .hasMatch();
}

int WordBreak::firstWholeLiteral(const QString &line, const QString &literal, Qt::CaseSensitivity cs,
                                 QRegularExpression::MatchOptions options, int openEnd)
{
    const int n = literal.size();
    for (int start = line.indexOf(literal, 0, cs); start >= 0; start = line.indexOf(literal, start + 1, cs)) {
        const int end = start + n;
        // The candidate form's end: "\b", or a Japanese character on either
        // side, which between ASCII characters is "\b" alone.
        const bool asciiEnd
            = line.at(end - 1).unicode() < 0x80 && (end >= line.size() || line.at(end).unicode() < 0x80);
        const bool candidate = asciiEnd ? regexpEdge(line, end, options)
                                        : wordEnd
                                              .match(line, end, QRegularExpression::NormalMatch,
                                                     options | QRegularExpression::AnchoredMatchOption)
                                              .hasMatch();
        if (!candidate || end == openEnd)
            continue;
        const bool startHolds
            = japaneseAround(line, start) ? isBoundary(line, start) : regexpEdge(line, start, options);
        if (startHolds && edgeHolds(line, end, false))
            return start;
    }
    return -1;
}

QRegularExpressionMatch WordBreak::firstWholeWord(const QRegularExpression &rx, const QString &line, int from,
                                                  QRegularExpression::MatchOptions options, int openEnd)
{
    QRegularExpressionMatch m = rx.match(line, from, QRegularExpression::NormalMatch, options);
    while (m.hasMatch()) {
        const int start = m.capturedStart();
        const int end = m.capturedEnd();
        const bool startHolds = japaneseAround(line, start)
                                    ? isBoundary(line, start)
                                    : wordEdge
                                          .match(line, start, QRegularExpression::NormalMatch,
                                                 options | QRegularExpression::AnchoredMatchOption)
                                          .hasMatch();
        if (end != openEnd && startHolds && edgeHolds(line, end, false))
            return m;
        if (start >= line.size())
            break;
        m = rx.match(line, start + 1, QRegularExpression::NormalMatch, options);
    }
    return QRegularExpressionMatch();
}
