// The food tools called as the model calls them, through the catalogue's registry, on a real
// meal store in a temporary folder: a meal logged and read back with the day's totals against
// the goals, values out of bounds refused with nothing stored, a save that fails told as the
// tool's error, and the replies checked by jq.
#include "food/foodtools.h"

#include "../agent/tooltestsupport.h"
#include "agent/tools/toolcatalogue.h"
#include "app/settingsstore.h"
#include "food/mealstore.h"
#include "food/nutritiongoals.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

using namespace mivel;
using namespace mivel::food;
using namespace mivel::test;

namespace {

const QTimeZone kRome("Europe/Rome");
const QDateTime kNow(QDate(2026, 3, 5), QTime(13, 30), kRome);

const QJsonObject parsed(const ToolReply &reply)
{
    if (reply.isError)
        ADD_FAILURE() << "the call failed: " << reply.text.toStdString();
    return QJsonDocument::fromJson(reply.text.toUtf8()).object();
}

// jq's verdict on `filter` over the reply (-e: false or null fails); skipped without jq.
void expectJq(const QString &json, const QString &filter)
{
    const QString jq = QStandardPaths::findExecutable(QStringLiteral("jq"));
    if (jq.isEmpty())
        GTEST_SKIP() << "jq is not installed";
    QProcess process;
    process.start(jq, {QStringLiteral("-e"), filter});
    process.write(json.toUtf8());
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << filter.toStdString() << " over " << json.toStdString()
                                     << process.readAllStandardError().toStdString();
}

QJsonObject food(const char *name, double calories, double protein, double carbs, double fat)
{
    return {{QStringLiteral("name"), QLatin1String(name)},
            {QStringLiteral("calories"), calories},
            {QStringLiteral("protein"), protein},
            {QStringLiteral("carbs"), carbs},
            {QStringLiteral("fat"), fat}};
}

class FoodToolsTest : public ::testing::Test
{
protected:
    ToolReply call(const QString &name, const QJsonObject &arguments)
    {
        FoodToolServices s;
        s.store = [this]() -> MealStore & { return *store; };
        s.settings = &settings;
        s.clock.now = [] { return kNow; };
        s.clock.zone = kRome;
        ToolCatalogue catalogue;
        catalogue.addTools([s] { return foodTools(s); });
        catalogue.setMustAskRule(&ToolCatalogue::mustAskReason);
        return await(catalogue.build().run(name, arguments, context));
    }

    TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    std::unique_ptr<MealStore> store =
        std::make_unique<MealStore>(folder.file(QStringLiteral("meals.json")), std::nullopt, kRome);
    std::shared_ptr<FakeToolContext> context = std::make_shared<FakeToolContext>();
};

TEST_F(FoodToolsTest, ALoggedMealIsSavedAndCountsInTheDayAgainstTheGoals)
{
    ASSERT_TRUE(NutritionGoals::save(settings, NutritionGoals{2200.7, 120.9, std::nullopt, std::nullopt}));
    QJsonObject milk = food("Cappuccino", 80, 4, 6, 4);
    milk.insert(QStringLiteral("ml"), 150);
    milk.insert(QStringLiteral("grams"), 150); // a drink keeps ml only
    const ToolReply first = call(QStringLiteral("log_meal"),
                                 {{QStringLiteral("title"), QStringLiteral("Breakfast at the bar")},
                                  {QStringLiteral("at"), QStringLiteral("2026-03-05T08:00")},
                                  {QStringLiteral("items"), QJsonArray{milk, food("Cornetto", 230.4, 4.5, 28, 11)}}});
    const QJsonObject one = parsed(first);
    EXPECT_EQ(one.value(QStringLiteral("meal")).toObject().value(QStringLiteral("calories")).toInt(), 310);
    expectJq(first.text, QStringLiteral("(.id | test(\"^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$\")) and "
                                        ".goals == {\"calories\": 2200, \"protein_g\": 120} and "
                                        "(.today | keys) == [\"calories\",\"carbs_g\",\"fat_g\",\"fiber_g\",\"protein_g\",\"sodium_mg\",\"sugar_g\"]"));

    const ToolReply second = call(QStringLiteral("log_meal"),
                                  {{QStringLiteral("items"), QJsonArray{food("Pasta al pomodoro", 450, 14, 80, 9)}}});
    EXPECT_EQ(parsed(second).value(QStringLiteral("today")).toObject().value(QStringLiteral("calories")).toInt(), 760);

    // Read back from the file by a store of its own: the meals are on disk.
    const MealStore reread(folder.file(QStringLiteral("meals.json")), std::nullopt, kRome);
    const QList<Meal> meals = reread.meals(kNow);
    ASSERT_EQ(meals.size(), 2);
    EXPECT_EQ(meals[0].kind, Meal::Kind::Breakfast);
    EXPECT_EQ(meals[0].items[0].ml, 150.0);
    EXPECT_FALSE(meals[0].items[0].grams);
    EXPECT_EQ(meals[1].kind, Meal::Kind::Lunch) << "13:30 is lunch";
    EXPECT_EQ(meals[1].title, QStringLiteral("Pasta al pomodoro"));

    const ToolReply today = call(QStringLiteral("food_log"), {});
    expectJq(today.text, QStringLiteral("(.meals | map(.title)) == [\"Breakfast at the bar\", \"Pasta al pomodoro\"] and "
                                        ".today.calories == 760 and .today.protein_g == 23 and .goals.calories == 2200"));
    const ToolReply week = call(QStringLiteral("food_log"), {{QStringLiteral("days"), 7}});
    expectJq(week.text, QStringLiteral(".days == [{\"date\": \"2026-03-05\", \"meals\": 2, \"calories\": 760, "
                                       "\"protein_g\": 23, \"carbs_g\": 114, \"fat_g\": 24, \"fiber_g\": 0, "
                                       "\"sugar_g\": 0, \"sodium_mg\": 0}]"));
}

TEST_F(FoodToolsTest, ValuesOutOfBoundsAreRefusedAndStoreNothing)
{
    struct Case {
        const char *what;
        QJsonObject arguments;
    };
    QJsonObject huge = food("Soup", 20000, 1, 1, 1);
    QJsonObject negative = food("Soup", 100, -5, 1, 1);
    QJsonObject portion = food("Soup", 100, 5, 1, 1);
    portion.insert(QStringLiteral("grams"), 1e9);
    QJsonObject notANumber = food("Soup", 100, 5, 1, 1);
    notANumber.insert(QStringLiteral("sodium_mg"), QStringLiteral("nan"));
    QJsonObject longName = food("", 100, 5, 1, 1);
    longName.insert(QStringLiteral("name"), QString(kMostNameChars + 1, u'a'));
    QJsonArray tooMany;
    for (int i = 0; i <= kMostFoods; ++i)
        tooMany.append(food("Grape", 3, 0, 1, 0));
    const QJsonArray soup{food("Soup", 100, 5, 1, 1)};
    const Case cases[] = {
        {"calories above the bound", {{QStringLiteral("items"), QJsonArray{huge}}}},
        {"negative protein", {{QStringLiteral("items"), QJsonArray{negative}}}},
        {"a portion of a million kilos", {{QStringLiteral("items"), QJsonArray{portion}}}},
        {"sodium that isn't a number", {{QStringLiteral("items"), QJsonArray{notANumber}}}},
        {"a name too long", {{QStringLiteral("items"), QJsonArray{longName}}}},
        {"too many foods", {{QStringLiteral("items"), tooMany}}},
        {"no foods", {{QStringLiteral("items"), QJsonArray{}}}},
        {"items not a list", {{QStringLiteral("items"), QStringLiteral("soup")}}},
        {"a note too long", {{QStringLiteral("items"), soup}, {QStringLiteral("note"), QString(kMostNoteChars + 1, u'n')}}},
        {"a time that doesn't read", {{QStringLiteral("items"), soup}, {QStringLiteral("at"), QStringLiteral("soonish")}}},
    };
    for (const Case &c : cases) {
        const ToolReply reply = call(QStringLiteral("log_meal"), c.arguments);
        EXPECT_TRUE(reply.isError) << c.what << ": " << reply.text.toStdString();
    }
    EXPECT_TRUE(store->all().isEmpty());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("meals.json"))));
}

TEST_F(FoodToolsTest, AFailedSaveIsTheToolsErrorAndLogsNothing)
{
    // The folder the file is meant to be in is a file: every save fails.
    QFile blocker(folder.file(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    store = std::make_unique<MealStore>(folder.file(QStringLiteral("blocker/meals.json")), std::nullopt, kRome);
    const ToolReply reply =
        call(QStringLiteral("log_meal"), {{QStringLiteral("items"), QJsonArray{food("Soup", 100, 5, 1, 1)}}});
    EXPECT_TRUE(reply.isError);
    EXPECT_TRUE(reply.text.contains(QStringLiteral("isn't logged"))) << reply.text.toStdString();
    EXPECT_TRUE(store->all().isEmpty());
    const QJsonObject log = QJsonDocument::fromJson(call(QStringLiteral("food_log"), {}).text.toUtf8()).object();
    EXPECT_TRUE(log.value(QStringLiteral("meals")).toArray().isEmpty());
}

} // namespace
