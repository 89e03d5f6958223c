#pragma once

// The records that ride inside link messages: the small records, the today, meal, health and
// money snapshots the computer sends, and the health batch and log entry the phone sends. Each
// member is written under its own name; optional members are left out when absent. Equality is
// member by member in declaration order (numbers by IEEE equality: NaN equals nothing).

#include "phone/linkjson.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace mivel::phone {

using json::field;

// ---- small records --------------------------------------------------------------------------

// The corrections of one meal item in an editMeal request; an empty object changes nothing.
struct MealEdit {
    std::optional<Whole> grams;
    std::optional<Whole> ml;
    std::optional<bool> removed;
    static auto jsonFields()
    {
        return std::tuple{field("grams", &MealEdit::grams), field("ml", &MealEdit::ml), field("removed", &MealEdit::removed)};
    }
    friend bool operator==(const MealEdit &, const MealEdit &) = default;
};

// One value logged today, which an unlog request names by its id.
struct NoteToday {
    Identifier id;
    QString kind;
    double value = 0;
    Instant date;
    static auto jsonFields()
    {
        return std::tuple{field("id", &NoteToday::id), field("kind", &NoteToday::kind), field("value", &NoteToday::value),
                          field("date", &NoteToday::date)};
    }
    friend bool operator==(const NoteToday &, const NoteToday &) = default;
};

// ---- today ----------------------------------------------------------------------------------

struct TodaySnapshot {
    struct Event {
        QString id;
        QString title;
        Instant start;
        Instant end;
        bool allDay = false;
        QString place;
        std::optional<QString> join;
        static auto jsonFields()
        {
            return std::tuple{field("id", &Event::id),         field("title", &Event::title),   field("start", &Event::start),
                              field("end", &Event::end),       field("allDay", &Event::allDay), field("place", &Event::place),
                              field("join", &Event::join)};
        }
        friend bool operator==(const Event &, const Event &) = default;
    };
    struct Renewal {
        QString title;
        QString when;
        QString symbol;
        static auto jsonFields()
        {
            return std::tuple{field("title", &Renewal::title), field("when", &Renewal::when), field("symbol", &Renewal::symbol)};
        }
        friend bool operator==(const Renewal &, const Renewal &) = default;
    };
    struct Line {
        QString symbol;
        QString title;
        QString detail;
        std::optional<Whole> step;
        static auto jsonFields()
        {
            return std::tuple{field("symbol", &Line::symbol), field("title", &Line::title), field("detail", &Line::detail),
                              field("step", &Line::step)};
        }
        friend bool operator==(const Line &, const Line &) = default;
    };
    struct BoardingPass {
        QString id;
        QString title;
        QString detail;
        std::optional<Instant> departs;
        QString format;
        QString code;
        std::optional<Bytes> wallet;
        static auto jsonFields()
        {
            return std::tuple{field("id", &BoardingPass::id),         field("title", &BoardingPass::title),
                              field("detail", &BoardingPass::detail), field("departs", &BoardingPass::departs),
                              field("format", &BoardingPass::format), field("code", &BoardingPass::code),
                              field("wallet", &BoardingPass::wallet)};
        }
        friend bool operator==(const BoardingPass &, const BoardingPass &) = default;
    };
    struct DayItem {
        QString key;
        QString symbol;
        QString title;
        QString why;
        QString tint;
        std::optional<bool> done;
        static auto jsonFields()
        {
            return std::tuple{field("key", &DayItem::key),   field("symbol", &DayItem::symbol), field("title", &DayItem::title),
                              field("why", &DayItem::why),   field("tint", &DayItem::tint),     field("done", &DayItem::done)};
        }
        friend bool operator==(const DayItem &, const DayItem &) = default;
    };
    struct SectionCard {
        struct Chip {
            QString symbol;
            QString text;
            QString tint;
            static auto jsonFields()
            {
                return std::tuple{field("symbol", &Chip::symbol), field("text", &Chip::text), field("tint", &Chip::tint)};
            }
            friend bool operator==(const Chip &, const Chip &) = default;
        };
        QString section;
        bool ready = false;
        QString label;
        QString value;
        QString unit;
        QString detail;
        std::optional<double> progress;
        QStringList route;
        QList<Chip> chips;
        static auto jsonFields()
        {
            return std::tuple{field("section", &SectionCard::section), field("ready", &SectionCard::ready),
                              field("label", &SectionCard::label),     field("value", &SectionCard::value),
                              field("unit", &SectionCard::unit),       field("detail", &SectionCard::detail),
                              field("progress", &SectionCard::progress), field("route", &SectionCard::route),
                              field("chips", &SectionCard::chips)};
        }
        friend bool operator==(const SectionCard &, const SectionCard &) = default;
    };
    struct TripCard {
        QString id;
        bool flight = false;
        QString title;
        QString carrier;
        QString number;
        QString from;
        QString fromCity;
        QString to;
        QString toCity;
        Instant departs;
        std::optional<Instant> arrives;
        QString seat;
        QString terminal;
        QString gate;
        QString booking;
        std::optional<QString> checkIn;
        std::optional<QString> visa;
        std::optional<QString> visaNeed;
        std::optional<QString> visaNote;
        std::optional<QString> visaSource;
        static auto jsonFields()
        {
            return std::tuple{field("id", &TripCard::id),           field("flight", &TripCard::flight),
                              field("title", &TripCard::title),     field("carrier", &TripCard::carrier),
                              field("number", &TripCard::number),   field("from", &TripCard::from),
                              field("fromCity", &TripCard::fromCity), field("to", &TripCard::to),
                              field("toCity", &TripCard::toCity),   field("departs", &TripCard::departs),
                              field("arrives", &TripCard::arrives), field("seat", &TripCard::seat),
                              field("terminal", &TripCard::terminal), field("gate", &TripCard::gate),
                              field("booking", &TripCard::booking), field("checkIn", &TripCard::checkIn),
                              field("visa", &TripCard::visa),       field("visaNeed", &TripCard::visaNeed),
                              field("visaNote", &TripCard::visaNote), field("visaSource", &TripCard::visaSource)};
        }
        friend bool operator==(const TripCard &, const TripCard &) = default;
    };

    QString greeting;
    Instant date;
    bool evening = false;
    QList<Event> events;
    QStringList todo;
    std::optional<QString> weather;
    std::optional<Whole> recovery;
    std::optional<QString> readiness;
    std::optional<QString> readinessTint;
    std::optional<double> sleepHours;
    std::optional<Whole> calories;
    std::optional<Whole> protein;
    Whole calorieGoal;
    Whole proteinGoal;
    std::optional<double> spentToday;
    std::optional<double> spentMonth;
    QString currency;
    QList<Renewal> renewals;
    std::optional<Instant> bedtime;
    std::optional<Instant> wake;
    std::optional<QString> bedtimeReason;
    std::optional<QList<Line>> parcels;
    std::optional<QList<Line>> looseEnds;
    std::optional<Line> trip;
    std::optional<QList<BoardingPass>> boardingPasses;
    std::optional<QList<Line>> week;
    std::optional<QList<DayItem>> yourDay;
    std::optional<QList<SectionCard>> sections;
    std::optional<QString> headline;
    std::optional<QString> noticed;
    std::optional<QList<TripCard>> trips;

    static auto jsonFields()
    {
        using T = TodaySnapshot;
        return std::tuple{field("greeting", &T::greeting),     field("date", &T::date),
                          field("evening", &T::evening),       field("events", &T::events),
                          field("todo", &T::todo),             field("weather", &T::weather),
                          field("recovery", &T::recovery),     field("readiness", &T::readiness),
                          field("readinessTint", &T::readinessTint), field("sleepHours", &T::sleepHours),
                          field("calories", &T::calories),     field("protein", &T::protein),
                          field("calorieGoal", &T::calorieGoal), field("proteinGoal", &T::proteinGoal),
                          field("spentToday", &T::spentToday), field("spentMonth", &T::spentMonth),
                          field("currency", &T::currency),     field("renewals", &T::renewals),
                          field("bedtime", &T::bedtime),       field("wake", &T::wake),
                          field("bedtimeReason", &T::bedtimeReason), field("parcels", &T::parcels),
                          field("looseEnds", &T::looseEnds),   field("trip", &T::trip),
                          field("boardingPasses", &T::boardingPasses), field("week", &T::week),
                          field("yourDay", &T::yourDay),       field("sections", &T::sections),
                          field("headline", &T::headline),     field("noticed", &T::noticed),
                          field("trips", &T::trips)};
    }
    friend bool operator==(const TodaySnapshot &, const TodaySnapshot &) = default;
};

// ---- meals and health -----------------------------------------------------------------------

struct MealSnapshot {
    struct Item {
        QString name;
        std::optional<Whole> grams;
        Whole calories;
        std::optional<Whole> ml;
        static auto jsonFields()
        {
            return std::tuple{field("name", &Item::name), field("grams", &Item::grams), field("calories", &Item::calories),
                              field("ml", &Item::ml)};
        }
        friend bool operator==(const Item &, const Item &) = default;
    };
    Identifier id;
    QString title;
    QString kind;
    Instant date;
    Whole calories;
    Whole protein;
    Whole carbs;
    Whole fat;
    QList<Item> items;
    std::optional<Bytes> photo;
    static auto jsonFields()
    {
        using T = MealSnapshot;
        return std::tuple{field("id", &T::id),         field("title", &T::title),  field("kind", &T::kind),
                          field("date", &T::date),     field("calories", &T::calories), field("protein", &T::protein),
                          field("carbs", &T::carbs),   field("fat", &T::fat),      field("items", &T::items),
                          field("photo", &T::photo)};
    }
    friend bool operator==(const MealSnapshot &, const MealSnapshot &) = default;
};

struct InsightSnapshot {
    QString id;
    QString title;
    QString detail;
    QString basis;
    QString symbol;
    QString tint;
    static auto jsonFields()
    {
        using T = InsightSnapshot;
        return std::tuple{field("id", &T::id),       field("title", &T::title),   field("detail", &T::detail),
                          field("basis", &T::basis), field("symbol", &T::symbol), field("tint", &T::tint)};
    }
    friend bool operator==(const InsightSnapshot &, const InsightSnapshot &) = default;
};

struct HealthHistory {
    struct Day {
        Instant day;
        std::optional<Whole> steps;
        std::optional<Whole> active;
        std::optional<double> weight;
        std::optional<double> sleep;
        std::optional<double> deep;
        std::optional<double> rem;
        std::optional<double> light;
        std::optional<Whole> sleepScore;
        std::optional<Whole> sleepEfficiency;
        std::optional<Whole> calories;
        std::optional<Whole> protein;
        std::optional<Whole> carbs;
        std::optional<Whole> fat;
        std::optional<Whole> water;
        std::optional<Whole> burned;
        static auto jsonFields()
        {
            return std::tuple{field("day", &Day::day),         field("steps", &Day::steps),
                              field("active", &Day::active),   field("weight", &Day::weight),
                              field("sleep", &Day::sleep),     field("deep", &Day::deep),
                              field("rem", &Day::rem),         field("light", &Day::light),
                              field("sleepScore", &Day::sleepScore), field("sleepEfficiency", &Day::sleepEfficiency),
                              field("calories", &Day::calories), field("protein", &Day::protein),
                              field("carbs", &Day::carbs),     field("fat", &Day::fat),
                              field("water", &Day::water),     field("burned", &Day::burned)};
        }
        friend bool operator==(const Day &, const Day &) = default;
    };
    struct Activity {
        QString id;
        QString title;
        Instant start;
        Whole minutes;
        std::optional<double> distance;
        std::optional<Whole> calories;
        QString symbol;
        static auto jsonFields()
        {
            return std::tuple{field("id", &Activity::id),           field("title", &Activity::title),
                              field("start", &Activity::start),     field("minutes", &Activity::minutes),
                              field("distance", &Activity::distance), field("calories", &Activity::calories),
                              field("symbol", &Activity::symbol)};
        }
        friend bool operator==(const Activity &, const Activity &) = default;
    };
    QList<Day> days;
    QList<Activity> activities;
    std::optional<double> sleepNeed;
    static auto jsonFields()
    {
        return std::tuple{field("days", &HealthHistory::days), field("activities", &HealthHistory::activities),
                          field("sleepNeed", &HealthHistory::sleepNeed)};
    }
    friend bool operator==(const HealthHistory &, const HealthHistory &) = default;
};

struct HealthSnapshot {
    struct Marker {
        QString name;
        QString value;
        QString unit;
        QString status;
        QString range;
        static auto jsonFields()
        {
            return std::tuple{field("name", &Marker::name),     field("value", &Marker::value), field("unit", &Marker::unit),
                              field("status", &Marker::status), field("range", &Marker::range)};
        }
        friend bool operator==(const Marker &, const Marker &) = default;
    };
    std::optional<Whole> recovery;
    std::optional<QString> readiness;
    std::optional<QString> readinessTint;
    std::optional<double> sleepHours;
    std::optional<Whole> hrv;
    std::optional<Whole> restingHR;
    std::optional<double> strain;
    std::optional<Whole> steps;
    Whole calories = 0;
    Whole protein = 0;
    Whole carbs = 0;
    Whole fat = 0;
    Whole calorieGoal = 2000;
    Whole proteinGoal = 90;
    QList<MealSnapshot> meals;
    QList<Marker> watch;
    std::optional<Instant> lastTest;
    std::optional<QList<InsightSnapshot>> insights;
    std::optional<Whole> forecast;
    std::optional<QString> forecastNote;
    std::optional<double> sleepDebt;
    std::optional<Instant> appleHealthThrough;
    std::optional<double> weight;
    std::optional<double> weightChange;
    std::optional<Whole> caffeineToday;
    std::optional<Whole> waterToday;
    std::optional<Whole> moodToday;
    std::optional<QList<NoteToday>> notesToday;
    std::optional<bool> editsMeals;
    std::optional<HealthHistory> history;
    static auto jsonFields()
    {
        using T = HealthSnapshot;
        return std::tuple{field("recovery", &T::recovery),       field("readiness", &T::readiness),
                          field("readinessTint", &T::readinessTint), field("sleepHours", &T::sleepHours),
                          field("hrv", &T::hrv),                 field("restingHR", &T::restingHR),
                          field("strain", &T::strain),           field("steps", &T::steps),
                          field("calories", &T::calories),       field("protein", &T::protein),
                          field("carbs", &T::carbs),             field("fat", &T::fat),
                          field("calorieGoal", &T::calorieGoal), field("proteinGoal", &T::proteinGoal),
                          field("meals", &T::meals),             field("watch", &T::watch),
                          field("lastTest", &T::lastTest),       field("insights", &T::insights),
                          field("forecast", &T::forecast),       field("forecastNote", &T::forecastNote),
                          field("sleepDebt", &T::sleepDebt),     field("appleHealthThrough", &T::appleHealthThrough),
                          field("weight", &T::weight),           field("weightChange", &T::weightChange),
                          field("caffeineToday", &T::caffeineToday), field("waterToday", &T::waterToday),
                          field("moodToday", &T::moodToday),     field("notesToday", &T::notesToday),
                          field("editsMeals", &T::editsMeals),   field("history", &T::history)};
    }
    friend bool operator==(const HealthSnapshot &, const HealthSnapshot &) = default;
};

// ---- money ----------------------------------------------------------------------------------

struct MoneySnapshot {
    struct Category {
        QString title;
        double spent = 0;
        double previous = 0;
        QString tint;
        QString symbol;
        static auto jsonFields()
        {
            return std::tuple{field("title", &Category::title), field("spent", &Category::spent),
                              field("previous", &Category::previous), field("tint", &Category::tint),
                              field("symbol", &Category::symbol)};
        }
        friend bool operator==(const Category &, const Category &) = default;
    };
    struct Merchant {
        QString name;
        double spent = 0;
        Whole count;
        static auto jsonFields()
        {
            return std::tuple{field("name", &Merchant::name), field("spent", &Merchant::spent), field("count", &Merchant::count)};
        }
        friend bool operator==(const Merchant &, const Merchant &) = default;
    };
    struct Payment {
        QString name;
        std::optional<double> amount;
        Instant date;
        std::optional<QString> currency;
        static auto jsonFields()
        {
            return std::tuple{field("name", &Payment::name), field("amount", &Payment::amount), field("date", &Payment::date),
                              field("currency", &Payment::currency)};
        }
        friend bool operator==(const Payment &, const Payment &) = default;
    };
    QString currency = QStringLiteral("€");
    double spent = 0;
    double previous = 0;
    QList<Category> categories;
    QList<Merchant> merchants;
    QList<Payment> upcoming;
    QStringList changes;
    QList<TodaySnapshot::Renewal> renewals;
    std::optional<QList<Payment>> bills;
    static auto jsonFields()
    {
        using T = MoneySnapshot;
        return std::tuple{field("currency", &T::currency),     field("spent", &T::spent),
                          field("previous", &T::previous),     field("categories", &T::categories),
                          field("merchants", &T::merchants),   field("upcoming", &T::upcoming),
                          field("changes", &T::changes),       field("renewals", &T::renewals),
                          field("bills", &T::bills)};
    }
    friend bool operator==(const MoneySnapshot &, const MoneySnapshot &) = default;
};

// ---- from the phone -------------------------------------------------------------------------

struct HealthBatch {
    struct Day {
        Instant day;
        std::map<QString, double> values;
        static auto jsonFields() { return std::tuple{field("day", &Day::day), field("values", &Day::values)}; }
        friend bool operator==(const Day &, const Day &) = default;
    };
    struct Reading {
        QString kind;
        Instant date;
        double value = 0;
        std::optional<double> second;
        static auto jsonFields()
        {
            return std::tuple{field("kind", &Reading::kind), field("date", &Reading::date), field("value", &Reading::value),
                              field("second", &Reading::second)};
        }
        friend bool operator==(const Reading &, const Reading &) = default;
    };
    struct Night {
        Instant start;
        Instant end;
        double asleep = 0;
        std::optional<double> deep;
        std::optional<double> rem;
        std::optional<double> awake;
        std::optional<double> core;
        std::optional<double> inBed;
        std::optional<Whole> wakeups;
        std::optional<double> heartRate;
        std::optional<double> hrv;
        std::optional<double> breathing;
        static auto jsonFields()
        {
            return std::tuple{field("start", &Night::start), field("end", &Night::end),       field("asleep", &Night::asleep),
                              field("deep", &Night::deep),   field("rem", &Night::rem),       field("awake", &Night::awake),
                              field("core", &Night::core),   field("inBed", &Night::inBed),   field("wakeups", &Night::wakeups),
                              field("heartRate", &Night::heartRate), field("hrv", &Night::hrv),
                              field("breathing", &Night::breathing)};
        }
        friend bool operator==(const Night &, const Night &) = default;
    };
    struct Workout {
        Instant start;
        Instant end;
        QString activity;
        std::optional<double> kcal;
        std::optional<double> distance;
        std::optional<double> avgHR;
        std::optional<double> maxHR;
        std::optional<QList<double>> zones;
        std::optional<double> elevation;
        static auto jsonFields()
        {
            return std::tuple{field("start", &Workout::start),       field("end", &Workout::end),
                              field("activity", &Workout::activity), field("kcal", &Workout::kcal),
                              field("distance", &Workout::distance), field("avgHR", &Workout::avgHR),
                              field("maxHR", &Workout::maxHR),       field("zones", &Workout::zones),
                              field("elevation", &Workout::elevation)};
        }
        friend bool operator==(const Workout &, const Workout &) = default;
    };
    QList<Day> days;
    QList<Reading> readings;
    QList<Night> nights;
    QList<Workout> workouts;
    QString source;
    std::optional<Instant> taken;
    static auto jsonFields()
    {
        using T = HealthBatch;
        return std::tuple{field("days", &T::days),     field("readings", &T::readings), field("nights", &T::nights),
                          field("workouts", &T::workouts), field("source", &T::source), field("taken", &T::taken)};
    }
    friend bool operator==(const HealthBatch &, const HealthBatch &) = default;
};

struct LogEntry {
    QString kind;
    double value = 0;
    std::optional<QString> note;
    Instant date;
    static auto jsonFields()
    {
        return std::tuple{field("kind", &LogEntry::kind), field("value", &LogEntry::value), field("note", &LogEntry::note),
                          field("date", &LogEntry::date)};
    }
    friend bool operator==(const LogEntry &, const LogEntry &) = default;
};

} // namespace mivel::phone
