#include "app/eventstream.h"

namespace mivel {

EventStreamReader::EventStreamReader(qsizetype maxEventBytes)
    : m_maxEventBytes(maxEventBytes)
{
}

void EventStreamReader::append(QByteArrayView bytes)
{
    if (m_overflowed || bytes.isEmpty())
        return;
    m_buffer.append(bytes);
    if (!m_started) {
        if (m_buffer.size() < 3 && QByteArrayView("\xEF\xBB\xBF").startsWith(m_buffer))
            return; // may still become the byte-order mark
        m_started = true;
        if (m_buffer.startsWith("\xEF\xBB\xBF"))
            m_buffer.remove(0, 3);
    }
    qsizetype start = 0;
    if (m_afterCr && !m_buffer.isEmpty()) {
        if (m_buffer.front() == '\n')
            start = 1;
        m_afterCr = false;
    }
    qsizetype at = std::max(start, m_scan);
    while (at < m_buffer.size()) {
        const char c = m_buffer.at(at);
        if (c != '\n' && c != '\r') {
            ++at;
            continue;
        }
        readLine(QByteArrayView(m_buffer).sliced(start, at - start));
        if (m_overflowed)
            return;
        if (c == '\r') {
            if (at + 1 == m_buffer.size()) {
                m_afterCr = true; // its LF may come with the next piece
                start = at + 1;
                break;
            }
            if (m_buffer.at(at + 1) == '\n')
                ++at;
        }
        start = ++at;
    }
    m_buffer.remove(0, start);
    m_scan = m_buffer.size();
    if (m_eventBytes + m_buffer.size() > m_maxEventBytes) {
        m_overflowed = true;
        m_buffer.clear();
    }
}

std::optional<ServerSentEvent> EventStreamReader::next()
{
    if (m_readyAt >= m_ready.size()) {
        m_ready.clear();
        m_readyAt = 0;
        return std::nullopt;
    }
    return std::move(m_ready[m_readyAt++]);
}

void EventStreamReader::readLine(QByteArrayView line)
{
    if (line.isEmpty()) {
        dispatch();
        return;
    }
    m_eventBytes += line.size() + 1;
    if (m_eventBytes > m_maxEventBytes) {
        m_overflowed = true;
        return;
    }
    if (line.front() == ':')
        return; // a comment
    const qsizetype colon = line.indexOf(':');
    QByteArrayView field = colon < 0 ? line : line.first(colon);
    QByteArrayView value = colon < 0 ? QByteArrayView() : line.sliced(colon + 1);
    if (!value.isEmpty() && value.front() == ' ')
        value = value.sliced(1);
    if (field == "event") {
        m_type = value.toByteArray();
    } else if (field == "data") {
        m_data.append(value);
        m_data.append('\n');
        m_hasData = true;
    } else if (field == "id") {
        if (!value.contains('\0'))
            m_lastEventId = QString::fromUtf8(value);
    } else if (field == "retry") {
        bool digits = !value.isEmpty();
        for (char c : value)
            digits = digits && c >= '0' && c <= '9';
        if (digits) {
            bool fits = false;
            const qint64 ms = value.toLongLong(&fits);
            if (fits)
                m_retry = ms;
        }
    }
}

void EventStreamReader::dispatch()
{
    m_eventBytes = 0;
    if (!m_hasData) {
        m_type.clear();
        return;
    }
    m_data.chop(1); // the line feed after the last data line
    ServerSentEvent event;
    if (!m_type.isEmpty())
        event.type = QString::fromUtf8(m_type);
    event.data = QString::fromUtf8(m_data);
    event.lastEventId = m_lastEventId;
    m_ready.append(std::move(event));
    m_type.clear();
    m_data.clear();
    m_hasData = false;
}

} // namespace mivel
