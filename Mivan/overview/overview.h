#pragma once

// The overview: the glanceable state of the user's day as eleven tiles (calendar, to-do,
// recovery, training, food, computer activity, money, documents, next trip, promises, blood
// work), folded into four section summaries and one summary line. Everything here is a pure
// function of `Inputs`, the clock's zone and locale: no store, setting or network is read, and
// nothing fails. The today page builds it on its minute's tick (`OverviewModel`).
//
//   overview::Inputs in = ...;              // gathered by the model's feed
//   const QList<overview::Tile> tiles = overview::tiles(in);
//   const QList<overview::Summary> cards = overview::summaries(tiles, in.clock.locale);
//   const QString line = overview::summaryLine(tiles, in.clock.locale);

#include "brief/dailybrief.h"
#include "day/daystats.h"
#include "food/meals.h"
#include "food/nutritiongoals.h"
#include "healthcoach/readiness.h"
#include "healthstore/healthrecords.h"
#include "money/moneysummary.h"
#include "money/subscription.h"
#include "paperwork/document.h"
#include "trips/trip.h"
#include "trips/triptexts.h"
#include "trips/visacheck.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace mivel::overview {

enum class Section { Today, Health, Work, Life, Trips };
// "today", "health", "work", "life", "trips" (the dashboard's section names).
[[nodiscard]] QString sectionName(Section section);

// One short row of a tile.
struct Line {
    QString lead;
    QString text;
    std::optional<QString> tint;
    std::optional<QString> brand;
    bool operator==(const Line &) const = default;
};

// A small labelled symbol.
struct Chip {
    QString symbol;
    QString text;
    QString tint;
    QString help;
    std::optional<QString> brand;
    bool operator==(const Chip &) const = default;
};

// How a tile's number is written.
struct Format {
    enum class Kind { Money, Count, Hours, Percent, Kcal };
    Kind kind = Kind::Count;
    QString currency; // the currency text of money ("€"); empty otherwise
    bool operator==(const Format &) const = default;
    [[nodiscard]] static Format money(const QString &currency) { return {Kind::Money, currency}; }
    // count and kcal: rounded, grouped ("1,840"); hours: "0 h" at 0 or less, else `hoursText`;
    // percent: rounded plain digits and "%"; money: as `moneyString` writes it (the currency's
    // sign where the locale puts it, "EUR" read as "€"), whole from 100 up ("€12.50", "€1,250").
    // A number that isn't finite reads as 0.
    [[nodiscard]] QString text(double number, const QLocale &locale = QLocale()) const;
};

struct Tile {
    enum class State { Loading, Empty, Ready };
    QString id;
    Section section = Section::Today;
    QString title;
    QString symbol;
    QString tint;
    State state = State::Ready;
    std::optional<double> number;
    Format format;
    QString value;
    QString unit;
    QString detail;
    std::optional<double> progress; // 0…1
    QList<double> bars;             // oldest first
    QList<Line> lines;              // three at most
    std::optional<QUrl> photo;
    QStringList route; // from, to
    std::optional<QString> focus;
    QMap<QString, int> counts; // open promises by area ("work", "life", "trip")
    std::optional<Chip> alert;
    bool operator==(const Tile &) const = default;

    // The number in its format, else the value text.
    [[nodiscard]] QString displayValue(const QLocale &locale = QLocale()) const;
    // What stands for the tile on its section's card; none unless ready.
    [[nodiscard]] std::optional<Chip> chip(const QLocale &locale = QLocale()) const;
};

struct Summary {
    Section section = Section::Health;
    Tile primary;
    QList<Chip> chips;
    bool operator==(const Summary &) const = default;
};

// The training the training tile reads: the weekly totals ending with the current week, the
// recent workouts (most recent first), this week's count and the usual weekly minutes.
struct TrainingWeek {
    double minutes = 0;
    int sessions = 0;
    bool operator==(const TrainingWeek &) const = default;
};
struct Workout {
    QDateTime start;
    QString sport;
    bool operator==(const Workout &) const = default;
};
struct Training {
    QList<TrainingWeek> weeks;
    QList<Workout> recent;
    int thisWeek = 0;
    std::optional<double> usualMinutes;
    bool operator==(const Training &) const = default;
};

// Everything the builders read. A part whose source isn't there stays at its default (an
// absent optional reads as loading for the parts that have one, an empty list as nothing kept).
struct Inputs {
    QDateTime now;
    TripClock clock; // the user's zone, locale and clock format
    std::optional<brief::Brief> brief;
    health::Readiness readiness;
    QList<double> recoveryWeek;
    bool healthHolding = false;
    Training training;
    QList<food::Meal> meals; // today's
    food::NutritionGoals goals;
    bool hideCalories = false;
    std::optional<QUrl> mealPhoto;
    bool memoryOn = false;
    std::optional<QList<day::WorkDay>> week; // ending with today, oldest first
    std::optional<MoneySummary> money;
    QList<Subscription> upcoming;
    QList<LifeDocument> documents;
    std::optional<QList<Trip>> trips;
    std::optional<QList<brief::Promise>> promises;
    QList<health::LabMarker> markers; // the latest of each marker
    QHash<QString, VisaCheck::EntryFlag> entry; // by Trip::id
};

// ---- tiles ----
// The eleven tiles in their fixed order: today, todo, recovery, training, food, work, money,
// documents, trip, promises, blood.
[[nodiscard]] QList<Tile> tiles(const Inputs &in);
[[nodiscard]] Tile todayTile(const Inputs &in);
[[nodiscard]] Tile todoTile(const Inputs &in);
[[nodiscard]] Tile recoveryTile(const Inputs &in);
[[nodiscard]] Tile trainingTile(const Inputs &in);
[[nodiscard]] Tile foodTile(const Inputs &in);
[[nodiscard]] Tile workTile(const Inputs &in);
[[nodiscard]] Tile moneyTile(const Inputs &in);
[[nodiscard]] Tile documentsTile(const Inputs &in);
[[nodiscard]] Tile tripTile(const Inputs &in);
[[nodiscard]] Tile promisesTile(const Inputs &in);
[[nodiscard]] Tile bloodTile(const Inputs &in);

// ---- summaries ----
// Health, work, life, trips, in that order.
[[nodiscard]] QList<Summary> summaries(const QList<Tile> &tiles, const QLocale &locale = QLocale());
// The first ready tile of `ids`; none ready: the first id's tile.
[[nodiscard]] Tile primaryTile(const QStringList &ids, const QList<Tile> &tiles);
[[nodiscard]] const Tile *tile(const QString &id, const QList<Tile> &tiles);
// The open-promises chip of an area ("work", "life", "trip").
[[nodiscard]] std::optional<Chip> promiseChip(const QString &area, const QList<Tile> &tiles);

// ---- texts ----
// "2 events left · recovery 72% · 4 to do", first letter upper-cased; "Everything in one place."
[[nodiscard]] QString summaryLine(const QList<Tile> &tiles, const QLocale &locale = QLocale());
[[nodiscard]] std::optional<QString> summaryPhrase(const QString &id, const QList<Tile> &tiles,
                                                   const QLocale &locale = QLocale());
// "Any time", "Overdue", "Today", a short time today, else "Fri 14".
[[nodiscard]] QString dueLabel(const std::optional<QDateTime> &due, const QDateTime &reference, const TripClock &clock);
// "today", "tomorrow", "in 45 days", "in 2 months", "in 2 years", "yesterday", "3 days ago", "no date".
[[nodiscard]] QString expiryPhrase(const LifeDocument &document, const QDateTime &now, const QTimeZone &zone);
// "in 45 min", "in 3 h", "tomorrow", "in 4 days".
[[nodiscard]] QString departPhrase(const QDateTime &departs, const QDateTime &now, const QTimeZone &zone);

// ---- lines ----
[[nodiscard]] Line subscriptionLine(const Subscription &subscription, const QDateTime &now, const TripClock &clock);
// "To Anna · Send the slides", or the task alone without a person.
[[nodiscard]] QString promiseText(const brief::Promise &promise);
[[nodiscard]] Line markerLine(const health::LabMarker &marker, const QLocale &locale = QLocale());
// The first flagged trip's chip: "Visa needed" within two days of the first trip's departure
// (or without a place), else "Visa for Tokyo".
[[nodiscard]] std::optional<Chip> entryAlert(const QList<Trip> &trips, const QHash<QString, VisaCheck::EntryFlag> &entry);
// The promises by area key, each list in the given order; keys without promises are absent.
[[nodiscard]] QMap<QString, QList<brief::Promise>> promisesByArea(const QList<brief::Promise> &promises);

// Halves away from zero.
[[nodiscard]] qint64 rounded(double x);

} // namespace mivel::overview
