#include "outputwriter.h"

#include <cerrno>
#include <unistd.h>

namespace {
constexpr int kFlushAt = 1 << 20;
}

OutputWriter::OutputWriter(int fd)
    : m_fd(fd)
    , m_terminal(::isatty(fd) == 1)
{
    m_buffer.reserve(kFlushAt + 64 * 1024);
}

OutputWriter::~OutputWriter()
{
    flush();
}

void OutputWriter::line(const QString &text)
{
    m_buffer += text.toUtf8();
    m_buffer += '\n';
    if (m_buffer.size() >= kFlushAt)
        flush();
}

void OutputWriter::flush()
{
    const char *p = m_buffer.constData();
    qint64 left = m_buffer.size();
    while (m_ok && left > 0) {
        const ssize_t n = ::write(m_fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_ok = false;
            break;
        }
        p += n;
        left -= n;
    }
    m_buffer.resize(0); // keeps the reserved capacity
}
