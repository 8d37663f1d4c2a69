// Where the lines of a decoded block begin in the file's bytes.
#include "rawlines.h"

qsizetype RawLines::markLength(const char *data, qsizetype size, TextDecoder::Form form, bool atStart)
{
    if (!atStart)
        return 0;
    const int unit = TextDecoder::unitSize(form);
    if (unit == 1) {
        const bool mark = form == TextDecoder::Utf8 && size >= 3 && memcmp(data, "\xEF\xBB\xBF", 3) == 0;
        return mark ? 3 : 0;
    }
    static const char *const marks[] = {"\xFF\xFE", "\xFE\xFF", "\xFF\xFE\0\0", "\0\0\xFE\xFF"};
    const char *mark = marks[form - TextDecoder::Utf16LE];
    return size >= unit && memcmp(data, mark, size_t(unit)) == 0 ? unit : 0;
}
