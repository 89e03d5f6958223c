#include "agent/sidechat/dashboardsection.h"

#include <QList>
#include <QStringList>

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
    case DashboardSection::Mac: return QStringLiteral("Computer");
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
    // The computer's section keeps its stored word under its title "Computer".
    if (section == DashboardSection::Mac)
        return QStringLiteral("mac");
    return dashboardSectionTitle(section).toLower();
}

std::optional<DashboardSection> dashboardSectionNamed(const QString &name)
{
    for (DashboardSection section : allDashboardSections())
        if (dashboardSectionName(section) == name)
            return section;
    return std::nullopt;
}

QString dashboardSectionTint(DashboardSection section)
{
    switch (section) {
    case DashboardSection::Today: return QStringLiteral("#F59E0B");
    case DashboardSection::Health: return QStringLiteral("#EF4444");
    case DashboardSection::Work: return QStringLiteral("#0EA5E9");
    case DashboardSection::Life: return QStringLiteral("#10B981");
    case DashboardSection::Trips: return QStringLiteral("#EC4899");
    case DashboardSection::Mac: return QStringLiteral("#6366F1");
    case DashboardSection::Home: return QStringLiteral("#F97316");
    }
    return QStringLiteral("#F59E0B");
}

std::optional<DashboardPageWord> dashboardPageForWord(const QString &word)
{
    struct Entry {
        QStringList words;
        DashboardSection section;
        const char *focus;
    };
    using S = DashboardSection;
    // Read in this order: the first list holding the word answers.
    static const QList<Entry> entries{
        {{"today", "overview", "day", "brief"}, S::Today, nullptr},
        {{"health", "body", "recovery", "sleep"}, S::Health, nullptr},
        {{"training", "workouts"}, S::Health, "training"},
        {{"food", "meals", "nutrition"}, S::Health, "food"},
        {{"blood", "reports", "labs"}, S::Health, "reports"},
        {{"work", "focus"}, S::Work, nullptr},
        {{"subscriptions", "subscription"}, S::Life, "subscriptions"},
        {{"bills", "bill"}, S::Life, "bills"},
        {{"orders", "deliveries", "parcels", "returns"}, S::Life, "orders"},
        {{"receipts", "vault", "warranties", "invoices"}, S::Life, "vault"},
        {{"year pack", "yearpack", "tax", "taxes", "medical expenses"}, S::Life, "yearpack"},
        {{"car", "upkeep", "maintenance"}, S::Life, "upkeep"},
        {{"home", "house", "devices", "lights", "rooms", "ac", "air conditioner", "tv", "smart home"}, S::Home, nullptr},
        {{"life", "money", "spending"}, S::Life, nullptr},
        {{"documents", "renewals"}, S::Life, "documents"},
        {{"trips", "travel", "plans"}, S::Trips, nullptr},
        {{"promises", "agents", "tokens", "projects"}, S::Work, nullptr},
        {{"computer", "mac", "vitals", "system", "apps", "cpu", "memory", "battery"}, S::Mac, nullptr},
    };
    const QString key = word.toLower();
    if (key.isEmpty())
        return std::nullopt;
    for (const Entry &entry : entries) {
        if (entry.words.contains(key)) {
            DashboardPageWord found{entry.section, std::nullopt};
            if (entry.focus)
                found.focus = QString::fromLatin1(entry.focus);
            return found;
        }
    }
    return std::nullopt;
}

} // namespace mivel
