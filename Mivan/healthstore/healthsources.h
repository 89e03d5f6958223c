#pragma once

// Which source speaks for what. The store keeps every source's values; these rules give one
// value per measure and day, and one list of workouts without the same workout twice.
//
// Daily measures fall into five categories, each with its preferred sources, best first; the
// user may choose a primary source per category ("health.sources" in the settings, category →
// source; none: automatic). A source counts as having data for a category when it has a value
// (or a workout) within the 60 days before the time asked about. "Mivel" counts as "Apple
// Health" wherever sources are compared. No two sources' values of one measure are added,
// except water, caffeine and mindful minutes.
//
// Everything here but picks/setPick is pure, over copies of the store's lists.

#include "app/clocktext.h"
#include "healthstore/healthrecords.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <map>

namespace mivel {
class SettingsStore;
}

namespace mivel::health {

class HealthStore;

enum class SourceCategory { Sleep, Recovery, RestingHeart, Activity, Workouts };
inline constexpr std::array<SourceCategory, 5> kSourceCategories{
    SourceCategory::Sleep, SourceCategory::Recovery, SourceCategory::RestingHeart, SourceCategory::Activity,
    SourceCategory::Workouts};

// Category raw value → the source name the user chose.
using SourcePicks = std::map<QString, QString>;

inline constexpr auto kSourcesKey = "health.sources";
inline constexpr auto kSourcesSplitKey = "health.sources.split";

// The look-back window of "has data": 60 days.
inline constexpr qint64 kSourceWindowSeconds = 5184000;

namespace sources {

[[nodiscard]] QString categoryKey(SourceCategory category); // "sleep", "restingHeart"...
[[nodiscard]] QString categoryTitle(SourceCategory category);
[[nodiscard]] std::optional<SourceCategory> categoryFromKey(const QString &key);
// The kinds a category covers (none for workouts).
[[nodiscard]] QList<MetricKind> kinds(SourceCategory category);
// The category a kind belongs to; none for weight, water, mood and the other eight.
[[nodiscard]] std::optional<SourceCategory> categoryOf(MetricKind kind);

// "Mivel" is "Apple Health"; every other name is itself.
[[nodiscard]] QString canonical(const QString &source);
// The category's preferred sources, best first; without a category: WHOOP, Apple Health, Fitbit.
[[nodiscard]] QStringList preferred(std::optional<SourceCategory> category);

// The user's choice, read from the settings. A malformed value reads as no choice. An activity
// choice made before workouts had a category of their own is copied to workouts once.
[[nodiscard]] SourcePicks picks(SettingsStore &settings);
// Stores (or, with none, removes) the category's choice.
void setPick(SettingsStore &settings, const std::optional<QString> &source, SourceCategory category);

// The canonical names of the sources with data for the category within the window before `now`,
// preferred ones first in their order, then the others in text order.
[[nodiscard]] QStringList available(SourceCategory category, const QList<DailyMetric> &metrics,
                                    const QList<Workout> &workouts, const QDateTime &now);

using Primaries = std::map<SourceCategory, QString>;
// The primary source of each category that has data: the pick when its source has data, else
// the best available one.
[[nodiscard]] Primaries primaries(const QList<DailyMetric> &metrics, const QList<Workout> &workouts,
                                  const SourcePicks &picks, const QDateTime &now);

// Lower is better: 0 for the primary, then 1 + the position in the preferred list, then 4.
[[nodiscard]] int rank(const QString &source, MetricKind kind, const std::optional<QString> &primary);

// One value per kind and day, in the order each pair first appears: the best-ranked source's
// value; for the summed kinds the sum (source "Several" when the sources differ).
[[nodiscard]] QList<DailyMetric> pickMetrics(const QList<DailyMetric> &metrics, const Primaries &primaries);

// The workouts with those recorded again by a worse-ranked source dropped (overlapping by at
// least half of the shorter one), sorted by start.
[[nodiscard]] QList<Workout> pickWorkouts(const QList<Workout> &workouts, const std::optional<QString> &primary);

// The category's kinds other sources measure in the window and `source` doesn't, by title.
[[nodiscard]] QList<MetricKind> missing(SourceCategory category, const QString &source,
                                        const QList<DailyMetric> &metrics, const QDateTime &now);

// The source line under a daily number: whose number it is ("WHOOP"), " — " and the primary
// source of its category with " had nothing that day" when another source stepped in, and
// " · until " with the time (no date, the clock's short time) through which today's running
// total was counted. None for the kinds summed across sources and for a value of "Several".
// Reads the store's per-day choice for `now` (cached there).
[[nodiscard]] std::optional<QString> label(const DailyMetric &metric, const HealthStore &store, const QDateTime &now,
                                           const QLocale &locale = QLocale(),
                                           HourCycle clockHours = HourCycle::Locale);

} // namespace sources
} // namespace mivel::health
