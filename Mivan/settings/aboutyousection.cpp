#include "settings/aboutyousection.h"

#include "app/settingsstore.h"

namespace mivel {

AboutYouSection::AboutYouSection(SettingsStore &settings, QObject *parent, std::function<void()> setUp)
    : QObject(parent)
    , m_settings(settings)
    , m_setUp(std::move(setUp))
{
    reload();
}

QString AboutYouSection::summary() const
{
    // Only what the user answered: the movement pages come only with help for health, so
    // without it the training figures are the profile's defaults, never given.
    QStringList parts{QString::fromUtf8("Works %1:00\u2013%2:00").arg(m_profile.workStart).arg(m_profile.workEnd)};
    if (!movementAnswered())
        return parts.first();
    parts << QString::fromUtf8("trains %1\u00D7 a week, %2 min").arg(m_profile.trainingDaysPerWeek).arg(m_profile.sessionMinutes);
    QStringList activities;
    for (UserProfile::Movement m : m_profile.activities)
        activities << UserProfile::shownName(m);
    if (!activities.isEmpty())
        parts << activities.join(QStringLiteral(", "));
    return parts.join(QStringLiteral(" \u00B7 "));
}

bool AboutYouSection::movementAnswered() const
{
    return m_profile.areas.contains(UserProfile::LifeArea::Health);
}

QString AboutYouSection::goalsLine() const
{
    if (m_profile.goals.isEmpty() || !movementAnswered())
        return {};
    QStringList goals;
    for (UserProfile::Goal g : m_profile.goals)
        goals << UserProfile::shownName(g);
    return QStringLiteral("Goals: ") + goals.join(QStringLiteral(", "));
}

void AboutYouSection::setAutomatic(bool on)
{
    m_automatic = on;
    m_settings.setValue(QLatin1String(UserProfile::kAutoKey), on);
    m_settings.setValue(QLatin1String(UserProfile::kAutoOfferedKey), true);
    Q_EMIT changed();
}

void AboutYouSection::setUp()
{
    if (m_setUp)
        m_setUp();
}

void AboutYouSection::reload()
{
    m_profile = UserProfile::load(m_settings);
    m_automatic = m_settings.boolValue(QLatin1String(UserProfile::kAutoKey));
    Q_EMIT changed();
}

} // namespace mivel
