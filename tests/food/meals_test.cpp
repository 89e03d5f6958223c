// The meal records: totals, portions, a food moved to a new amount, the phone's corrections, the
// tool replies' whole numbers, and the JSON form (unset fields left out, null read as unset, a
// missing note or an unknown kind refused).
#include "food/meals.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;
using namespace mivel::food;

namespace {

FoodItem item(const char *name, std::optional<double> grams, std::optional<double> ml, double calories,
              double protein = 0, std::optional<double> fiber = std::nullopt)
{
    FoodItem made;
    made.name = QString::fromUtf8(name);
    made.grams = grams;
    made.ml = ml;
    made.calories = calories;
    made.protein = protein;
    made.carbs = 10;
    made.fat = 5;
    made.fiber = fiber;
    return made;
}

} // namespace

TEST(Meals, TotalsAndPortions)
{
    EXPECT_EQ(Nutrients::total({}), Nutrients{});
    FoodItem bread = item("bread", 80, std::nullopt, 200, 7);
    bread.sugar = 3;
    const Nutrients sum = Nutrients::total({bread, item("milk", std::nullopt, 250, 120, 8, 1.5)});
    EXPECT_EQ(sum, (Nutrients{320, 15, 20, 10, 1.5, 3, 0})) << "unset fiber and sodium add 0";

    EXPECT_EQ(item("juice", 260, 250, 0).portion(), QStringLiteral("250 ml"));
    EXPECT_EQ(item("cheese", 82.5, std::nullopt, 0).portion(), QStringLiteral("83 g"));
    EXPECT_EQ(item("stew", std::nullopt, std::nullopt, 0).portion(), std::nullopt);
    EXPECT_EQ(item("odd", std::numeric_limits<double>::infinity(), std::nullopt, 0).portion(), QStringLiteral("0 g"));

    const QJsonObject fields = Nutrients{512.5, 30.4, 0, 0, 12.5, 0, std::nan("")}.jsonFields();
    EXPECT_EQ(fields.value("calories").toDouble(), 513);
    EXPECT_EQ(fields.value("fiber_g").toDouble(), 13);
    EXPECT_EQ(fields.value("protein_g").toDouble(), 30);
    EXPECT_EQ(fields.value("sodium_mg").toDouble(), 0) << "not a number is written as 0, never null";
    EXPECT_EQ(fields.size(), 7);
}

TEST(Meals, ScalingAFood)
{
    const FoodItem rice = item("rice", 100, std::nullopt, 200, 4, 1);
    const struct {
        const char *what;
        FoodItem from;
        double to;
        std::optional<double> grams;
        std::optional<double> ml;
        double calories;
        std::optional<double> fiber;
    } cases[] = {
        {"100 g to 150 g", rice, 150, 150, std::nullopt, 300, 1.5},
        {"to 0", rice, 0, 0, std::nullopt, 0, 0},
        {"negative: amount only", rice, -20, -20, std::nullopt, 200, 1},
        {"not a number: amount only", rice, NAN, NAN, std::nullopt, 200, 1},
        {"no amount: grams set, nutrients kept", item("stew", std::nullopt, std::nullopt, 300), 150, 150, std::nullopt,
         300, std::nullopt},
        {"0 g: nutrients kept", item("air", 0, std::nullopt, 50), 150, 150, std::nullopt, 50, std::nullopt},
        {"a drink moves its ml", item("milk", 258, 250, 120), 500, 258, 500, 240, std::nullopt},
    };
    for (const auto &c : cases) {
        const FoodItem out = c.from.scaled(c.to);
        if (c.grams && std::isnan(*c.grams))
            EXPECT_TRUE(out.grams && std::isnan(*out.grams)) << c.what;
        else
            EXPECT_EQ(out.grams, c.grams) << c.what;
        EXPECT_EQ(out.ml, c.ml) << c.what;
        EXPECT_DOUBLE_EQ(out.calories, c.calories) << c.what;
        EXPECT_EQ(out.fiber, c.fiber) << c.what;
        EXPECT_EQ(out.name, c.from.name) << c.what;
        EXPECT_FALSE(out.sugar) << c.what << ": an unset nutrient stays unset";
    }
}

TEST(Meals, ThePhonesCorrections)
{
    Meal meal;
    meal.date = QDateTime(QDate(2026, 3, 5), QTime(12, 30), QTimeZone::utc());
    meal.items = {item("cola", std::nullopt, 250, 100), item("chicken", 100, std::nullopt, 165, 31)};

    EXPECT_FALSE(meal.applyingEdits({{std::nullopt, std::nullopt, true}, {std::nullopt, std::nullopt, true}}))
        << "nothing left: the meal goes";

    const std::optional<Meal> one = meal.applyingEdits({{330, std::nullopt, std::nullopt}});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->items[0].ml, 330) << "a drink takes the grams as ml";
    EXPECT_DOUBLE_EQ(one->items[0].calories, 132);
    EXPECT_EQ(one->items[1], meal.items[1]) << "no edit for the second food";

    const std::optional<Meal> two = meal.applyingEdits({{}, {std::nullopt, 120, false}});
    ASSERT_TRUE(two);
    EXPECT_EQ(two->items[1].grams, 120);
    EXPECT_DOUBLE_EQ(two->items[1].calories, 198);
    EXPECT_DOUBLE_EQ(two->items[1].protein, 37.2);

    const std::optional<Meal> negative = meal.applyingEdits({{-5, std::nullopt, std::nullopt}, {}, {10, 10, false}});
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->items, meal.items) << "a negative amount and edits past the end change nothing";

    Meal stew = meal;
    stew.items = {item("stew", std::nullopt, std::nullopt, 300)};
    const std::optional<Meal> weighed = stew.applyingEdits({{250, std::nullopt, std::nullopt}});
    ASSERT_TRUE(weighed);
    EXPECT_EQ(weighed->items[0].grams, 250);
    EXPECT_EQ(weighed->items[0].calories, 300) << "no old amount: nutrients kept";
}

TEST(Meals, TheJsonForm)
{
    Meal meal;
    meal.date = QDateTime(QDate(2026, 3, 5), QTime(8, 0), QTimeZone::utc());
    meal.kind = Meal::Kind::Breakfast;
    meal.title = QStringLiteral("Porridge");
    meal.items = {item("oats", 60, std::nullopt, 230, 8)};
    const auto written = json::encode(meal);
    ASSERT_TRUE(written);
    const QJsonObject object = QJsonDocument::fromJson(*written).object();
    EXPECT_FALSE(object.contains("photo"));
    EXPECT_FALSE(object.value("items").toArray().first().toObject().contains("ml"));
    EXPECT_EQ(object.value("id").toString(), meal.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(object.value("kind").toString(), "breakfast");
    EXPECT_EQ(json::decode<Meal>(*written), meal);

    QJsonObject nullPhoto = object;
    nullPhoto.insert("photo", QJsonValue::Null);
    const auto read = json::decode<Meal>(QJsonDocument(nullPhoto).toJson());
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->photo);

    for (const auto &[what, change] : std::initializer_list<std::pair<const char *, std::function<void(QJsonObject &)>>>{
             {"no note", [](QJsonObject &o) { o.remove("note"); }},
             {"an unknown kind", [](QJsonObject &o) { o.insert("kind", "brunch"); }},
             {"a kind in capitals", [](QJsonObject &o) { o.insert("kind", "Lunch"); }},
             {"a food without fat", [](QJsonObject &o) {
                  QJsonArray items = o.value("items").toArray();
                  QJsonObject item = items[0].toObject();
                  item.remove("fat");
                  items[0] = item;
                  o.insert("items", items);
              }}}) {
        QJsonObject broken = object;
        change(broken);
        EXPECT_FALSE(json::decode<Meal>(QJsonDocument(broken).toJson())) << what;
    }
    Meal infinite = meal;
    infinite.items[0].calories = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(infinite.isWritable());
    EXPECT_TRUE(meal.isWritable());
}
