#pragma once

// Newline-delimited messages over a blocking descriptor, for the benchmarks that talk to the
// tool socket or a bridge directly.

#include <QByteArray>

#include <unistd.h>

namespace mivel::bench {

inline bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

class Lines
{
public:
    explicit Lines(int fd)
        : m_fd(fd)
    {
    }
    // The next line without its line feed; empty when the descriptor ends first.
    QByteArray next()
    {
        for (;;) {
            const qsizetype end = m_buffer.indexOf('\n', m_from);
            if (end >= 0) {
                QByteArray line = m_buffer.left(end);
                m_buffer.remove(0, end + 1);
                m_from = 0;
                return line;
            }
            m_from = m_buffer.size();
            char block[65536];
            const ssize_t n = ::read(m_fd, block, sizeof block);
            if (n <= 0)
                return {};
            m_buffer.append(block, n);
        }
    }

private:
    int m_fd;
    QByteArray m_buffer;
    qsizetype m_from = 0;
};

} // namespace mivel::bench
