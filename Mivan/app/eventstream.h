#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// Server-sent events (text/event-stream) as the HTML standard reads them. One reader for every
// stream the app takes in: the hosted engines' answers and remote MCP services' answers.
namespace mivel {

struct ServerSentEvent {
    QString type = QStringLiteral("message"); // the last "event:" field, "message" without one
    QString data;                              // the "data:" fields joined with "\n"
    QString lastEventId;                       // the stream's last event id so far
    friend bool operator==(const ServerSentEvent &, const ServerSentEvent &) = default;
};

// Reads a stream that arrives in pieces. Lines end with CRLF, LF or CR (a CR at the end of one
// piece waits for the next, which may begin with its LF); a leading byte-order mark is skipped;
// a line starting with ":" is a comment; "field: value" drops one space after the colon; a line
// without a colon is a field with an empty value. A blank line ends an event; an event with no
// data is not given. "id" with a NUL is ignored; "retry" keeps digits only. The text is UTF-8,
// invalid sequences read as U+FFFD.
//
// An event still open when the stream ends (no blank line after it) is dropped, as the
// standard says. One event's bytes are capped: past the cap the reader stops (overflowed())
// so a peer can't grow memory without bound.
class EventStreamReader
{
public:
    static constexpr qsizetype kDefaultMaxEventBytes = 16 * 1024 * 1024;

    explicit EventStreamReader(qsizetype maxEventBytes = kDefaultMaxEventBytes);

    void append(QByteArrayView bytes);
    // The next complete event, in order; nothing while none is complete.
    [[nodiscard]] std::optional<ServerSentEvent> next();

    [[nodiscard]] bool overflowed() const { return m_overflowed; }
    // The reconnection time the stream asked for, in milliseconds, once it sent a valid "retry".
    [[nodiscard]] std::optional<qint64> retry() const { return m_retry; }

private:
    void readLine(QByteArrayView line);
    void dispatch();

    QByteArray m_buffer;       // bytes of lines not read yet
    qsizetype m_scan = 0;      // bytes before this index hold no line end
    bool m_afterCr = false;    // the last line ended with CR: a LF first in what follows belongs to it
    bool m_started = false;    // the byte-order mark check is done
    bool m_overflowed = false;
    qsizetype m_maxEventBytes;
    qsizetype m_eventBytes = 0; // bytes read into the event being collected

    QByteArray m_type;
    QByteArray m_data;
    bool m_hasData = false;
    QString m_lastEventId;
    std::optional<qint64> m_retry;
    QList<ServerSentEvent> m_ready;
    qsizetype m_readyAt = 0;
};

} // namespace mivel
