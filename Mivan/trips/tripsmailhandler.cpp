#include "trips/tripsmail.h"

#include "mail/mailbookings.h"
#include "mail/maillister.h"
#include "mail/subjects.h"

namespace mivel {

QString mailSourceLabel(const QString &subject)
{
    return QStringLiteral("Mail · ") + cleanSubject(subject).left(60);
}

TripsMailHandler::TripsMailHandler(TripsFromMail into, std::function<void()> changed)
    : m_into(std::move(into))
    , m_changed(std::move(changed))
{
}

QCoro::Task<HandOffResult> TripsMailHandler::takeFromMail(MailItem mail, bool old, QDateTime passTime)
{
    (void)old;
    if (!mail.sense)
        co_return false;
    const bool changed = addFromMail(*mail.sense, mail, passTime, m_into, mailSourceLabel(mail.subject));
    if (changed && m_changed)
        m_changed();
    co_return changed;
}

QCoro::Task<HandOffResult> TripsMailHandler::applyRecent(QList<StoredReading> readings, QDateTime passTime,
                                                         bool featureOn)
{
    (void)readings;
    (void)passTime;
    (void)featureOn;
    if (m_into.emptyCache)
        m_into.emptyCache();
    co_return false;
}

QList<Trip> calendarTrips(const EventSource &calendar, ReadingStore &readings, const QDateTime &now, int days)
{
    return calendarTrips(calendarBookings(calendar, readings, now, days), now);
}

} // namespace mivel
