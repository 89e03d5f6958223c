#pragma once

// The records that the brief, meal, promise and trip cards carry unchanged. They belong to the
// daily brief, food and trips areas, which sit above the agent and therefore keep these cards'
// records here; those areas add their own fields to them. Only what the chat reads of them is
// here today.

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace mivel {

// The daily brief (the payload of a brief card).
struct DailyBrief {
    struct Weather {
        int temperature = 0; // degrees, as the brief shows them
        QString summary;      // "Partly cloudy"
        bool operator==(const Weather &) const = default;
    };
    struct Event {
        QString title;
        QDateTime start;
        bool operator==(const Event &) const = default;
    };
    struct Reminder {
        QString title;
        std::optional<QDateTime> due;
        bool operator==(const Reminder &) const = default;
    };
    struct Mail {
        int unread = 0;
        bool operator==(const Mail &) const = default;
    };
    // A promise the user made to someone (the payload of a promise card).
    struct Promise {
        QString text;
        QString source; // where it was made ("Mail", "Slack")
        QString to;     // whom it was made to; may be empty
        bool operator==(const Promise &) const = default;
    };

    QString greeting;
    QDateTime date;
    std::optional<Weather> weather;
    QList<Event> events;
    QList<Reminder> reminders;
    std::optional<Mail> mail;

    // The one-line summary: "14° partly cloudy · 3 events · 2 due · 5 unread"; the parts that
    // don't apply are left out ("no events" when there are none).
    [[nodiscard]] QString summary() const;

    bool operator==(const DailyBrief &) const = default;
};

// One food item of a meal, with its nutrients (grams, sodium in milligrams).
struct FoodItem {
    QString name;
    double calories = 0;
    double protein = 0;
    double carbs = 0;
    double fat = 0;
    std::optional<double> fiber;
    std::optional<double> sugar;
    std::optional<double> sodium;
    bool operator==(const FoodItem &) const = default;
};

struct Nutrients {
    double calories = 0;
    double protein = 0;
    double carbs = 0;
    double fat = 0;
    double fiber = 0;
    double sugar = 0;
    double sodium = 0;

    // The sums over the items; an absent fiber, sugar or sodium counts 0.
    [[nodiscard]] static Nutrients total(const QList<FoodItem> &items);
    bool operator==(const Nutrients &) const = default;
};

// One logged meal (the payload of a meal card).
struct Meal {
    QString title;
    QList<FoodItem> items;
    bool operator==(const Meal &) const = default;
};

// One leg of a trip (the payload of a trip card).
struct Trip {
    enum class Kind { Flight, Train };
    struct Place {
        QString code;                // airport or station code
        std::optional<QString> city;
        bool operator==(const Place &) const = default;
    };

    Kind kind = Kind::Flight;
    QString number; // "LH 1234"; may be empty
    QDateTime departs;
    std::optional<Place> from;
    std::optional<Place> to;

    // "Flight to Rome" when both places are known, else "Train ICE 591", else "Flight".
    [[nodiscard]] QString title() const;
    bool operator==(const Trip &) const = default;
};

} // namespace mivel
