// The meal editor's model: a new amount moves the food's numbers in proportion, the four numbers
// set as typed, text that isn't a number (or a negative one, or one beyond a food) refused with
// the row unchanged, new rows of 100 g and 0 kcal, rows taken out by their id, the live totals
// over every row, and the corrected meal: blank names left out (a line break isn't blank), the
// meal's id, time, photo and note passed through.
#include "food/mealcard.h"
#include "food/qml/mealeditormodel.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

using namespace mivel;
using namespace mivel::food;

namespace {

Meal lunch()
{
    Meal meal;
    meal.title = QStringLiteral("Pasta");
    meal.kind = Meal::Kind::Lunch;
    meal.date = QDateTime(QDate(2025, 3, 30), QTime(13, 0), QTimeZone("Europe/Berlin"));
    meal.photo = Meal::photoName(meal.id);
    meal.note = QStringLiteral("with friends");
    meal.items = {FoodItem{QStringLiteral("Pasta"), 200.0, std::nullopt, 300, 10, 60, 2, 4.0, 2.0, 10.0},
                  FoodItem{QStringLiteral("Juice"), std::nullopt, 200.0, 100, 1, 24, 0, {}, 20.0, {}}};
    return meal;
}

QString idOf(const MealEditorModel &model, int row)
{
    return model.rows().at(row).id.toString(QUuid::WithoutBraces);
}

class MealEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        model.start(meal);
    }
    Meal meal = lunch();
    MealEditorModel model;
};

} // namespace

TEST_F(MealEditorTest, StartsFromACopyOfTheMealWithOneRowPerFood)
{
    ASSERT_TRUE(model.valid());
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_NE(model.rows()[0].id, model.rows()[1].id);
    EXPECT_EQ(model.rows()[1].item, meal.items[1]);
    EXPECT_EQ(model.data(model.index(1), MealEditorModel::AmountRole).toString(), QStringLiteral("200"));
    EXPECT_EQ(model.data(model.index(1), MealEditorModel::UnitRole).toString(), QStringLiteral("ml"));
    EXPECT_EQ(model.title(), QStringLiteral("Pasta"));
    EXPECT_EQ(model.kind(), 1);
    EXPECT_EQ(model.totalCalories(), QStringLiteral("400"));
    EXPECT_EQ(model.totalDetail(), QStringLiteral("kcal \u00B7 11 g protein \u00B7 84 g carbs \u00B7 2 g fat"));
    EXPECT_FALSE(model.edited());
}

TEST_F(MealEditorTest, ANewAmountMovesEveryNumberOfThatFood)
{
    // 200 ml of juice at 100 kcal to 300 ml: 150 kcal, its grams (none) untouched.
    ASSERT_TRUE(model.setAmount(idOf(model, 1), QStringLiteral("300")));
    const FoodItem juice = model.rows()[1].item;
    EXPECT_EQ(juice.ml, 300.0);
    EXPECT_EQ(juice.grams, std::nullopt);
    EXPECT_DOUBLE_EQ(juice.calories, 150);
    EXPECT_DOUBLE_EQ(juice.carbs, 36);
    EXPECT_DOUBLE_EQ(*juice.sugar, 30);
    EXPECT_EQ(model.rows()[0].item, meal.items[0]) << "the other food stays";
    EXPECT_EQ(model.totalCalories(), QStringLiteral("450"));
    // The locale's grouping reads: 1,000 g of pasta is five times the 200.
    ASSERT_TRUE(model.setAmount(idOf(model, 0), QStringLiteral("1,000")));
    EXPECT_DOUBLE_EQ(model.rows()[0].item.calories, 1500);
    EXPECT_DOUBLE_EQ(*model.rows()[0].item.sodium, 50);
    EXPECT_TRUE(model.edited());
}

// An amount of 0 or below (or "nan") is none of the food: the amount and every number it moves
// go to 0, and a later amount moves nothing (there is nothing to scale from).
TEST_F(MealEditorTest, AnAmountOfNoneOrBelowIsNone)
{
    for (const char *typed : {"0", "-50", "nan"}) {
        SCOPED_TRACE(typed);
        MealEditorModel editor;
        editor.start(meal);
        const QString juice = idOf(editor, 1);
        ASSERT_TRUE(editor.setAmount(juice, QString::fromLatin1(typed)));
        FoodItem item = editor.rows()[1].item;
        EXPECT_EQ(item.ml, 0.0);
        EXPECT_EQ(item.calories, 0);
        EXPECT_EQ(item.carbs, 0);
        EXPECT_EQ(item.sugar, 0.0);
        EXPECT_EQ(editor.totalCalories(), QStringLiteral("300")) << "the pasta alone";
        EXPECT_EQ(editor.data(editor.index(1), MealEditorModel::AmountRole).toDouble(), 0);
        ASSERT_TRUE(editor.setAmount(juice, QStringLiteral("250")));
        item = editor.rows()[1].item;
        EXPECT_EQ(item.ml, 250.0);
        EXPECT_EQ(item.calories, 0);
    }
}

TEST_F(MealEditorTest, NumbersThatArentAmountsOrNutrientsAreRefusedAndChangeNothing)
{
    const QString pasta = idOf(model, 0);
    const struct {
        const char *field; // "" for the amount
        const char *text;
    } refused[] = {
        {"", "abc"},        {"", ""},            {"", "inf"},          {"", "5001"},     {"calories", "-1"},
        {"calories", "x"},  {"calories", "10001"},
        {"protein", "-0.5"}, {"carbs", "1e400"}, {"fat", "2001"},      {"fiber", "3"},  {"calories", "nan"},
    };
    for (const auto &c : refused) {
        const QString text = QString::fromLatin1(c.text);
        const bool taken = *c.field ? model.setNumber(pasta, QString::fromLatin1(c.field), text) : model.setAmount(pasta, text);
        EXPECT_FALSE(taken) << c.field << " " << c.text;
        EXPECT_EQ(model.rows()[0].item, meal.items[0]) << c.field << " " << c.text;
    }
    EXPECT_FALSE(model.setAmount(QStringLiteral("not-a-row"), QStringLiteral("10")));
    EXPECT_FALSE(model.edited());
}

TEST_F(MealEditorTest, TheFourNumbersAreSetAsTyped)
{
    const QString juice = idOf(model, 1);
    ASSERT_TRUE(model.setNumber(juice, QStringLiteral("calories"), QStringLiteral("90.5")));
    ASSERT_TRUE(model.setNumber(juice, QStringLiteral("protein"), QStringLiteral("0")));
    ASSERT_TRUE(model.setNumber(juice, QStringLiteral("carbs"), QStringLiteral(" 21 ")));
    ASSERT_TRUE(model.setNumber(juice, QStringLiteral("fat"), QStringLiteral("0.25")));
    const FoodItem item = model.rows()[1].item;
    EXPECT_DOUBLE_EQ(item.calories, 90.5);
    EXPECT_DOUBLE_EQ(item.protein, 0);
    EXPECT_DOUBLE_EQ(item.carbs, 21);
    EXPECT_DOUBLE_EQ(item.fat, 0.25);
    EXPECT_EQ(item.ml, 200.0) << "the amount stays";
    // One fraction digit at most in the field; halves away from zero in the totals.
    EXPECT_EQ(model.data(model.index(1), MealEditorModel::CaloriesRole).toString(), QStringLiteral("90.5"));
    EXPECT_EQ(model.data(model.index(1), MealEditorModel::FatRole).toString(), QStringLiteral("0.3"));
    EXPECT_EQ(model.totalCalories(), QStringLiteral("391"));
}

TEST_F(MealEditorTest, AddedRowsAre100GramsOfNothingAndRowsGoByTheirId)
{
    const QString added = model.addRow();
    ASSERT_EQ(model.rowCount(), 3);
    const FoodItem fresh = model.rows()[2].item;
    EXPECT_EQ(fresh.name, QString());
    EXPECT_EQ(fresh.grams, 100.0);
    EXPECT_EQ(fresh.ml, std::nullopt);
    EXPECT_EQ(fresh.calories, 0);
    EXPECT_EQ(fresh.fiber, std::nullopt);
    EXPECT_EQ(model.data(model.index(2), MealEditorModel::AmountRole).toString(), QStringLiteral("100"));
    EXPECT_EQ(model.data(model.index(2), MealEditorModel::UnitRole).toString(), QStringLiteral("g"));
    EXPECT_EQ(model.data(model.index(2), MealEditorModel::IdRole).toString(), added);
    // An amount for a food of 0 kcal moves nothing but the amount.
    ASSERT_TRUE(model.setAmount(added, QStringLiteral("50")));
    EXPECT_EQ(model.rows()[2].item.grams, 50.0);

    model.removeRow(idOf(model, 0));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.rows()[0].item.name, QStringLiteral("Juice"));
    EXPECT_EQ(model.rows()[1].id.toString(QUuid::WithoutBraces), added);
    EXPECT_EQ(model.totalCalories(), QStringLiteral("100"));

    while (model.canAdd())
        model.addRow();
    EXPECT_EQ(model.rowCount(), 50) << "no more foods than a meal may hold";
    EXPECT_EQ(model.addRow(), QString());
}

TEST_F(MealEditorTest, TheResultLeavesOutBlankNamesAndKeepsTheRestOfTheMeal)
{
    model.setTitle(QStringLiteral("  Pasta night"));
    model.setKind(2);
    model.setName(idOf(model, 1), QStringLiteral(" \t "));
    const QString lineBreak = model.addRow();
    model.setName(lineBreak, QStringLiteral("\n"));
    const QString spaced = model.addRow();
    model.setName(spaced, QStringLiteral(" Bread "));
    model.setNumber(spaced, QStringLiteral("calories"), QStringLiteral("80"));
    EXPECT_EQ(model.totalCalories(), QStringLiteral("480")) << "the totals count blank rows too";

    const std::optional<Meal> result = mealOfPayload(model.result());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->id, meal.id);
    EXPECT_EQ(result->date, meal.date);
    EXPECT_EQ(result->photo, meal.photo);
    EXPECT_EQ(result->note, meal.note);
    EXPECT_EQ(result->title, QStringLiteral("  Pasta night")) << "the title as typed";
    EXPECT_EQ(result->kind, Meal::Kind::Dinner);
    ASSERT_EQ(result->items.size(), 3);
    EXPECT_EQ(result->items[0], meal.items[0]);
    EXPECT_EQ(result->items[1].name, QStringLiteral("\n"));
    EXPECT_EQ(result->items[2].name, QStringLiteral(" Bread ")) << "kept names aren't trimmed";
    EXPECT_EQ(result->items[2].calories, 80);
    model.setKind(7);
    EXPECT_EQ(model.kind(), 2) << "no such kind";
}

TEST_F(MealEditorTest, NothingToSaveWithoutANamedFood)
{
    model.setName(idOf(model, 0), QStringLiteral(" "));
    EXPECT_TRUE(model.canSave());
    model.setName(idOf(model, 1), QString());
    EXPECT_FALSE(model.canSave());
    EXPECT_FALSE(model.result().isValid());
    model.removeRow(idOf(model, 0));
    model.removeRow(idOf(model, 0));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canSave());
    // A payload that isn't a meal: no editor.
    model.setValue(QVariantMap{{QStringLiteral("meal"), QStringLiteral("soup")}});
    EXPECT_FALSE(model.valid());
    EXPECT_FALSE(model.canAdd());
}
