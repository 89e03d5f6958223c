#include "proactive/focussession.h"

namespace mivel {

FocusSession::FocusSession(Clock now, QObject *parent)
    : QObject(parent)
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_distractions(defaultDistractions())
    , m_lastNudge(distantPast())
{
}

QDateTime FocusSession::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

void FocusSession::startFocus(int minutes, const QStringList &list)
{
    m_until = m_now().addSecs(qint64(minutes) * 60);
    m_distractions = list.isEmpty() ? defaultDistractions() : list;
    m_lastNudge = distantPast();
}

void FocusSession::stop()
{
    m_until.reset();
}

std::optional<double> FocusSession::focusRemaining()
{
    if (!m_until)
        return std::nullopt;
    const double seconds = double(m_now().msecsTo(*m_until)) / 1000.0;
    if (seconds > 0)
        return seconds;
    m_until.reset();
    return std::nullopt;
}

} // namespace mivel
