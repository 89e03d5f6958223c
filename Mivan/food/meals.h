#pragma once

// The food log's values: one food (`FoodItem`, energy in kcal, protein, carbs, fat, fiber and
// sugar in g, sodium in mg, its portion in g or, for a drink, ml), a logged meal (`Meal`), summed
// nutrients (`Nutrients`), and the small operations on them: a meal's totals, a food moved to a
// new amount with its nutrients in proportion, the corrections the phone sends for a meal's
// foods (by position: a new amount or removed), the portion text and the tool replies' fields.
// Whole numbers round halves away from zero. Plain values; safe on any thread.
//
// JSON: a food {"name", "grams"?, "ml"?, "calories", "protein", "carbs", "fat", "fiber"?,
// "sugar"?, "sodium"?}, an unset field left out (null reads as unset); a meal {"id" (upper-case
// UUID), "date", "kind" ("breakfast", "lunch", "dinner", "snack"), "title", "items", "photo"?,
// "note"}, every key but "photo" required.

#include "app/jsoncodec.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace mivel::food {

struct FoodItem {
    QString name;
    std::optional<double> grams;
    std::optional<double> ml;
    double calories = 0;
    double protein = 0;
    double carbs = 0;
    double fat = 0;
    std::optional<double> fiber;
    std::optional<double> sugar;
    std::optional<double> sodium;

    bool operator==(const FoodItem &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("name", &FoodItem::name),       json::field("grams", &FoodItem::grams),
                          json::field("ml", &FoodItem::ml),           json::field("calories", &FoodItem::calories),
                          json::field("protein", &FoodItem::protein), json::field("carbs", &FoodItem::carbs),
                          json::field("fat", &FoodItem::fat),         json::field("fiber", &FoodItem::fiber),
                          json::field("sugar", &FoodItem::sugar),     json::field("sodium", &FoodItem::sodium)};
    }

    // "250 ml" when ml is set, else "83 g" when grams is; none without either.
    [[nodiscard]] std::optional<QString> portion() const;
    // Moved to `amount` (its ml when set, else its grams; grams without either): the nutrients
    // in proportion when the old amount was above 0 and the new one finite and not negative,
    // else unchanged.
    [[nodiscard]] FoodItem scaled(double amount) const;
    // Every number finite (none can be written to a file otherwise).
    [[nodiscard]] bool isFinite() const;
};

struct Nutrients {
    double calories = 0;
    double protein = 0;
    double carbs = 0;
    double fat = 0;
    double fiber = 0;
    double sugar = 0;
    double sodium = 0;
    bool operator==(const Nutrients &) const = default;
    Nutrients &operator+=(const Nutrients &other);

    // An unset fiber, sugar or sodium adds 0.
    [[nodiscard]] static Nutrients total(const QList<FoodItem> &items);
    // {"calories", "protein_g", "carbs_g", "fat_g", "fiber_g", "sugar_g", "sodium_mg"}, each whole
    // (a value that isn't finite as 0).
    [[nodiscard]] QJsonObject jsonFields() const;
};

// One correction of a meal's food, by position, as the phone sends it.
struct MealEdit {
    std::optional<int> grams;
    std::optional<int> ml;
    std::optional<bool> removed;
    bool operator==(const MealEdit &) const = default;
};

struct Meal {
    enum class Kind { Breakfast, Lunch, Dinner, Snack };

    QUuid id = QUuid::createUuid();
    QDateTime date;
    Kind kind = Kind::Snack;
    QString title;
    QList<FoodItem> items;
    std::optional<QString> photo; // "<ID>.jpg" in the photo folder
    QString note;
    // The ids of the phone's corrections made to it, newest last (at most kMostCorrections), so
    // one sent again, also after a restart, changes nothing: its edits go by position.
    std::optional<QList<QUuid>> corrections;
    static constexpr qsizetype kMostCorrections = 20;

    bool operator==(const Meal &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &Meal::id),       json::field("date", &Meal::date),
                          json::field("kind", &Meal::kind),   json::field("title", &Meal::title),
                          json::field("items", &Meal::items), json::field("photo", &Meal::photo),
                          json::field("note", &Meal::note),   json::field("corrections", &Meal::corrections)};
    }

    [[nodiscard]] Nutrients total() const { return Nutrients::total(items); }
    // The phone's corrections applied by position; none when no food is left (the meal goes).
    [[nodiscard]] std::optional<Meal> applyingEdits(const QList<MealEdit> &edits) const;
    // A valid date and every number finite.
    [[nodiscard]] bool isWritable() const;

    [[nodiscard]] static QString kindName(Kind kind); // "breakfast", ...
    [[nodiscard]] static std::optional<Kind> kindFromName(const QString &name);
    // The photo's file name for a meal: the id in upper case and ".jpg".
    [[nodiscard]] static QString photoName(const QUuid &id);
};

// The file's content: the meals that read and, after them, the records that didn't.
struct MealLog {
    QList<Meal> meals;
    QJsonArray unread;
    bool operator==(const MealLog &) const = default;
};

} // namespace mivel::food

namespace mivel::json {
template<>
struct EnumNames<food::Meal::Kind> {
    static constexpr std::pair<food::Meal::Kind, const char *> values[] = {
        {food::Meal::Kind::Breakfast, "breakfast"},
        {food::Meal::Kind::Lunch, "lunch"},
        {food::Meal::Kind::Dinner, "dinner"},
        {food::Meal::Kind::Snack, "snack"},
    };
};
} // namespace mivel::json

namespace mivel::json {
template<>
struct Codec<food::MealLog> {
    static Result<QJsonValue> encode(const food::MealLog &log, const Options &o);
    static Result<food::MealLog> decode(const QJsonValue &v, const Options &o);
};
} // namespace mivel::json
