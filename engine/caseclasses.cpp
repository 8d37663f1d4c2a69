// Which code points a keyword character may match when case is ignored,
// taken from every case folding, lower and upper case at once.
#include "caseclasses.h"

#include <QChar>

#include <vector>

namespace {

constexpr uint kCodePoints = 0x110000;
// No code point above U+1FFFF has a case mapping, nor is one mapped to.
constexpr uint kCased = 0x20000;

// For every value that some code point folds, lowers or uppers to: how many
// code points lead to it (capped at 2) and whether one of them is not ASCII.
struct Table
{
    std::vector<quint8> count;
    std::vector<bool> nonAscii;

    Table()
        : count(kCased, 0)
        , nonAscii(kCased, false)
    {
        for (uint c = 0; c < kCased; ++c) {
            uint keys[3];
            const int n = keysOf(c, keys);
            for (int i = 0; i < n; ++i) {
                if (count[keys[i]] < 2)
                    ++count[keys[i]];
                if (c >= 0x80)
                    nonAscii[keys[i]] = true;
            }
        }
    }

    static int keysOf(uint c, uint *keys)
    {
        const uint candidates[3] = {QChar::toCaseFolded(c), QChar::toLower(c), QChar::toUpper(c)};
        int n = 0;
        for (uint k : candidates) {
            bool seen = false;
            for (int i = 0; i < n; ++i)
                seen = seen || keys[i] == k;
            if (!seen && k < kCased)
                keys[n++] = k;
        }
        return n;
    }
};

const Table &table()
{
    static const Table t;
    return t;
}

} // namespace

CaseClasses::Class CaseClasses::classify(uint c)
{
    if (c >= kCodePoints || (c >= 0xD800 && c <= 0xDFFF))
        return Other;
    if (c >= kCased)
        return (QChar::toCaseFolded(c) == c && QChar::toLower(c) == c && QChar::toUpper(c) == c) ? Exact
                                                                                                 : Other;
    const Table &t = table();
    uint keys[3];
    const int n = Table::keysOf(c, keys);
    bool exact = true;
    bool ascii = c < 0x80;
    for (int i = 0; i < n; ++i) {
        if (t.count[keys[i]] > 1)
            exact = false;
        if (t.nonAscii[keys[i]])
            ascii = false;
    }
    if (exact)
        return Exact;
    return ascii ? AsciiPair : Other;
}
