#include "agent/engines/newlinelines.h"

#include <cstring>

namespace mivel {

QString decodeLine(QByteArrayView bytes)
{
    if (!bytes.isEmpty() && bytes.back() == '\r')
        bytes.chop(1);
    // fromUtf8 replaces every invalid sequence with U+FFFD.
    return QString::fromUtf8(bytes);
}

NewlineLines::NewlineLines(qsizetype maxLineBytes)
    : m_maxLineBytes(maxLineBytes > 0 ? maxLineBytes : kDefaultMaxLineBytes)
{
}

void NewlineLines::append(QByteArrayView bytes)
{
    if (m_finished || m_overflowed || bytes.isEmpty())
        return;
    // Drop the lines already given before growing, so the buffer holds about one line plus
    // one read; its storage is reused from line to line.
    if (m_start > 0 && m_start >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_start);
        m_scan -= m_start;
        m_start = 0;
    }
    m_buffer.append(bytes);
}

void NewlineLines::finish()
{
    m_finished = true;
}

std::optional<QByteArrayView> NewlineLines::take()
{
    if (m_overflowed)
        return std::nullopt;
    const char *data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    if (m_scan < m_start)
        m_scan = m_start;
    if (m_scan < size) {
        const void *lf = std::memchr(data + m_scan, '\n', size_t(size - m_scan));
        if (lf) {
            const qsizetype end = static_cast<const char *>(lf) - data;
            if (end - m_start > m_maxLineBytes) {
                m_overflowed = true;
                return std::nullopt;
            }
            QByteArrayView line(data + m_start, end - m_start);
            m_start = end + 1;
            m_scan = m_start;
            return line;
        }
        m_scan = size;
    }
    if (size - m_start > m_maxLineBytes) {
        m_overflowed = true;
        return std::nullopt;
    }
    if (m_finished && !m_tailGiven) {
        m_tailGiven = true;
        if (size > m_start) {
            QByteArrayView line(data + m_start, size - m_start);
            m_start = size;
            m_scan = size;
            return line;
        }
    }
    return std::nullopt;
}

std::optional<QString> NewlineLines::next()
{
    auto line = take();
    if (!line)
        return std::nullopt;
    return decodeLine(*line);
}

std::optional<QByteArray> NewlineLines::nextBytes()
{
    auto line = take();
    if (!line)
        return std::nullopt;
    QByteArrayView bytes = *line;
    if (!bytes.isEmpty() && bytes.back() == '\r')
        bytes.chop(1);
    return bytes.toByteArray();
}

} // namespace mivel
