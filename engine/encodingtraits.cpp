#include "encodingtraits.h"

#include <cstring>

namespace {

// Indexed by CodeSet; the values are stored (morfind.ini, logs), so rows are
// only ever added at the end.
const EncodingTraits table[CodeSet::Count] = {
    {CodeSet::Default, "Default", "Default", TextDecoder::Generic, 1, false, "", 0, false, -1, false},
    {CodeSet::ShiftJis, "Shift-JIS", "Shift-JIS", TextDecoder::ShiftJis, 1, false, "", 0, true, 0, false},
    {CodeSet::EucJp, "EUC-JP", "EUC-JP", TextDecoder::EucJp, 1, false, "", 0, true, 1, false},
    // The codec spells this one with a space.
    {CodeSet::Iso2022Jp, "ISO 2022-JP", "ISO-2022-JP", TextDecoder::Generic, 1, false, "", 0, false, 2,
     false},
    {CodeSet::Utf8, "UTF-8", "UTF-8", TextDecoder::Utf8, 1, false, "\xEF\xBB\xBF", 3, true, 3, true},
    {CodeSet::Utf16Be, "UTF-16BE", "UTF-16BE", TextDecoder::Utf16BE, 2, true, "\xFE\xFF", 2, false, 5, false},
    {CodeSet::Utf16Le, "UTF-16LE", "UTF-16LE", TextDecoder::Utf16LE, 2, false, "\xFF\xFE", 2, false, 4,
     false},
    {CodeSet::Utf32Be, "UTF-32BE", "UTF-32BE", TextDecoder::Utf32BE, 4, true, "\x00\x00\xFE\xFF", 4, false, 7,
     false},
    {CodeSet::Utf32Le, "UTF-32LE", "UTF-32LE", TextDecoder::Utf32LE, 4, false, "\xFF\xFE\x00\x00", 4, false,
     6, false},
};

} // namespace

const EncodingTraits &EncodingTraits::of(int codeSet)
{
    return table[codeSet >= 0 && codeSet < CodeSet::Count ? codeSet : CodeSet::Default];
}

QVector<int> EncodingTraits::choosable()
{
    QVector<int> codeSets;
    for (int position = 0;; ++position) {
        const int before = codeSets.size();
        for (const EncodingTraits &row : table) {
            if (row.menuPosition == position)
                codeSets.append(row.codeSet);
        }
        if (codeSets.size() == before)
            return codeSets;
    }
}

const EncodingTraits &EncodingTraits::ofForm(TextDecoder::Form form)
{
    for (const EncodingTraits &row : table) {
        if (row.form == form)
            return row;
    }
    return table[CodeSet::Default];
}

int EncodingTraits::byMark(const uchar *data, qsizetype size)
{
    int found = CodeSet::Default;
    int foundSize = 0;
    for (const EncodingTraits &row : table) {
        if (row.markSize > foundSize && size >= row.markSize
            && std::memcmp(data, row.markBytes, size_t(row.markSize)) == 0) {
            found = row.codeSet;
            foundSize = row.markSize;
        }
    }
    return found;
}
