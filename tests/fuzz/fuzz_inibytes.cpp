// Any bytes of an ini file come back unchanged through the escape and the
// restore, and any text without escape characters through toIni/fromIni.
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "settings/inibytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    if (IniBytes::restoreFile(IniBytes::escapeFile(bytes)) != bytes)
        std::abort();
    const QString text = QString::fromUtf8(bytes);
    for (const QChar c : text) {
        if (c.unicode() >= 0xF780 && c.unicode() <= 0xF7FF)
            return 0;
    }
    if (IniBytes::fromIni(IniBytes::toIni(text)) != text)
        std::abort();
    return 0;
}
