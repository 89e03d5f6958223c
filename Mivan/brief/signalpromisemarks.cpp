#include "brief/signalpromisemarks.h"

#include "signals/signalmarks.h"

namespace mivel::brief {

SignalPromiseMarks::SignalPromiseMarks(SignalMarks &marks, KeyOf key)
    : m_marks(marks)
    , m_key(std::move(key))
{
}

QString SignalPromiseMarks::place(const Promise &promise)
{
    return promise.app + QLatin1Char('|') + promise.source;
}

std::function<void()> SignalPromiseMarks::setMarked(const Promise &promise, bool notNeeded)
{
    std::expected<std::function<void()>, QString> marked = mark(promise, notNeeded);
    return marked ? std::move(*marked) : std::function<void()>{};
}

std::expected<std::function<void()>, QString> SignalPromiseMarks::mark(const Promise &promise, bool notNeeded)
{
    const QString key = m_key ? m_key(promise) : QString();
    const std::optional<SignalMarks::Mark> previous = m_marks.latestMark(SignalKind::Promise, key);
    SignalMarks::Mark mark{SignalKind::Promise, key, QDateTime::currentDateTimeUtc(), !notNeeded, false,
                           notNeeded ? std::optional<NotRight>(NotRight::AlreadyDone) : std::nullopt,
                           place(promise)};
    if (const std::expected<void, QString> saved = m_marks.record(mark); !saved) {
        (void)m_marks.takeBack(mark, previous);
        return std::unexpected(saved.error());
    }
    SignalMarks *marks = &m_marks;
    return std::function<void()>([marks, mark, previous] { (void)marks->takeBack(mark, previous); });
}

} // namespace mivel::brief
