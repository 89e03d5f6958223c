#pragma once

// The agent's health tools over the health store: health_today, workouts (workoutstool.h),
// health_insights, log_habit, add_supplement, supplements, log_strength, doctor_report,
// training_plan, schedule_training and set_weight_goal, in the catalogue's order. The health
// area hands the list to the catalogue.
//
// Every reply is one JSON object (sorted keys, "/" unescaped). Numbers enter only finite (the
// argument readers refuse "nan", "inf" and texts that aren't wholly a number), a time that
// doesn't read is refused rather than taken as now, a save that fails is the tool's error, and
// nothing is stored when a check fails. Store work, drawing and file writes run off the main
// thread.

#include "agent/tools/mivantool.h"
#include "app/undojournal.h"
#include "healthstore/healthinsights.h"
#include "memory/insights/insightformat.h"

#include <QFuture>

#include <expected>
#include <functional>
#include <optional>

namespace mivel {
class SettingsStore;
}

namespace mivel::health {

class HealthStore;

// What the health analysis last concluded, copied out of `HealthInsights` on its own thread.
struct InsightsReading {
    InsightResults results; // only findings, forecast, warning and sleep are copied
    QString noForecast;     // why there is no forecast
    QDateTime updated;      // invalid: no refresh has finished yet
    bool working = false;   // a refresh is under way
};

// Reads `insights` on the thread it lives on (queued there; the future ends once it ran). The
// future holds none when there are no insights or they are gone before the read.
[[nodiscard]] QFuture<std::optional<InsightsReading>> readInsights(HealthInsights *insights);

// The undo journal's name for supplements the tools added or stopped.
inline constexpr auto kSupplementUndoStore = "health.supplements";
// Its name for the samples log_habit noted (caffeine, water, mood) and the sessions log_strength logged.
inline constexpr auto kHabitUndoStore = "health.logs";

struct HealthToolServices {
    // The one health store, reached only off the main thread (its first use loads it).
    std::function<HealthStore &()> store;
    // The weight goal, the coach profile, the calendar folders and the user's calendar consent.
    SettingsStore *settings = nullptr;
    LocalClock clock;
    // The user's Documents folder; empty: the desktop's (XDG_DOCUMENTS_DIR).
    QString documents;
    // Opens a file in the user's viewer; the error says why it didn't. None: not opened (the
    // reply says so).
    std::function<std::expected<void, QString>(const QString &path)> openFile;
    // Where Mivel makes a calendar of its own when no folder holds one (apps/apptools.h).
    QString ownCalendars;
    // Told after a tool wrote calendar events.
    std::function<void()> calendarChanged;
    // The account's full name for the doctor's summary when the profile has no name; none: the
    // one the system gives (GECOS).
    std::function<QString()> accountName;
    // The health analysis' latest results for health_insights (readInsights); none: the reply
    // says the analysis isn't there.
    std::function<QFuture<std::optional<InsightsReading>>()> insights;
};

[[nodiscard]] QList<ToolPtr> healthTools(const HealthToolServices &services);

// The name the doctor's summary is proposed under: "Health summary for my doctor – Mar 3, 2027.pdf"
// (the day in the locale's medium date style).
[[nodiscard]] QString doctorSummaryName(const QDate &day, const QLocale &locale);
// Draws the doctor's summary as of `now` (the patient the profile's name, else the account's)
// and writes it whole to `path`; its questions for the doctor, or why it wasn't written. Reads
// the store: off the main thread.
[[nodiscard]] std::expected<QStringList, QString> writeDoctorSummary(const HealthToolServices &services,
                                                                     const QString &path, const QDateTime &now);

// Puts back a supplement the tools changed (UndoJournal::Record of kSupplementUndoStore): the one
// it was before, or, for one the tools added, takes it out again. Registered with the undoer's
// record restorers.
[[nodiscard]] std::expected<void, QString> restoreSupplement(HealthStore &store, const UndoJournal::Record &record);
// Takes out a sample log_habit or log_strength noted (UndoJournal::Record of kHabitUndoStore); one already gone
// stays gone. Registered with the undoer's record restorers.
[[nodiscard]] std::expected<void, QString> restoreHabitLog(HealthStore &store, const UndoJournal::Record &record);

} // namespace mivel::health
