// Meal corrections from the phone against changes made meanwhile: the correction reads, edits and
// writes the meal in one step under the store's lock, so renames made on this computer at the
// same moment all stay, and so does the correction.
#include "requests_support.h"

#include "food/mealstore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace mivel;
using namespace mivel::phone;

TEST(PhoneMealEdits, AChangeMadeWhileTheCorrectionRunsStays)
{
    fixture::Stores f;
    food::MealStore meals{std::nullopt, std::nullopt};
    PhoneRequests::Stores stores = f.stores();
    stores.meals = [&] { return &meals; };
    PhoneRequests requests(stores);
    fixture::Session session;

    for (int round = 0; round < 200; ++round) {
        food::Meal lunch;
        lunch.id = QUuid::createUuid();
        lunch.date = f.now.addSecs(-3600);
        lunch.kind = food::Meal::Kind::Lunch;
        food::FoodItem pasta;
        pasta.name = QStringLiteral("Pasta");
        pasta.grams = 200;
        pasta.calories = 300;
        food::FoodItem salad;
        salad.name = QStringLiteral("Salad");
        salad.grams = 100;
        salad.calories = 80;
        lunch.items = {pasta, salad};
        ASSERT_TRUE(meals.add(lunch));

        // On this computer the salad is renamed again and again while the phone halves the pasta:
        // each rename counts on from the name it finds, so a rename lost to the correction shows.
        std::atomic<bool> stop = false;
        std::atomic<int> renamed = 0;
        std::thread renaming([&] {
            while (!stop) {
                const auto counted = meals.update(lunch.id, [](food::Meal m) {
                    m.items[1].name = QStringLiteral("Salad %1").arg(m.items[1].name.mid(6).toInt() + 1);
                    return std::optional(m);
                });
                if (counted && *counted == food::MealStore::Updated::Replaced)
                    ++renamed;
            }
        });
        while (renamed < 3) // renaming is under way
            std::this_thread::yield();
        request::EditMeal edit;
        edit.id = Identifier(QUuid::createUuid());
        edit.meal = Identifier(lunch.id);
        edit.items = {MealEdit{Whole(100), std::nullopt, std::nullopt}};
        const bool answered = mivel::test::await(requests.handler()(edit, session.computer, QUuid::createUuid()));
        stop = true;
        renaming.join();
        ASSERT_TRUE(answered);
        const QList<LinkEvent> events = session.events();
        ASSERT_EQ(events.size(), 1);
        EXPECT_FALSE(events.first().as<event::Finished>()->error);

        const std::optional<food::Meal> kept = meals.meal(lunch.id);
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->items.size(), 2);
        ASSERT_EQ(kept->items[1].name, QStringLiteral("Salad %1").arg(renamed.load())) << "round " << round;
        ASSERT_EQ(kept->items[0].grams, std::optional<double>(100)) << "round " << round;
        ASSERT_TRUE(meals.remove(lunch.id));
    }
}

TEST(PhoneMealEdits, UpdateRemovesAMealLeftWithoutFoodAndRefusesAnUnwritableOne)
{
    food::MealStore meals{std::nullopt, std::nullopt};
    food::Meal lunch;
    lunch.date = QDateTime(QDate(2026, 3, 18), QTime(13, 0));
    food::FoodItem pasta;
    pasta.name = QStringLiteral("Pasta");
    pasta.grams = 200;
    lunch.items = {pasta};
    ASSERT_TRUE(meals.add(lunch));

    using Updated = food::MealStore::Updated;
    EXPECT_EQ(meals.update(QUuid::createUuid(), [](const food::Meal &m) { return std::optional(m); }), Updated::Missing);
    const auto unwritable = meals.update(lunch.id, [](food::Meal m) {
        m.date = QDateTime();
        return std::optional(m);
    });
    EXPECT_FALSE(unwritable);
    EXPECT_EQ(meals.meal(lunch.id), lunch) << "a refused edit changes nothing";
    EXPECT_EQ(meals.update(lunch.id, [](const food::Meal &) { return std::optional<food::Meal>(); }), Updated::Removed);
    EXPECT_FALSE(meals.meal(lunch.id));
}

// The phone's edits go by position, so a correction sent again must not run again: after a
// restart (nothing in memory) "removed" would drop the next food. The meal in its file says which
// corrections it has had; once a correction took the meal away, one sent again is refused.
TEST(PhoneMealEdits, ACorrectionSentAgainAfterARestartChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("meals.json"));
    fixture::Stores f;
    food::Meal lunch;
    lunch.date = f.now.addSecs(-3600);
    lunch.kind = food::Meal::Kind::Lunch;
    for (const char *name : {"Pasta", "Salad", "Bread"}) {
        food::FoodItem item;
        item.name = QString::fromLatin1(name);
        item.grams = 100;
        item.calories = 200;
        lunch.items << item;
    }
    food::Meal snack = lunch;
    snack.id = QUuid::createUuid();
    snack.kind = food::Meal::Kind::Snack;
    snack.items = {lunch.items[0]};
    {
        food::MealStore meals{file, std::nullopt};
        ASSERT_TRUE(meals.add(lunch));
        ASSERT_TRUE(meals.add(snack));
    }

    request::EditMeal dropFirst;
    dropFirst.id = Identifier(QUuid::createUuid());
    dropFirst.meal = Identifier(lunch.id);
    dropFirst.items = {MealEdit{std::nullopt, std::nullopt, true}};
    request::EditMeal dropSnack;
    dropSnack.id = Identifier(QUuid::createUuid());
    dropSnack.meal = Identifier(snack.id);
    dropSnack.items = {MealEdit{std::nullopt, std::nullopt, true}};

    struct Step {
        const char *what;
        const request::EditMeal *edit;
        QStringList lunch;                 // the lunch's foods afterwards
        bool snackKept;
        std::optional<QString> error;
    };
    const QString gone = QStringLiteral("That meal isn't on this computer any more.");
    const Step steps[] = {
        {"the correction", &dropFirst, {"Salad", "Bread"}, true, std::nullopt},
        {"sent again after a restart", &dropFirst, {"Salad", "Bread"}, true, std::nullopt},
        {"the snack's last food taken away", &dropSnack, {"Salad", "Bread"}, false, std::nullopt},
        {"that sent again after a restart", &dropSnack, {"Salad", "Bread"}, false, gone},
    };
    for (const Step &step : steps) {
        // Each step is a fresh start: its own store read from the file and its own requests.
        food::MealStore meals{file, std::nullopt};
        PhoneRequests::Stores stores = f.stores();
        stores.meals = [&] { return &meals; };
        PhoneRequests requests(stores);
        fixture::Session session;
        ASSERT_TRUE(mivel::test::await(requests.handler()(*step.edit, session.computer, QUuid::createUuid()))) << step.what;
        const QList<LinkEvent> events = session.events();
        ASSERT_EQ(events.size(), 1) << step.what;
        EXPECT_EQ(events.first().as<event::Finished>()->error, step.error) << step.what;
        const std::optional<food::Meal> kept = meals.meal(lunch.id);
        ASSERT_TRUE(kept) << step.what;
        QStringList names;
        for (const food::FoodItem &item : kept->items)
            names << item.name;
        EXPECT_EQ(names, step.lunch) << step.what;
        EXPECT_EQ(meals.meal(snack.id).has_value(), step.snackKept) << step.what;
    }
}

// An edit's amount is its own field (grams for food weighed in grams, ml for a drink), the other
// standing in only when its own is absent. An amount past any food's changes nothing, as a
// negative one does: the other field doesn't take its place.
TEST(PhoneMealEdits, AnAmountPastAnyFoodsChangesNothing)
{
    fixture::Stores f;
    struct Case {
        const char *what;
        bool drink; // the food is measured in ml
        MealEdit edit;
        double amount; // the food's grams (or ml for the drink) afterwards
    };
    const Case cases[] = {
        {"ml standing in for absent grams", false, MealEdit{std::nullopt, Whole(150), std::nullopt}, 150},
        {"grams past any food's beside ml", false, MealEdit{Whole(5'000'000'000), Whole(150), std::nullopt}, 200},
        {"grams below any bound beside ml", false, MealEdit{Whole(-5'000'000'000), Whole(150), std::nullopt}, 200},
        {"negative grams beside ml", false, MealEdit{Whole(-5), Whole(150), std::nullopt}, 200},
        {"ml past any drink's beside grams", true, MealEdit{Whole(150), Whole(3'000'000), std::nullopt}, 250},
        {"a million grams", false, MealEdit{Whole(1'000'000), std::nullopt, std::nullopt}, 1'000'000},
    };
    for (const Case &c : cases) {
        food::MealStore meals{std::nullopt, std::nullopt};
        food::Meal lunch;
        lunch.id = QUuid::createUuid();
        lunch.date = f.now.addSecs(-3600);
        lunch.kind = food::Meal::Kind::Lunch;
        food::FoodItem item;
        item.name = QStringLiteral("Pasta");
        if (c.drink)
            item.ml = 250;
        else
            item.grams = 200;
        item.calories = 300;
        lunch.items = {item};
        ASSERT_TRUE(meals.add(lunch));
        PhoneRequests::Stores stores = f.stores();
        stores.meals = [&] { return &meals; };
        PhoneRequests requests(stores);
        fixture::Session session;
        request::EditMeal edit;
        edit.id = Identifier(QUuid::createUuid());
        edit.meal = Identifier(lunch.id);
        edit.items = {c.edit};
        ASSERT_TRUE(mivel::test::await(requests.handler()(edit, session.computer, QUuid::createUuid()))) << c.what;
        EXPECT_FALSE(session.events().first().as<event::Finished>()->error) << c.what;
        const std::optional<food::Meal> kept = meals.meal(lunch.id);
        ASSERT_TRUE(kept) << c.what;
        const std::optional<double> amount = c.drink ? kept->items[0].ml : kept->items[0].grams;
        EXPECT_EQ(amount, std::optional<double>(c.amount)) << c.what;
    }
}
