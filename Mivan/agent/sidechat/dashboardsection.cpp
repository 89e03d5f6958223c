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

namespace {

struct WordRow {
    std::initializer_list<const char *> words;
    DashboardSection section;
    const char *focus; // null: none
};

// Tried from the top, and within a row from the left; no word stands in two rows.
const WordRow kWordRows[] = {
    {{"today", "overview", "day", "brief"}, DashboardSection::Today, nullptr},
    {{"health", "body", "recovery", "sleep"}, DashboardSection::Health, nullptr},
    {{"training", "workouts"}, DashboardSection::Health, "training"},
    {{"food", "meals", "nutrition"}, DashboardSection::Health, "food"},
    {{"blood", "reports", "labs"}, DashboardSection::Health, "reports"},
    {{"work", "focus"}, DashboardSection::Work, nullptr},
    {{"subscriptions", "subscription"}, DashboardSection::Life, "subscriptions"},
    {{"bills", "bill"}, DashboardSection::Life, "bills"},
    {{"orders", "deliveries", "parcels", "returns"}, DashboardSection::Life, "orders"},
    {{"receipts", "vault", "warranties", "invoices"}, DashboardSection::Life, "vault"},
    {{"year pack", "yearpack", "tax", "taxes", "medical expenses"}, DashboardSection::Life, "yearpack"},
    {{"car", "upkeep", "maintenance"}, DashboardSection::Life, "upkeep"},
    {{"home", "house", "devices", "lights", "rooms", "ac", "air conditioner", "tv", "smart home"},
     DashboardSection::Home, nullptr},
    {{"life", "money", "spending"}, DashboardSection::Life, nullptr},
    {{"documents", "renewals"}, DashboardSection::Life, "documents"},
    {{"trips", "travel", "plans"}, DashboardSection::Trips, nullptr},
    {{"promises", "agents", "tokens", "projects"}, DashboardSection::Work, nullptr},
    {{"mac", "vitals", "system", "apps", "cpu", "memory", "battery"}, DashboardSection::Mac, nullptr},
};

} // namespace

std::optional<DashboardTarget> dashboardTargetForWord(const QString &word)
{
    const QString lower = word.toLower();
    for (const WordRow &row : kWordRows)
        for (const char *candidate : row.words)
            if (lower == QLatin1String(candidate))
                return DashboardTarget{row.section, row.focus ? std::optional<QString>(QString::fromLatin1(row.focus))
                                                              : std::nullopt};
    return std::nullopt;
}

} // namespace mivel
