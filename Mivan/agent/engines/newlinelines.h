#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace mivel {

// The text of one collected line (its bytes without the LF): one trailing CR is dropped, the
// rest is read as UTF-8 with every invalid sequence replaced by U+FFFD. Never fails.
[[nodiscard]] QString decodeLine(QByteArrayView bytes);

// Cuts a byte stream that arrives in pieces (an HTTP body, a child's output pipe) into lines.
// Feed it what was read with append(), take lines with next() until it gives nothing, and call
// finish() at the end of the stream so that a last line without LF is given too.
//
// The bytes a, CR, LF, b, LF, LF, c give the lines "a", "b", "" and "c"; an input ending with
// LF gives no extra empty line; a CR inside a line stays in it.
//
// A line is never longer than the cap: once the bytes of one line pass it, the splitter stops
// (overflowed() turns true, next() gives nothing more) so that a peer that never sends a line
// break cannot grow memory without bound. The reader then fails its stream.
class NewlineLines
{
public:
    static constexpr qsizetype kDefaultMaxLineBytes = 16 * 1024 * 1024;

    explicit NewlineLines(qsizetype maxLineBytes = kDefaultMaxLineBytes);

    void append(QByteArrayView bytes);
    // The stream ended: a last line without LF becomes the last line given.
    void finish();

    // The next complete line, decoded as decodeLine does; nothing when no whole line is
    // buffered yet (or after finish(), when all lines were given).
    [[nodiscard]] std::optional<QString> next();
    // The same line as raw bytes with one trailing CR dropped, not decoded.
    [[nodiscard]] std::optional<QByteArray> nextBytes();

    [[nodiscard]] bool overflowed() const { return m_overflowed; }
    [[nodiscard]] bool finished() const { return m_finished; }
    [[nodiscard]] qsizetype maxLineBytes() const { return m_maxLineBytes; }

private:
    std::optional<QByteArrayView> take();

    QByteArray m_buffer;
    qsizetype m_start = 0; // first byte of the line being collected
    qsizetype m_scan = 0;  // bytes before this index hold no LF of the current line
    qsizetype m_maxLineBytes;
    bool m_finished = false;
    bool m_overflowed = false;
    bool m_tailGiven = false;
};

} // namespace mivel
