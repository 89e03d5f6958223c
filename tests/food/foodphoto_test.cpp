// A meal photo read into the food log: in a chat, log_meal with "photo" and no foods reads the
// chat's attached picture (a stand-in reading for the engine) and logs what it saw through the
// same checks as the model's own foods; without a chat, readMealPhoto logs a dropped photo. The
// photo is kept under the meal's own name, a reading that isn't food or doesn't hold up logs
// nothing and keeps the picture for the next meal, and a failed save leaves no photo behind.
#include "food/foodtools.h"

#include "../agent/tooltestsupport.h"
#include "agent/engines/engineimages.h"
#include "agent/tools/toolcatalogue.h"
#include "app/settingsstore.h"
#include "food/mealcard.h"
#include "food/mealstore.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

using namespace mivel;
using namespace mivel::food;
using namespace mivel::test;

namespace {

const QTimeZone kRome("Europe/Rome");
const QDateTime kNow(QDate(2026, 3, 5), QTime(8, 30), kRome);

QJsonObject item(const char *name, double calories, const char *portion = "grams", double amount = 60)
{
    return {{QStringLiteral("name"), QLatin1String(name)}, {QLatin1String(portion), amount},
            {QStringLiteral("calories"), calories},        {QStringLiteral("protein"), 5},
            {QStringLiteral("carbs"), 26},                 {QStringLiteral("fat"), 12}};
}

class FoodPhotoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        ASSERT_TRUE(image.save(picture));
        lastAttachedPhoto().set(std::nullopt);
    }
    void TearDown() override { lastAttachedPhoto().set(std::nullopt); }

    FoodToolServices services()
    {
        FoodToolServices s;
        s.store = [this]() -> MealStore & { return *store; };
        s.settings = &settings;
        s.clock.now = [] { return kNow; };
        s.clock.zone = kRome;
        s.readPhoto = [this](QString path, QDateTime at) -> QCoro::Task<std::expected<PhotoLook, QString>> {
            read << path;
            readAt << at;
            std::expected<PhotoLook, QString> answer = look; // a copy: the test's reading stays
            co_return answer;
        };
        return s;
    }

    ToolReply call(const QJsonObject &arguments)
    {
        ToolCatalogue catalogue;
        FoodToolServices s = services();
        catalogue.addTools([s] { return foodTools(s); });
        catalogue.setMustAskRule(&ToolCatalogue::mustAskReason);
        return await(catalogue.build().run(QStringLiteral("log_meal"), arguments, context));
    }

    [[nodiscard]] QStringList photoFiles() const { return QDir(photos).entryList(QDir::Files); }

    TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    QString photos = folder.file(QStringLiteral("meal-photos"));
    std::unique_ptr<MealStore> store = std::make_unique<MealStore>(folder.file(QStringLiteral("meals.json")), photos, kRome);
    std::shared_ptr<FakeToolContext> context = std::make_shared<FakeToolContext>();
    QString picture = folder.file(QStringLiteral("IMG_0042.png"));
    std::expected<PhotoLook, QString> look =
        PhotoMeal{QStringLiteral("Cappuccino and croissant"), QStringLiteral("breakfast"),
                  QJsonArray{item("Cappuccino", 80, "ml", 150), item("Croissant", 250)}};
    QStringList read;
    QList<QDateTime> readAt;
};

TEST_F(FoodPhotoTest, TheAttachedPictureIsReadAndLoggedWithItsCopy)
{
    lastAttachedPhoto().set(AttachedPhoto{picture, kNow.addSecs(-120)});
    const ToolReply reply = call({{QStringLiteral("photo"), true}});
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    EXPECT_EQ(read, QStringList{picture});
    EXPECT_EQ(readAt, QList<QDateTime>{kNow});
    const QList<Meal> meals = store->all();
    ASSERT_EQ(meals.size(), 1);
    const Meal &meal = meals.first();
    EXPECT_EQ(meal.title, QStringLiteral("Cappuccino and croissant"));
    EXPECT_EQ(meal.kind, Meal::Kind::Breakfast);
    ASSERT_EQ(meal.items.size(), 2);
    EXPECT_EQ(meal.items[0].ml, 150.0);
    EXPECT_EQ(meal.items[0].grams, std::nullopt) << "a drink in ml";
    EXPECT_EQ(meal.items[1].grams, 60.0);
    EXPECT_EQ(meal.total().calories, 330);
    ASSERT_EQ(meal.photo, Meal::photoName(meal.id));
    EXPECT_EQ(photoFiles(), QStringList{*meal.photo}) << "the copy under the meal's own name";
    EXPECT_EQ(QImage(*store->photoPath(*meal.photo)).width(), 640);
    EXPECT_TRUE(QFile::exists(picture)) << "the attached file stays where it was";
    EXPECT_FALSE(lastAttachedPhoto().get()) << "one picture, one meal";
    ASSERT_EQ(context->shown.size(), 1);
    const auto *card = context->shown.constLast().as<Card::Area>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(mealOfPayload(card->payload)->photo, meal.photo) << "the card shows the thumbnail";
    EXPECT_TRUE(QJsonDocument::fromJson(reply.text.toUtf8()).object().value(QStringLiteral("photo_kept")).toBool());

    // What the model says itself wins over the reading: its title and kind.
    lastAttachedPhoto().set(AttachedPhoto{picture, kNow.addSecs(-60)});
    const ToolReply named = call({{QStringLiteral("photo"), true}, {QStringLiteral("title"), QStringLiteral("Bar Rossi")},
                                  {QStringLiteral("kind"), QStringLiteral("snack")}});
    ASSERT_FALSE(named.isError) << named.text.toStdString();
    EXPECT_EQ(store->all().last().title, QStringLiteral("Bar Rossi"));
    EXPECT_EQ(store->all().last().kind, Meal::Kind::Snack);
}

TEST_F(FoodPhotoTest, AReadingThatDoesntHoldUpLogsNothingAndKeepsThePicture)
{
    struct Case {
        const char *what;
        std::optional<AttachedPhoto> attached;
        std::expected<PhotoLook, QString> look;
        const char *says;
        bool read;
    };
    const Case cases[] = {
        {"nothing attached", std::nullopt, PhotoMeal{}, "No picture was attached", false},
        {"attached 16 minutes ago", AttachedPhoto{picture, kNow.addSecs(-960)}, PhotoMeal{}, "No picture was attached", false},
        {"not food", AttachedPhoto{picture, kNow.addSecs(-60)}, NotFood{QStringLiteral("a cat on a sofa")}, "a cat on a sofa", true},
        {"the engine failed", AttachedPhoto{picture, kNow.addSecs(-60)}, std::unexpected(QStringLiteral("Your AI isn't ready: offline")),
         "isn't ready", true},
        // A model's numbers are held to the same bounds as the chat's own.
        {"calories out of bounds", AttachedPhoto{picture, kNow.addSecs(-60)},
         PhotoMeal{QString(), std::nullopt, QJsonArray{item("Pizza", 1e9)}}, "must be a number from 0 to", true},
        {"a negative portion", AttachedPhoto{picture, kNow.addSecs(-60)},
         PhotoMeal{QString(), std::nullopt, QJsonArray{item("Pizza", 800, "grams", -300)}}, "must be a number from 0 to", true},
        {"foods without calories", AttachedPhoto{picture, kNow.addSecs(-60)},
         PhotoMeal{QString(), std::nullopt, QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Pizza")}}}},
         "Give at least one food", true},
    };
    for (const Case &c : cases) {
        read.clear();
        lastAttachedPhoto().set(c.attached);
        look = c.look;
        const ToolReply reply = call({{QStringLiteral("photo"), true}});
        EXPECT_TRUE(reply.isError) << c.what;
        EXPECT_TRUE(reply.text.contains(QLatin1String(c.says))) << c.what << ": " << reply.text.toStdString();
        EXPECT_EQ(!read.isEmpty(), c.read) << c.what;
        EXPECT_TRUE(store->all().isEmpty()) << c.what;
        EXPECT_TRUE(photoFiles().isEmpty()) << c.what;
        EXPECT_EQ(lastAttachedPhoto().get().has_value(), c.attached.has_value()) << c.what << ": kept for the next meal";
    }
    // Foods given with the picture aren't read again from it.
    lastAttachedPhoto().set(AttachedPhoto{picture, kNow.addSecs(-60)});
    read.clear();
    ASSERT_FALSE(call({{QStringLiteral("photo"), true}, {QStringLiteral("items"), QJsonArray{item("Toast", 90)}}}).isError);
    EXPECT_TRUE(read.isEmpty());
    EXPECT_EQ(store->all().size(), 1);
}

TEST_F(FoodPhotoTest, APhotoWithoutAChatIsLoggedUnderItsOwnName)
{
    const auto logged = await(readMealPhoto(services(), picture));
    ASSERT_TRUE(logged) << logged.error().toStdString();
    const Meal &meal = std::get<Meal>(*logged);
    EXPECT_EQ(store->all(), QList<Meal>{meal});
    EXPECT_EQ(meal.date, kNow);
    EXPECT_EQ(meal.photo, Meal::photoName(meal.id));
    EXPECT_EQ(photoFiles(), QStringList{*meal.photo});

    look = NotFood{QStringLiteral("a receipt")};
    const auto notFood = await(readMealPhoto(services(), picture));
    ASSERT_TRUE(notFood);
    EXPECT_EQ(std::get<NotFood>(*notFood).what, QStringLiteral("a receipt"));
    EXPECT_EQ(store->all().size(), 1) << "nothing logged";

    look = PhotoMeal{QString(), QStringLiteral("Lunch"), QJsonArray{item("Pizza", 800), item("Beer", 150, "ml", 330)}};
    const auto untitled = await(readMealPhoto(services(), picture));
    ASSERT_TRUE(untitled);
    EXPECT_EQ(std::get<Meal>(*untitled).title, QStringLiteral("Pizza, Beer")) << "the food names";
    EXPECT_EQ(std::get<Meal>(*untitled).kind, Meal::Kind::Breakfast) << "a capitalised kind is none: by the hour, 8:30";

    look = PhotoMeal{QString(), std::nullopt, QJsonArray{item("Pizza", qInf())}};
    const auto refused = await(readMealPhoto(services(), picture));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains(QStringLiteral("nothing is logged"))) << refused.error().toStdString();
    EXPECT_EQ(store->all().size(), 2);

    // The log can't be saved: the error is told and no photo stays behind.
    QFile blocker(folder.file(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString otherPhotos = folder.file(QStringLiteral("other-photos"));
    store = std::make_unique<MealStore>(folder.file(QStringLiteral("blocker/meals.json")), otherPhotos, kRome);
    look = PhotoMeal{QString(), std::nullopt, QJsonArray{item("Soup", 120)}};
    const auto unsaved = await(readMealPhoto(services(), picture));
    ASSERT_FALSE(unsaved);
    EXPECT_TRUE(unsaved.error().contains(QStringLiteral("isn't logged"))) << unsaved.error().toStdString();
    EXPECT_TRUE(QDir(otherPhotos).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(store->all().isEmpty());
}

} // namespace
