#include "healthstore/followupsmail.h"

#include "app/lifeswitches.h"

namespace mivel::health {

AppointmentsMailHandler::AppointmentsMailHandler(Appointments &appointments, const SettingsStore &settings,
                                                 std::function<void()> changed)
    : m_appointments(appointments)
    , m_settings(settings)
    , m_changed(std::move(changed))
{
}

HandOffResult AppointmentsMailHandler::take(const MailItem &mail)
{
    if (!mail.sense || mail.sense->kind != QLatin1String("appointment"))
        return false;
    const std::vector<Appointment> before = m_appointments.list();
    const std::vector<Appointment> maybesBefore = m_appointments.maybes();
    const std::expected<int, QString> taken = m_appointments.takeMail(mail);
    if (!taken)
        return std::unexpected(taken.error());
    const bool changed = m_appointments.list() != before || m_appointments.maybes() != maybesBefore;
    if (changed && m_changed)
        m_changed();
    return changed;
}

QCoro::Task<HandOffResult> AppointmentsMailHandler::takeFromMail(MailItem mail, bool, QDateTime)
{
    if (!isLifeFeatureOn(m_settings, LifeFeature::FollowUps))
        co_return false;
    co_return take(mail);
}

QCoro::Task<HandOffResult> AppointmentsMailHandler::applyRecent(QList<StoredReading> readings, QDateTime, bool featureOn)
{
    if (!featureOn)
        co_return false;
    bool changed = false;
    for (const StoredReading &r : readings) {
        if (r.reading.kind != QLatin1String("appointment"))
            continue;
        // The stored reading carries its mail's sender domain and date.
        MailItem mail;
        mail.header.sender = r.reading.from.value_or(QString());
        mail.header.received = r.reading.at.value_or(r.reading.read);
        mail.forwardedFrom = r.reading.forwardedFrom;
        mail.sense = r.reading;
        const HandOffResult one = take(mail);
        if (!one)
            co_return one;
        changed = *one || changed;
    }
    co_return changed;
}

} // namespace mivel::health
