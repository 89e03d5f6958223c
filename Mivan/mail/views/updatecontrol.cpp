#include "mail/views/updatecontrol.h"

#include "mail/understanding/understandingstatus.h"
#include "mail/views/understandingsection.h"

namespace mivel {

UpdateControl::UpdateControl(UnderstandingStatus &status, const SettingsStore &settings, ReadingPasses *passes,
                             std::function<void()> reload, QObject *parent)
    : QObject(parent)
    , m_status(&status)
    , m_settings(settings)
    , m_passes(passes)
    , m_reload(std::move(reload))
{
    connect(&status, &UnderstandingStatus::updatingChanged, this, &UpdateControl::updatingChanged);
}

bool UpdateControl::updating() const
{
    return m_status && m_status->updating();
}

QString UpdateControl::label() const
{
    return updating() ? QStringLiteral("Updating") : QStringLiteral("Update");
}

QString UpdateControl::help()
{
    // The dashboard's forced reload pulls the latest health from the connected wearables.
    return QStringLiteral("Read new mail now, add what was paid, and fetch your latest health (Ctrl+R)");
}

bool UpdateControl::updateNow()
{
    if (!m_status)
        return false;
    return startUpdate(*m_status, m_settings, m_passes, m_clock(), [self = QPointer<UpdateControl>(this)] {
        if (self && self->m_reload)
            self->m_reload();
    });
}

} // namespace mivel
