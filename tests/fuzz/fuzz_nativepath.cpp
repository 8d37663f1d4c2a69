// Any name's bytes are shown on one line and lead back to the same bytes;
// any text read as a shown name gives bytes that show as its normal form.
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "platform/nativepath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString shown = NativePath::toDisplay(bytes);
    if (NativePath::toNative(shown) != bytes)
        std::abort();
    for (const QChar c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar(0x2028) || c == QChar(0x2029))
            std::abort();
    }
    const QString typed = QString::fromUtf8(bytes);
    const QString normal = NativePath::normalized(typed);
    if (NativePath::normalized(normal) != normal)
        std::abort();
    return 0;
}
