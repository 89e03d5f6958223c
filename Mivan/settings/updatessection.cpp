#include "settings/updatessection.h"

#include "app/relativedate.h"
#include "app/updates.h"

namespace mivel {

UpdatesSection::UpdatesSection(Updates &updates, QObject *parent)
    : QObject(parent)
    , m_updates(updates)
{
    m_automatic = m_updates.running() && m_updates.automaticChecks() && m_updates.automaticDownloads();
    for (auto signal : {&Updates::readyChanged, &Updates::lastCheckedChanged, &Updates::runningChanged,
                        &Updates::problemChanged, &Updates::checksChanged})
        connect(&m_updates, signal, this, &UpdatesSection::changed);
}

QString UpdatesSection::version() const
{
    return mivel::shownVersion(UpdatesConfig::forThisBuild().version);
}

bool UpdatesSection::running() const
{
    return m_updates.running();
}

QString UpdatesSection::status() const
{
    if (!m_updates.ready().isEmpty())
        return QStringLiteral("Mivel %1 is ready").arg(m_updates.ready());
    const QDateTime last = m_updates.lastChecked();
    if (!last.isValid())
        return QStringLiteral("Not checked yet");
    return QStringLiteral("Last checked ")
           + relativeDateText(last, QDateTime::currentDateTime()).value_or(shortDateMinutesTime(last));
}

QString UpdatesSection::button() const
{
    return m_updates.ready().isEmpty() ? QStringLiteral("Check Now") : QStringLiteral("Restart to Update");
}

QString UpdatesSection::problem() const
{
    return m_updates.problem();
}

QString UpdatesSection::stoppedText() const
{
    if (m_updates.running())
        return {};
    if (!m_updates.hasFeed())
        return QStringLiteral("This copy of Mivel doesn\u2019t update itself. It has no update feed, so there is "
                              "nothing to check; copies installed by your package manager update with it.");
    return QStringLiteral("This copy of Mivel doesn\u2019t update itself. Copies installed by your package manager "
                          "update with it.");
}

void UpdatesSection::setAutomatic(bool on)
{
    if (on == m_automatic)
        return;
    m_automatic = on;
    m_updates.setAutomatic(on);
    Q_EMIT changed();
}

void UpdatesSection::act()
{
    if (!m_updates.ready().isEmpty() && m_updates.canInstallNow())
        m_updates.installNow();
    else
        m_updates.checkForUpdates();
}

} // namespace mivel
