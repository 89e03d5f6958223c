#include "agent/sidechat/dashboardsection.h"

#include <QList>

namespace mivel {

const QList<DashboardSection> &allDashboardSections()
{
    static const QList<DashboardSection> sections{DashboardSection::Today, DashboardSection::Health,
                                                  DashboardSection::Work,  DashboardSection::Life,
                                                  DashboardSection::Trips, DashboardSection::Mac,
                                                  DashboardSection::Home};
    return sections;
}

QString dashboardSectionTitle(DashboardSection section)
{
    switch (section) {
    case DashboardSection::Today: return QStringLiteral("Today");
    case DashboardSection::Health: return QStringLiteral("Health");
    case DashboardSection::Work: return QStringLiteral("Work");
    case DashboardSection::Life: return QStringLiteral("Life");
    case DashboardSection::Trips: return QStringLiteral("Trips");
    case DashboardSection::Mac: return QStringLiteral("Mac");
    case DashboardSection::Home: return QStringLiteral("Home");
    }
    return QStringLiteral("Today");
}

QString dashboardSectionSubtitle(DashboardSection section)
{
    switch (section) {
    case DashboardSection::Today: return QStringLiteral("Your day");
    case DashboardSection::Health: return QStringLiteral("Body, food, training");
    case DashboardSection::Work: return QStringLiteral("Time, focus and promises");
    case DashboardSection::Life: return QStringLiteral("Money and documents");
    case DashboardSection::Trips: return QStringLiteral("Travel");
    case DashboardSection::Mac: return QStringLiteral("What's running");
    case DashboardSection::Home: return QStringLiteral("Lights, climate, the TV");
    }
    return QStringLiteral("Your day");
}

QString dashboardSectionName(DashboardSection section)
{
    return dashboardSectionTitle(section).toLower();
}

std::optional<DashboardSection> dashboardSectionNamed(const QString &name)
{
    for (DashboardSection section : allDashboardSections())
        if (dashboardSectionName(section) == name)
            return section;
    return std::nullopt;
}

} // namespace mivel
