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

} // namespace mivel
