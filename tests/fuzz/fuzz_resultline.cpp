// Any line of result text parses without harm, and a line the parser reads
// as a file or a hit is exactly what the writer makes of its fields.
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "engine/resultline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const ResultLine parsed = ResultLine::parse(line);
    switch (parsed.kind) {
    case ResultLine::File:
        if (ResultLine::parse(ResultLine::fileLine(parsed.path)).path != parsed.path)
            std::abort();
        parsed.nativePath();
        break;
    case ResultLine::Hit: {
        const ResultLine again
            = ResultLine::parse(ResultLine::hitLine(parsed.line, parsed.column, parsed.text));
        if (again.kind != ResultLine::Hit || again.line != parsed.line || again.column != parsed.column
            || again.text != parsed.text)
            std::abort();
    } break;
    case ResultLine::Other:
        break;
    }
    return 0;
}
