#include "settings/autonomysection.h"

#include "app/settingsstore.h"
#include "brief/anticipations.h"

namespace mivel {

AutonomySection::AutonomySection(SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    connect(&m_settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kKey) || key == Anticipations::key(Anticipations::Kind::Meetings)
            || key == Anticipations::key(Anticipations::Kind::Downloads)
            || key == Anticipations::key(Anticipations::Kind::DiskSpace))
            Q_EMIT changed();
    });
}

QStringList AutonomySection::levels()
{
    return {QStringLiteral("act"), QStringLiteral("ask"), QStringLiteral("off")};
}

QStringList AutonomySection::labels()
{
    return {QStringLiteral("Autopilot: do it, then tell me (with Undo)"), QStringLiteral("Ask me first"),
            QStringLiteral("Don't act on my own")};
}

QString AutonomySection::level() const
{
    const QString stored = m_settings.stringValue(QLatin1String(kKey));
    return levels().contains(stored) ? stored : QStringLiteral("ask");
}

int AutonomySection::levelIndex() const
{
    return int(levels().indexOf(level()));
}

void AutonomySection::setLevelIndex(int index)
{
    if (index < 0 || index >= levels().size() || index == levelIndex())
        return;
    m_settings.setValue(QLatin1String(kKey), levels()[index]);
}

bool AutonomySection::meetings() const
{
    return Anticipations::isOn(m_settings, Anticipations::Kind::Meetings);
}

void AutonomySection::setMeetings(bool on)
{
    Anticipations::setOn(m_settings, Anticipations::Kind::Meetings, on);
}

bool AutonomySection::downloads() const
{
    return Anticipations::isOn(m_settings, Anticipations::Kind::Downloads);
}

void AutonomySection::setDownloads(bool on)
{
    Anticipations::setOn(m_settings, Anticipations::Kind::Downloads, on);
}

bool AutonomySection::diskSpace() const
{
    return Anticipations::isOn(m_settings, Anticipations::Kind::DiskSpace);
}

void AutonomySection::setDiskSpace(bool on)
{
    Anticipations::setOn(m_settings, Anticipations::Kind::DiskSpace, on);
}

} // namespace mivel
