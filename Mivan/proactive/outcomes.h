#pragma once

// What became of the assistant's own offers (a bedtime for tonight, a jet-lag plan, a habit to
// change): the user's latest answer to each offer, the measured effect on the next day for the
// offers carried out, and the kinds of offer the user said are not for them.
//
//   Outcomes outcomes(dataFolder() + "/outcomes.json");
//   outcomes.record("bedtime:2026-03-05", "bedtime", Outcomes::Choice::Done, now);
//   outcomes.skipStreak("habit.lateMeal");   // offers of a kind skipped in a row
//   outcomes.fillEffects(days, zone);        // next-day sleep or recovery minus its baseline
//
// The file "outcomes.json" holds {"entries": [...], "muted": [...]}, both required; a file
// without one is set aside like every unusable store file and the record starts empty. Every
// operation is safe from any thread (the store's lock); `changed` follows every saved change.

#include "app/jsoncodec.h"
#include "app/privatestore.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <expected>
#include <map>
#include <optional>

namespace mivel {

// The day values of the day table: the effect of an offer is measured on sleep or recovery; the
// health insights read the rest. Units: recovery a score, hrv ms, restingHR bpm, sleep the hours
// slept the night before, bedtime hours after the day's midnight (23 = 11 pm), trainingMinutes
// and lateScreen minutes, hardTraining and lateMeal 1 or 0, lateCaffeine mg, meetings and steps
// counts, weekend 1 or 0. The rest, in the units of the health store's daily metric of the same
// name where there is one: deepSleep, remSleep hours; wristTemp °C; respiratoryRate breaths a
// minute; exercise and mindful minutes; calories kcal; protein, fiber, sugar g; lastMeal hours
// after midnight; caffeine mg; glucose and glucoseSpread mg/dL; focus and macHours hours;
// spent the day's amounts; eatingOut, delivery, lateOut, travelDay and lateMeetings 1 or 0;
// zoneShift hours; outdoorHigh °C; rainMM mm.
enum class DayFeature {
    Sleep,
    Recovery,
    Hrv,
    RestingHR,
    Bedtime,
    Strain,
    TrainingMinutes,
    HardTraining,
    LateMeal,
    LateCaffeine,
    LateScreen,
    Meetings,
    Steps,
    Mood,
    Weekend,
    DeepSleep,
    RemSleep,
    WristTemp,
    RespiratoryRate,
    Exercise,
    Calories,
    Protein,
    Fiber,
    Sugar,
    LastMeal,
    Caffeine,
    Water,
    Mindful,
    Weight,
    Glucose,
    GlucoseSpread,
    Focus,
    MacHours,
    SleepEfficiency,
    Wakeups,
    Spent,
    EatingOut,
    Delivery,
    LateOut,
    TravelDay,
    ZoneShift,
    OutdoorHigh,
    RainMM,
    LateMeetings,
};

// One recorded day: its moment (any time of the day) and the values it has.
struct LifeDay {
    QDateTime day;
    std::map<DayFeature, double> values;
    bool operator==(const LifeDay &) const = default;
};

// The usual value of `feature` for `measured`: the median over the 35 days before it, of the
// same weekday when that gives at least 4 values, else of all those days when they give at
// least 7; none otherwise. An even count takes the mean of the two middle values.
[[nodiscard]] std::optional<double> featureBaseline(DayFeature feature, const QList<LifeDay> &days,
                                                    const QDate &measured, const QTimeZone &zone);

class Outcomes : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList muted READ muted NOTIFY changed)
    // The muted kinds' words, in the same order.
    Q_PROPERTY(QStringList mutedTitles READ mutedTitles NOTIFY changed)
public:
    enum class Choice { Done, Skipped, NotForMe, WouldDo };

    struct Entry {
        QString key;                  // the offer, as the offering feature names it
        QString kind;                 // "bedtime", "jetlag", "habit.lateCaffeine", ...
        QString choice;               // a Choice's text; any other text is kept as it is
        QDateTime date;               // when the answer was recorded
        std::optional<double> effect; // next-day value minus baseline; set once
        bool operator==(const Entry &) const = default;
        static auto jsonFields()
        {
            return std::tuple{json::field("key", &Entry::key), json::field("kind", &Entry::kind),
                              json::field("choice", &Entry::choice), json::field("date", &Entry::date),
                              json::field("effect", &Entry::effect)};
        }
    };

    struct Saved {
        QList<Entry> entries; // oldest first, one per key, at most kMaxEntries
        QStringList muted;    // in the order muted, each once
        static auto jsonFields()
        {
            return std::tuple{json::field("entries", &Saved::entries), json::field("muted", &Saved::muted)};
        }
    };

    static constexpr qsizetype kMaxEntries = 2000;

    // No file: the record lives in memory only.
    explicit Outcomes(std::optional<QString> file, QObject *parent = nullptr);
    ~Outcomes() override;

    // The user's answer to one offer at `now`: the offer's earlier answer goes, the new one is
    // appended without an effect, the oldest beyond kMaxEntries are dropped, and "not for me"
    // mutes the kind. A failed save is returned (the answer stays in memory).
    std::expected<void, QString> record(const QString &key, const QString &kind, Choice choice,
                                        const QDateTime &now);
    // The latest answer to an offer; none when there is none or it is no known choice.
    [[nodiscard]] std::optional<Choice> latest(const QString &key) const;
    // How many offers of `kind` were skipped in a row, newest first; other kinds don't count.
    [[nodiscard]] int skipStreak(const QString &kind) const;
    [[nodiscard]] QStringList muted() const;
    [[nodiscard]] QStringList mutedTitles() const;
    // Offers this kind again; writes the file even when the kind wasn't muted.
    Q_INVOKABLE bool unmute(const QString &kind);
    // Sets the missing effects of answers "done" whose next day has a value and a baseline in
    // `days`. Answers recorded meanwhile from another thread are never given another's effect.
    std::expected<void, QString> fillEffects(const QList<LifeDay> &days, const QTimeZone &zone);

    // The words a kind is listed under in the settings ("An earlier bedtime"); the kind itself
    // when it has none.
    [[nodiscard]] static QString kindTitle(const QString &kind);

    [[nodiscard]] QList<Entry> entries() const;
    // The feature an offer kind's effect is measured on; none for kinds that get no effect.
    [[nodiscard]] static std::optional<DayFeature> effectFeature(const QString &kind);
    [[nodiscard]] static QString choiceText(Choice choice);
    [[nodiscard]] static std::optional<Choice> choiceFromText(const QString &text);

signals:
    void changed();

private:
    std::expected<void, QString> saveAndTell();

    PrivateStore<Saved> m_store;
};

} // namespace mivel
