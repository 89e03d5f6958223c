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

// The section's accent colour as hex text: "#F59E0B" today, "#EF4444" health, "#0EA5E9" work,
// "#10B981" life, "#EC4899" trips, "#6366F1" mac, "#F97316" home.
[[nodiscard]] QString dashboardSectionTint(DashboardSection section);

// A page a link or a request names: its section, and the page's own focus key when the word
// names a part of the page ("bills" is the life page's bills).
struct DashboardPageWord {
    DashboardSection section;
    std::optional<QString> focus;
    bool operator==(const DashboardPageWord &) const = default;
};

// What a page word names, read in any letter case: "sleep"
// is health, "training" health's training, "bills" life's bills, "computer" (or the older "mac",
// "battery") the computer's page ...; none for a
// word that names no page.
[[nodiscard]] std::optional<DashboardPageWord> dashboardPageForWord(const QString &word);

} // namespace mivel
