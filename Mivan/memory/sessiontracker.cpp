#include "memory/sessiontracker.h"

namespace mivel {
namespace {

// Seconds from `from` to `to`, with millisecond precision.
double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

bool ActivitySnapshot::sameSession(const ActivitySnapshot &other) const
{
    if (desktopId != other.desktopId || title != other.title)
        return false;
    if (document && other.document && *document != *other.document)
        return false;
    if (url && other.url && *url != *other.url)
        return false;
    return true;
}

ActivitySnapshot ActivitySnapshot::filledFrom(const ActivitySnapshot &other) const
{
    ActivitySnapshot filled = *this;
    if (!filled.document)
        filled.document = other.document;
    if (!filled.url)
        filled.url = other.url;
    return filled;
}

SessionAction SessionAction::open(const ActivitySnapshot &snapshot, const QDateTime &at)
{
    return {Kind::Open, snapshot, at};
}

SessionAction SessionAction::extend(const QDateTime &to)
{
    return {Kind::Extend, {}, to};
}

SessionAction SessionAction::update(const ActivitySnapshot &snapshot)
{
    return {Kind::Update, snapshot, {}};
}

SessionAction SessionAction::close(const QDateTime &at)
{
    return {Kind::Close, {}, at};
}

SessionTracker::SessionTracker(double idleLimit, double settle)
    : m_idleLimit(idleLimit)
    , m_settle(settle)
{
}

QList<SessionAction> SessionTracker::step(const std::optional<ActivitySnapshot> &snapshot, const QDateTime &now,
                                          double idle)
{
    const bool away = idle >= m_idleLimit;
    if (!snapshot || away) {
        if (!m_current) {
            m_candidate.reset();
            return {};
        }
        QDateTime end = now;
        if (away) {
            const QDateTime lastInput = now.addMSecs(-qint64(idle * 1000.0));
            const QDateTime active = m_lastActive.value_or(now);
            end = std::max(lastInput, active);
        }
        // The session ended when the user turned to the window that was about to replace it.
        if (m_candidate && m_candidate->since < end)
            end = m_candidate->since;
        m_current.reset();
        m_candidate.reset();
        return {Action::close(end)};
    }

    m_lastActive = now;
    if (m_current && m_current->sameSession(*snapshot)) {
        m_candidate.reset();
        QList<Action> actions;
        const ActivitySnapshot filled = m_current->filledFrom(*snapshot);
        if (!(filled == *m_current)) {
            m_current = filled;
            actions << Action::update(filled);
        }
        actions << Action::extend(now);
        return actions;
    }

    if (!m_candidate || !m_candidate->snapshot.sameSession(*snapshot)) {
        m_candidate = Candidate{*snapshot, now};
        return {};
    }
    const ActivitySnapshot filled = m_candidate->snapshot.filledFrom(*snapshot);
    const QDateTime since = m_candidate->since;
    if (secondsBetween(since, now) < m_settle) {
        m_candidate = Candidate{filled, since};
        return {};
    }
    QList<Action> actions;
    if (m_current)
        actions << Action::close(since);
    actions << Action::open(filled, since) << Action::extend(now);
    m_current = filled;
    m_candidate.reset();
    return actions;
}

QList<SessionAction> SessionTracker::interrupt(const QDateTime &at)
{
    m_candidate.reset();
    if (!m_current)
        return {};
    m_current.reset();
    return {Action::close(at)};
}

} // namespace mivel
