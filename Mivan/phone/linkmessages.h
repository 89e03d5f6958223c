#pragma once

// The two message types of a link: LinkRequest (phone to computer) and LinkEvent (computer to
// phone). Each is an object with one member named after the case, holding an object with the
// case's values; the three snapshot events hold their snapshot under "_0". Reading needs exactly
// one member that names a case (others are ignored), else it fails with kKeyCountError.

#include "phone/linkrecords.h"

namespace mivel::phone {

namespace request {

struct Today {
    static constexpr const char *kName = "today";
    static auto jsonFields() { return std::tuple<>{}; }
    friend bool operator==(const Today &, const Today &) = default;
};
struct Health {
    static constexpr const char *kName = "health";
    static auto jsonFields() { return std::tuple<>{}; }
    friend bool operator==(const Health &, const Health &) = default;
};
struct Money {
    static constexpr const char *kName = "money";
    static auto jsonFields() { return std::tuple<>{}; }
    friend bool operator==(const Money &, const Money &) = default;
};
struct Ask {
    static constexpr const char *kName = "ask";
    Identifier id;
    QString text;
    std::optional<Bytes> photo;
    static auto jsonFields() { return std::tuple{field("id", &Ask::id), field("text", &Ask::text), field("photo", &Ask::photo)}; }
    friend bool operator==(const Ask &, const Ask &) = default;
};
struct Photo {
    static constexpr const char *kName = "photo";
    Identifier id;
    Bytes image;
    static auto jsonFields() { return std::tuple{field("id", &Photo::id), field("image", &Photo::image)}; }
    friend bool operator==(const Photo &, const Photo &) = default;
};
struct Answer {
    static constexpr const char *kName = "answer";
    Identifier confirm;
    bool yes = false;
    static auto jsonFields() { return std::tuple{field("confirm", &Answer::confirm), field("yes", &Answer::yes)}; }
    friend bool operator==(const Answer &, const Answer &) = default;
};
struct HealthKit {
    static constexpr const char *kName = "healthKit";
    Identifier id;
    HealthBatch batch;
    static auto jsonFields() { return std::tuple{field("id", &HealthKit::id), field("batch", &HealthKit::batch)}; }
    friend bool operator==(const HealthKit &, const HealthKit &) = default;
};
struct Log {
    static constexpr const char *kName = "log";
    Identifier id;
    LogEntry entry;
    static auto jsonFields() { return std::tuple{field("id", &Log::id), field("entry", &Log::entry)}; }
    friend bool operator==(const Log &, const Log &) = default;
};
struct Choose {
    static constexpr const char *kName = "choose";
    Identifier id;
    QString key;
    QString choice;
    static auto jsonFields()
    {
        return std::tuple{field("id", &Choose::id), field("key", &Choose::key), field("choice", &Choose::choice)};
    }
    friend bool operator==(const Choose &, const Choose &) = default;
};
struct Unlog {
    static constexpr const char *kName = "unlog";
    Identifier id;
    Identifier log;
    static auto jsonFields() { return std::tuple{field("id", &Unlog::id), field("log", &Unlog::log)}; }
    friend bool operator==(const Unlog &, const Unlog &) = default;
};
struct EditMeal {
    static constexpr const char *kName = "editMeal";
    Identifier id;
    Identifier meal;
    QList<MealEdit> items;
    static auto jsonFields()
    {
        return std::tuple{field("id", &EditMeal::id), field("meal", &EditMeal::meal), field("items", &EditMeal::items)};
    }
    friend bool operator==(const EditMeal &, const EditMeal &) = default;
};

} // namespace request

namespace event {

struct Today {
    static constexpr const char *kName = "today";
    TodaySnapshot snapshot;
    static auto jsonFields() { return std::tuple{field("_0", &Today::snapshot)}; }
    friend bool operator==(const Today &, const Today &) = default;
};
struct Health {
    static constexpr const char *kName = "health";
    HealthSnapshot snapshot;
    static auto jsonFields() { return std::tuple{field("_0", &Health::snapshot)}; }
    friend bool operator==(const Health &, const Health &) = default;
};
struct Money {
    static constexpr const char *kName = "money";
    MoneySnapshot snapshot;
    static auto jsonFields() { return std::tuple{field("_0", &Money::snapshot)}; }
    friend bool operator==(const Money &, const Money &) = default;
};
struct PullHealth {
    static constexpr const char *kName = "pullHealth";
    static auto jsonFields() { return std::tuple<>{}; }
    friend bool operator==(const PullHealth &, const PullHealth &) = default;
};
struct Text {
    static constexpr const char *kName = "text";
    Identifier id;
    QString chunk;
    static auto jsonFields() { return std::tuple{field("id", &Text::id), field("chunk", &Text::chunk)}; }
    friend bool operator==(const Text &, const Text &) = default;
};
struct Meal {
    static constexpr const char *kName = "meal";
    Identifier id;
    MealSnapshot meal;
    static auto jsonFields() { return std::tuple{field("id", &Meal::id), field("meal", &Meal::meal)}; }
    friend bool operator==(const Meal &, const Meal &) = default;
};
struct Card {
    static constexpr const char *kName = "card";
    Identifier id;
    QString title;
    QString detail;
    QString symbol;
    static auto jsonFields()
    {
        return std::tuple{field("id", &Card::id), field("title", &Card::title), field("detail", &Card::detail),
                          field("symbol", &Card::symbol)};
    }
    friend bool operator==(const Card &, const Card &) = default;
};
struct Confirm {
    static constexpr const char *kName = "confirm";
    Identifier id;
    Identifier request;
    QString title;
    QString detail;
    QStringList items;
    static auto jsonFields()
    {
        return std::tuple{field("id", &Confirm::id), field("request", &Confirm::request), field("title", &Confirm::title),
                          field("detail", &Confirm::detail), field("items", &Confirm::items)};
    }
    friend bool operator==(const Confirm &, const Confirm &) = default;
};
struct Finished {
    static constexpr const char *kName = "finished";
    Identifier id;
    std::optional<QString> error;
    static auto jsonFields() { return std::tuple{field("id", &Finished::id), field("error", &Finished::error)}; }
    friend bool operator==(const Finished &, const Finished &) = default;
};

} // namespace event

using LinkRequest = Keyed<request::Today, request::Health, request::Money, request::Ask, request::Photo, request::Answer,
                          request::HealthKit, request::Log, request::Choose, request::Unlog, request::EditMeal>;
using LinkEvent = Keyed<event::Today, event::Health, event::Money, event::PullHealth, event::Text, event::Meal,
                        event::Card, event::Confirm, event::Finished>;

} // namespace mivel::phone
