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
    QStringList activities;
    for (UserProfile::Movement m : m_profile.activities)
        activities << UserProfile::shownName(m);
    return QString::fromUtf8("Works %1:00\u2013%2:00 \u00B7 trains %3\u00D7 a week, %4 min \u00B7 %5")
        .arg(m_profile.workStart)
        .arg(m_profile.workEnd)
        .arg(m_profile.trainingDaysPerWeek)
        .arg(m_profile.sessionMinutes)
        .arg(activities.join(QStringLiteral(", ")));
}

QString AboutYouSection::goalsLine() const
{
    if (m_profile.goals.isEmpty())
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
