// The food tools called as the model calls them, through the catalogue's registry, on a real
// meal store in a temporary folder: a meal logged and read back with the day's totals against
// the goals, values out of bounds refused with nothing stored, a save that fails told as the
// tool's error, and the replies checked by jq; a meal corrected and removed by id or "last" and
// put back through the real undoer (its photo out of a real freedesktop Trash), and the daily
// goals set, refused and undone.
#include "food/foodtools.h"

#include "../agent/tooltestsupport.h"
#include "agent/tools/toolcatalogue.h"
#include "app/settingsstore.h"
#include "agent/engines/engineimages.h"
#include "app/undoer.h"
#include "app/undoservices.h"
#include "food/mealcard.h"
#include "food/mealstore.h"
#include "food/nutritiongoals.h"
#include "platform/trash.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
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
        GTEST_FAIL() << "jq is not installed";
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
        s.trash = trash;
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
    Trash *trash = nullptr;
};

// A meal of one food at `at`, with `photo` as its photo's name when given.
Meal mealAt(const char *title, const QDateTime &at, double calories)
{
    Meal meal;
    meal.title = QLatin1String(title);
    meal.date = at;
    meal.kind = Meal::Kind::Lunch;
    meal.items = {FoodItem{QLatin1String(title), 100.0, std::nullopt, calories, 10, 20, 5, {}, {}, {}}};
    return meal;
}

QString idOf(const Meal &meal)
{
    return meal.id.toString(QUuid::WithoutBraces).toUpper();
}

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
    // Today's card: the day against the goals (the goal's fraction dropped), a row per meal.
    const auto *card = context->shown.constLast().as<Card::ListCard>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title, QStringLiteral("Today \u00B7 760 of 2200 kcal"));
    EXPECT_EQ(card->subtitle, QStringLiteral("23 of 120 g protein"));
    ASSERT_EQ(card->rows.size(), 2);
    EXPECT_EQ(card->rows[0].title, QStringLiteral("Breakfast at the bar"));
    EXPECT_TRUE(card->rows[0].subtitle.startsWith(QStringLiteral("Breakfast \u00B7 "))) << card->rows[0].subtitle.toStdString();
    EXPECT_EQ(card->rows[1].trailing, QStringLiteral("450 kcal"));
    expectJq(today.text, QStringLiteral("(.meals | map(.title)) == [\"Breakfast at the bar\", \"Pasta al pomodoro\"] and "
                                        ".today.calories == 760 and .today.protein_g == 23 and .goals.calories == 2200"));
    const ToolReply week = call(QStringLiteral("food_log"), {{QStringLiteral("days"), 7}});
    expectJq(week.text, QStringLiteral(".days == [{\"date\": \"2026-03-05\", \"meals\": 2, \"calories\": 760, "
                                       "\"protein_g\": 23, \"carbs_g\": 114, \"fat_g\": 24, \"fiber_g\": 0, "
                                       "\"sugar_g\": 0, \"sodium_mg\": 0}]"));

    // Each logged meal names the undo entry that takes it out of the log again.
    const std::optional<UndoJournal::Entry> undo =
        context->journal().entry(QUuid::fromString(parsed(second).value(QStringLiteral("undo")).toString()));
    ASSERT_TRUE(undo && undo->records && undo->records->size() == 1);
    ASSERT_TRUE(restoreMeal(*store, undo->records->first()));
    const QList<Meal> left = store->meals(kNow);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].title, QStringLiteral("Breakfast at the bar"));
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
    EXPECT_TRUE(context->shown.isEmpty()) << "no card for a day without meals";
    EXPECT_FALSE(log.contains(QStringLiteral("rows"))) << "the card's rows stay out of the reply";
}

TEST_F(FoodToolsTest, AMealKeepsOnlyTheChatsRecentPictureAndOnlyWhenAsked)
{
    const QString photos = folder.file(QStringLiteral("meal-photos"));
    store = std::make_unique<MealStore>(folder.file(QStringLiteral("meals.json")), photos, kRome);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    const QString picture = folder.file(QStringLiteral("IMG_0042.png"));
    ASSERT_TRUE(image.save(picture));
    const QString elsewhere = folder.file(QStringLiteral("secret.png"));
    ASSERT_TRUE(image.save(elsewhere));
    const QJsonArray soup{food("Soup", 100, 5, 1, 1)};
    struct Case {
        const char *what;
        std::optional<AttachedPhoto> attached;
        QJsonValue photo;
        bool kept;
        bool attachedStays;
    };
    const Case cases[] = {
        {"attached 5 minutes ago, not asked for", AttachedPhoto{picture, kNow.addSecs(-300)}, QJsonValue(QJsonValue::Undefined), false, true},
        {"a path named by the model is no photo", AttachedPhoto{picture, kNow.addSecs(-300)}, QJsonValue(elsewhere), false, true},
        {"attached 5 minutes ago and asked for", AttachedPhoto{picture, kNow.addSecs(-300)}, QJsonValue(true), true, false},
        {"nothing attached", std::nullopt, QJsonValue(true), false, false},
        {"attached 16 minutes ago", AttachedPhoto{picture, kNow.addSecs(-960)}, QJsonValue(true), false, true},
        {"not an image", AttachedPhoto{folder.file(QStringLiteral("meals.json")), kNow.addSecs(-60)}, QJsonValue(true), false, false},
    };
    for (const Case &c : cases) {
        lastAttachedPhoto().set(c.attached);
        QJsonObject arguments{{QStringLiteral("items"), soup}};
        if (!c.photo.isUndefined())
            arguments.insert(QStringLiteral("photo"), c.photo);
        const ToolReply answer = call(QStringLiteral("log_meal"), arguments);
        if (!c.photo.isUndefined() && !c.photo.isBool()) {
            // The registry holds the call to its schema: a path isn't taken as a yes.
            EXPECT_TRUE(answer.isError) << c.what;
            EXPECT_EQ(lastAttachedPhoto().get().has_value(), c.attachedStays) << c.what;
            continue;
        }
        const QJsonObject reply = parsed(answer);
        const auto meal = store->meal(QUuid::fromString(reply.value(QStringLiteral("id")).toString()));
        ASSERT_TRUE(meal) << c.what;
        EXPECT_EQ(meal->photo.has_value(), c.kept) << c.what;
        if (c.kept) {
            EXPECT_EQ(*meal->photo, Meal::photoName(meal->id)) << c.what;
            EXPECT_TRUE(QImage(*store->photoPath(*meal->photo)).width() == 64) << c.what << ": a copy under its own name";
            EXPECT_TRUE(reply.value(QStringLiteral("photo_kept")).toBool()) << c.what;
            const auto *card = context->shown.constLast().as<Card::Area>();
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(mealOfPayload(card->payload)->photo, meal->photo) << c.what << ": the card shows it";
        }
        EXPECT_EQ(lastAttachedPhoto().get().has_value(), c.attachedStays) << c.what;
    }
    EXPECT_EQ(QDir(photos).entryList(QDir::Files).size(), 1) << "one picture kept, once";
    EXPECT_TRUE(QFile::exists(picture)) << "the attached file itself stays where it was";
    lastAttachedPhoto().set(std::nullopt);
}

TEST_F(FoodToolsTest, AMealIsNamedByItsIdInAnyCaseOrByLastAndTheChecksComeInOrder)
{
    const ToolReply empty = call(QStringLiteral("update_meal"),
                                 {{QStringLiteral("id"), QStringLiteral("last")},
                                  {QStringLiteral("items"), QJsonArray{food("Soup", 100, 5, 1, 1)}}});
    EXPECT_EQ(empty.text, QStringLiteral("No such meal.")) << "\"last\" with no meals";

    // Logged in this order, but the earlier one by time is added last.
    Meal lunch = mealAt("Lunch plate", kNow.addSecs(-3600), 600);
    Meal breakfast = mealAt("Breakfast", kNow.addSecs(-5 * 3600), 300);
    ASSERT_TRUE(store->add(lunch));
    ASSERT_TRUE(store->add(breakfast));
    const QJsonArray soup{food("Soup", 100, 5, 1, 1)};
    struct Case {
        const char *what;
        QString id;
        QJsonValue items;
        QString answer; // the error, or empty when the call works
        QString changed; // the title of the meal the call changed
    };
    const Case cases[] = {
        {"an unknown id and no foods: the id's message first",
         QStringLiteral("0B2C7D8E-1111-4222-8333-944455556666"), QJsonArray{}, QStringLiteral("No such meal."), {}},
        {"LAST in capitals reads as an id", QStringLiteral("LAST"), soup, QStringLiteral("No such meal."), {}},
        {"an id with braces isn't the 36-character form", QStringLiteral("{") + idOf(lunch) + u'}', soup,
         QStringLiteral("No such meal."), {}},
        {"a known meal with no usable foods", idOf(lunch), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Soup")}}},
         QStringLiteral("Give the corrected foods with their calories, protein, carbs and fat."), {}},
        {"an id in lower case", idOf(lunch).toLower(), soup, {}, QStringLiteral("Lunch plate")},
        {"last is the latest by time, not the one added last", QStringLiteral("last"), soup, {}, QStringLiteral("Lunch plate")},
    };
    for (const Case &c : cases) {
        const QList<Meal> before = store->all();
        const ToolReply reply =
            call(QStringLiteral("update_meal"), {{QStringLiteral("id"), c.id}, {QStringLiteral("items"), c.items}});
        if (!c.answer.isEmpty()) {
            EXPECT_TRUE(reply.isError) << c.what;
            EXPECT_EQ(reply.text, c.answer) << c.what;
            EXPECT_EQ(store->all(), before) << c.what << ": nothing changes";
            continue;
        }
        EXPECT_EQ(parsed(reply).value(QStringLiteral("updated")).toString(), c.changed) << c.what;
        EXPECT_EQ(store->meal(lunch.id)->items.constFirst().name, QStringLiteral("Soup")) << c.what;
        EXPECT_EQ(store->meal(breakfast.id)->items.constFirst().name, QStringLiteral("Breakfast")) << c.what;
        ASSERT_TRUE(store->replace(lunch)); // back as it was for the next case
    }
}

TEST_F(FoodToolsTest, ACorrectionReplacesTheFoodsKeepsTimeAndPhotoShowsTheCardAndUndoes)
{
    RecordRestorers records;
    MealStore *held = store.get();
    records.add(QString::fromLatin1(kMealUndoStore),
                [held](const UndoJournal::Record &record) { return restoreMeal(*held, record); });
    Undoer undoer(context->journal(), Undoer::Services{nullptr, nullptr, nullptr, nullptr, nullptr, &records});

    Meal breakfast = mealAt("Croissant", kNow.addSecs(-4 * 3600), 230);
    breakfast.kind = Meal::Kind::Breakfast;
    breakfast.photo = Meal::photoName(breakfast.id);
    breakfast.note = QStringLiteral("at the bar");
    ASSERT_TRUE(store->add(breakfast));
    const ToolReply reply = call(QStringLiteral("update_meal"),
                                 {{QStringLiteral("id"), QStringLiteral("last")},
                                  {QStringLiteral("title"), QStringLiteral("Two croissants")},
                                  {QStringLiteral("note"), QStringLiteral("   ")}, // blank: the note stays
                                  {QStringLiteral("kind"), QStringLiteral("Snack")}, // not a kind: it stays
                                  {QStringLiteral("items"), QJsonArray{food("Croissant", 460, 9, 52, 24)}}});
    expectJq(reply.text, QStringLiteral(".updated == \"Two croissants\" and .meal.calories == 460 and "
                                        ".today.calories == 460 and (keys == [\"meal\", \"today\", \"updated\"])"));
    const Meal changed = *MealStore(folder.file(QStringLiteral("meals.json")), std::nullopt, kRome).meal(breakfast.id);
    EXPECT_EQ(changed.date, breakfast.date);
    EXPECT_EQ(changed.photo, breakfast.photo);
    EXPECT_EQ(changed.note, QStringLiteral("at the bar"));
    EXPECT_EQ(changed.kind, Meal::Kind::Breakfast);
    EXPECT_EQ(changed.items.size(), 1);
    EXPECT_EQ(changed.items[0].calories, 460);

    ASSERT_EQ(context->shown.size(), 1);
    const auto *card = context->shown[0].as<Card::Area>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->kind, QStringLiteral("meal"));
    EXPECT_EQ(mealOfPayload(card->payload), changed) << "the card holds the corrected meal";
    EXPECT_EQ(card->note.detail, QStringLiteral("460 kcal \u00B7 9 g protein"));

    ASSERT_EQ(context->named.size(), 1);
    const auto undone = await(undoer.undo(context->named[0]));
    ASSERT_TRUE(undone) << undone.error().message.toStdString();
    EXPECT_TRUE(undone->problems.isEmpty()) << undone->message().toStdString();
    EXPECT_EQ(*MealStore(folder.file(QStringLiteral("meals.json")), std::nullopt, kRome).meal(breakfast.id), breakfast)
        << "undo puts the meal back as it was, on disk";
}

TEST_F(FoodToolsTest, ARemovalTakesThePhotoToTheTrashAndUndoBringsBothBack)
{
    const QString photos = folder.file(QStringLiteral("meal-photos"));
    store = std::make_unique<MealStore>(folder.file(QStringLiteral("meals.json")), photos, kRome);
    FreedesktopTrash realTrash(folder.file(QStringLiteral("Trash")));
    trash = &realTrash;
    RecordRestorers records;
    MealStore *held = store.get();
    records.add(QString::fromLatin1(kMealUndoStore),
                [held](const UndoJournal::Record &record) { return restoreMeal(*held, record); });
    Undoer undoer(context->journal(), Undoer::Services{&realTrash, nullptr, nullptr, nullptr, nullptr, &records});

    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString source = folder.file(QStringLiteral("lunch.png"));
    ASSERT_TRUE(image.save(source));
    Meal lunch = mealAt("Pizza", kNow.addSecs(-3600), 800);
    lunch.photo = store->savePhoto(source, lunch.id);
    ASSERT_TRUE(lunch.photo);
    ASSERT_TRUE(store->add(lunch));
    const QString photo = *store->photoPath(*lunch.photo);
    Meal snack = mealAt("Apple", kNow.addSecs(-7200), 80);
    ASSERT_TRUE(store->add(snack));

    const ToolReply reply = call(QStringLiteral("remove_meal"), {{QStringLiteral("id"), QStringLiteral("last")}});
    EXPECT_EQ(reply.text, QStringLiteral("{\"removed\":\"Pizza\"}"));
    EXPECT_FALSE(store->meal(lunch.id));
    EXPECT_TRUE(store->meal(snack.id));
    EXPECT_FALSE(QFile::exists(photo)) << "the photo left the photo folder";
    EXPECT_TRUE(context->shown.isEmpty()) << "a removal shows no card";

    ASSERT_EQ(context->named.size(), 1);
    const auto undone = await(undoer.undo(context->named[0]));
    ASSERT_TRUE(undone) << undone.error().message.toStdString();
    EXPECT_TRUE(undone->problems.isEmpty()) << undone->message().toStdString();
    EXPECT_EQ(undone->restored, 2) << "the meal and its photo";
    EXPECT_EQ(*MealStore(folder.file(QStringLiteral("meals.json")), photos, kRome).meal(lunch.id), lunch);
    EXPECT_TRUE(QFile::exists(photo)) << "the photo is back under its own name";

    // Without a Trash the photo is deleted, and the meal comes back without it.
    trash = nullptr;
    ASSERT_TRUE(call(QStringLiteral("remove_meal"), {{QStringLiteral("id"), idOf(lunch)}}).text.contains(u"Pizza"));
    EXPECT_FALSE(QFile::exists(photo));
    ASSERT_EQ(context->named.size(), 2);
    ASSERT_TRUE(await(undoer.undo(context->named[1])));
    EXPECT_EQ(store->meal(lunch.id)->photo, std::nullopt);

    const ToolReply again = call(QStringLiteral("remove_meal"), {{QStringLiteral("id"), idOf(Meal{})}});
    EXPECT_EQ(again.text, QStringLiteral("No such meal."));
}

TEST_F(FoodToolsTest, ACorrectionOrRemovalThatCantBeSavedIsToldAndChangesNothing)
{
    const QString sub = folder.file(QStringLiteral("log"));
    store = std::make_unique<MealStore>(sub + QStringLiteral("/meals.json"), std::nullopt, kRome);
    const Meal lunch = mealAt("Pasta", kNow.addSecs(-3600), 600);
    ASSERT_TRUE(store->add(lunch));
    // The log's folder becomes a file: every later save fails, the meal stays in memory.
    ASSERT_TRUE(QDir(sub).removeRecursively());
    QFile blocker(sub);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        const char *tool;
        QJsonObject arguments;
        const char *says;
    };
    const Case cases[] = {
        {"update_meal",
         {{QStringLiteral("id"), QStringLiteral("last")}, {QStringLiteral("items"), QJsonArray{food("Soup", 1, 1, 1, 1)}}},
         "stays as it was"},
        {"remove_meal", {{QStringLiteral("id"), QStringLiteral("last")}}, "still there"},
    };
    for (const Case &c : cases) {
        const ToolReply reply = call(QLatin1String(c.tool), c.arguments);
        EXPECT_TRUE(reply.isError) << c.tool;
        EXPECT_TRUE(reply.text.contains(QLatin1String(c.says))) << c.tool << ": " << reply.text.toStdString();
        EXPECT_EQ(store->all(), QList<Meal>{lunch}) << c.tool << ": the meal is as it was";
    }
    EXPECT_TRUE(context->named.isEmpty()) << "no undo entry for a change not made";
    EXPECT_TRUE(context->shown.isEmpty()) << "no card for a change not made";
}

TEST_F(FoodToolsTest, GoalsAreSetFromWhatIsGivenRefusedOutOfBoundsAndUndone)
{
    UndoJournal &journal = context->journal();
    AppSettingRestorer restorer(settings);
    Undoer undoer(journal, Undoer::Services{nullptr, nullptr, &restorer, nullptr, nullptr, nullptr});

    // Only calories when none were set: the suggested protein is kept with it.
    const NutritionGoals suggested = NutritionGoals::load(settings, nullptr, UserProfile{}, kNow);
    const ToolReply first = call(QStringLiteral("set_nutrition_goals"), {{QStringLiteral("calories"), 999.7}});
    EXPECT_EQ(first.text, QStringLiteral("{\"calories\":999,\"protein_g\":%1}").arg(qint64(suggested.protein)));
    EXPECT_TRUE(settings.contains(QLatin1String(NutritionGoals::kKey)));

    const ToolReply second = call(QStringLiteral("set_nutrition_goals"),
                                  {{QStringLiteral("protein"), QStringLiteral("140")}, {QStringLiteral("fat"), 70}});
    EXPECT_EQ(parsed(second).value(QStringLiteral("protein_g")).toInt(), 140);
    const NutritionGoals set = NutritionGoals::load(settings, nullptr, UserProfile{}, kNow);
    EXPECT_EQ(set, (NutritionGoals{999.7, 140, std::nullopt, 70.0}));

    const QString stored = settings.stringValue(QLatin1String(NutritionGoals::kKey));
    for (const QJsonValue &bad : {QJsonValue(QStringLiteral("nan")), QJsonValue(QStringLiteral("inf")), QJsonValue(0),
                                  QJsonValue(-5), QJsonValue(20000), QJsonValue(QStringLiteral("lots"))}) {
        const ToolReply refused = call(QStringLiteral("set_nutrition_goals"),
                                       {{QStringLiteral("calories"), bad}, {QStringLiteral("protein"), 100}});
        EXPECT_TRUE(refused.isError) << bad.toVariant().toString().toStdString();
        EXPECT_EQ(settings.stringValue(QLatin1String(NutritionGoals::kKey)), stored) << "the goals stay";
    }

    ASSERT_EQ(context->named.size(), 2);
    ASSERT_TRUE(await(undoer.undo(context->named[1])));
    EXPECT_EQ(NutritionGoals::load(settings, nullptr, UserProfile{}, kNow),
              (NutritionGoals{999.7, suggested.protein, std::nullopt, std::nullopt}));
    ASSERT_TRUE(await(undoer.undo(context->named[0])));
    EXPECT_EQ(NutritionGoals::load(settings, nullptr, UserProfile{}, kNow), suggested)
        << "undoing the first goals brings the suggested ones back";
}

} // namespace

// The line a saved chat keeps of a meal: its title, and its whole calories and protein (halves
// away from zero); totals that aren't finite whole numbers say so instead of a number.
TEST(MealCard, TheSavedNoteCountsCaloriesAndProtein)
{
    struct Case {
        const char *name;
        QList<std::pair<double, double>> foods; // calories, protein
        const char *detail;
    };
    const QList<Case> cases = {
        {"two foods", {{450, 20.4}, {190, 11.2}}, "640 kcal \u00b7 32 g protein"},
        {"halves away from zero", {{459.5, 8.5}}, "460 kcal \u00b7 9 g protein"},
        {"no foods", {}, "0 kcal \u00b7 0 g protein"},
        {"a sum past every number", {{1e308, 1}, {1e308, 1}}, "Nutrition totals unavailable"},
        {"past a whole number", {{1e19, 1}}, "Nutrition totals unavailable"},
    };
    for (const Case &c : cases) {
        Meal meal = mealAt("Lunch", QDateTime::currentDateTime(), 0);
        meal.items.clear();
        for (const auto &[calories, protein] : c.foods)
            meal.items << FoodItem{QStringLiteral("Food"), 100.0, std::nullopt, calories, protein, 0, 0, {}, {}, {}};
        const auto *card = mealCard(meal).as<Card::Area>();
        ASSERT_NE(card, nullptr) << c.name;
        EXPECT_EQ(card->note.symbol, QStringLiteral("fork.knife")) << c.name;
        EXPECT_EQ(card->note.title, QStringLiteral("Lunch")) << c.name;
        EXPECT_EQ(card->note.detail, QString::fromUtf8(c.detail)) << c.name;
    }
}
