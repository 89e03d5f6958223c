#pragma once

// The follow-ups' mail hand-off: readings of kind "appointment" go into the appointments'
// list, each mail as it is read and the last 60 days' readings again after every pass (the
// same reading twice changes nothing: one appointment of a kind per day).

#include "healthstore/followups.h"
#include "mail/understanding/featurehandlers.h"

#include <functional>

namespace mivel {
class SettingsStore;
}

namespace mivel::health {

class AppointmentsMailHandler final : public FeatureHandler
{
public:
    // `appointments` and `settings` outlive the handler; `changed` is called (on the caller's
    // thread) after the list gained or changed something.
    AppointmentsMailHandler(Appointments &appointments, const SettingsStore &settings, std::function<void()> changed = {});

    QCoro::Task<HandOffResult> takeFromMail(MailItem mail, bool old, QDateTime passTime) override;
    QCoro::Task<HandOffResult> applyRecent(QList<StoredReading> readings, QDateTime passTime, bool featureOn) override;

private:
    HandOffResult take(const MailItem &mail);

    Appointments &m_appointments;
    const SettingsStore &m_settings;
    std::function<void()> m_changed;
};

} // namespace mivel::health
