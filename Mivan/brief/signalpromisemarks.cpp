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
    const QString key = m_key ? m_key(promise) : QString();
    const std::optional<SignalMarks::Mark> previous = m_marks.latestMark(SignalKind::Promise, key);
    SignalMarks::Mark mark{SignalKind::Promise, key, QDateTime::currentDateTimeUtc(), !notNeeded, false,
                           notNeeded ? std::optional<NotRight>(NotRight::AlreadyDone) : std::nullopt,
                           place(promise)};
    m_marks.record(mark);
    SignalMarks *marks = &m_marks;
    return [marks, mark, previous] { (void)marks->takeBack(mark, previous); };
}

} // namespace mivel::brief
