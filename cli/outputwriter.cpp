// Buffered UTF-8 output to a file descriptor, with write errors kept.
#include "outputwriter.h"

#include <cerrno>
#include <unistd.h>

namespace {
constexpr int kFlushAt = 1 << 20;
}

OutputWriter::OutputWriter(int fd)
    : fd(fd)
    , terminal(::isatty(fd) == 1)
{
    buffer.reserve(kFlushAt + 64 * 1024);
}

OutputWriter::~OutputWriter()
{
    flush();
}

// Encodes straight into the buffer as QString::toUtf8 does (an unpaired
// surrogate becomes '?'), without a temporary array per line: the lines
// come in by the ten thousand while the loaders keep every core busy.
void OutputWriter::line(const QString &text)
{
    const int len = text.size();
    const int at = buffer.size();
    buffer.resize(at + 3 * len + 1);
    uchar *dst = reinterpret_cast<uchar *>(buffer.data()) + at;
    const ushort *src = text.utf16();
    const ushort *const end = src + len;
    while (src < end) {
        const uint u = *src++;
        if (u < 0x80) {
            *dst++ = uchar(u);
        } else if (u < 0x800) {
            *dst++ = uchar(0xC0 | (u >> 6));
            *dst++ = uchar(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            *dst++ = uchar(0xE0 | (u >> 12));
            *dst++ = uchar(0x80 | ((u >> 6) & 0x3F));
            *dst++ = uchar(0x80 | (u & 0x3F));
        } else if (u < 0xDC00 && src < end && *src >= 0xDC00 && *src <= 0xDFFF) {
            const uint c = 0x10000 + ((u - 0xD800) << 10) + (*src++ - 0xDC00);
            *dst++ = uchar(0xF0 | (c >> 18));
            *dst++ = uchar(0x80 | ((c >> 12) & 0x3F));
            *dst++ = uchar(0x80 | ((c >> 6) & 0x3F));
            *dst++ = uchar(0x80 | (c & 0x3F));
        } else {
            *dst++ = '?';
        }
    }
    *dst++ = '\n';
    buffer.resize(int(dst - reinterpret_cast<uchar *>(buffer.data())));
    if (buffer.size() >= kFlushAt)
        flush();
}

void OutputWriter::flush()
{
    const char *p = buffer.constData();
    qint64 left = buffer.size();
    while (good && left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            good = false;
            errorNumber = errno;
            break;
        }
        p += n;
        left -= n;
    }
    buffer.resize(0); // keeps the reserved capacity
}
