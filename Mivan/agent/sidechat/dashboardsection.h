#pragma once

// The sections of the dashboard, as the side chat names them: its page context, its titles and
// its suggested questions depend on the section in view. A section's name is the dashboard's
// own id of it ("today", "health", "work", "life", "trips", "mac", "home"), which the dashboard's
// links use too.

#include <QList>
#include <QString>

#include <optional>

namespace mivel {

enum class DashboardSection { Today, Health, Work, Life, Trips, Mac, Home };

// Every section, in the dashboard's order.
[[nodiscard]] const QList<DashboardSection> &allDashboardSections();

// "Today", "Health", "Work", "Life", "Trips", "Mac", "Home".
[[nodiscard]] QString dashboardSectionTitle(DashboardSection section);
// "Your day", "Body, food, training", "Time, focus and promises", "Money and documents",
// "Travel", "What's running", "Lights, climate, the TV".
[[nodiscard]] QString dashboardSectionSubtitle(DashboardSection section);

// "today", "health", ...; the id the dashboard and its links use.
[[nodiscard]] QString dashboardSectionName(DashboardSection section);
// The section with that id (exact, lower case); none for any other text.
[[nodiscard]] std::optional<DashboardSection> dashboardSectionNamed(const QString &name);

// Where a word of the dashboard's vocabulary leads: a section and, for a part of the health or
// life page, the page's focus key ("training", "bills").
struct DashboardTarget {
    DashboardSection section = DashboardSection::Today;
    std::optional<QString> focus;

    bool operator==(const DashboardTarget &) const = default;
};

// The one vocabulary of dashboard places, for the agent's open_dashboard and for the
// dashboard's links: "bills" is the life page at "bills", "parcels" at "orders", "battery"
// the Mac section. The word is lower-cased (full Unicode) and compared whole: nothing is
// trimmed or folded, so "year pack" and "yearpack" are words but "year-pack" is not. None for
// a word outside the vocabulary.
[[nodiscard]] std::optional<DashboardTarget> dashboardTargetForWord(const QString &word);

} // namespace mivel
