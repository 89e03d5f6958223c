// The meal store on disk: days in Berlin across the clock change, the order of equal times, the
// week's totals, a record that doesn't read kept, a file that isn't a list set aside, failed
// saves that change nothing and call no hook, and photos written as ours and deleted only when
// they are.
#include "food/mealstore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mivel;
using namespace mivel::food;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

Meal mealAt(const QDateTime &date, double calories, const QString &title = QStringLiteral("meal"))
{
    Meal meal;
    meal.date = date;
    meal.title = title;
    FoodItem item;
    item.name = title;
    item.calories = calories;
    item.protein = calories / 10;
    meal.items = {item};
    return meal;
}

QDateTime berlin(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), kBerlin);
}

QJsonArray fileArray(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).array();
}

} // namespace

TEST(MealStore, DaysOrderAndTotals)
{
    QTemporaryDir dir;
    MealStore store(dir.filePath("meals.json"), dir.filePath("meal-photos"), kBerlin);
    // 29 March 2026: the clocks go forward at 02:00, a day of 23 hours.
    const Meal late = mealAt(berlin(3, 28, 23, 59), 300, "late");
    const Meal early = mealAt(berlin(3, 29, 0, 1), 100, "early");
    const Meal lunchA = mealAt(berlin(3, 29, 12, 30), 500, "first added");
    const Meal lunchB = mealAt(berlin(3, 29, 12, 30), 200, "second added");
    const Meal old = mealAt(berlin(3, 26, 19, 0), 700, "three days ago");
    for (const Meal &m : {lunchA, late, lunchB, early, old})
        ASSERT_TRUE(store.add(m));

    QStringList titles;
    for (const Meal &m : store.meals(berlin(3, 29, 23, 30)))
        titles << m.title;
    EXPECT_EQ(titles, (QStringList{"early", "first added", "second added"}));
    EXPECT_EQ(store.meals(berlin(3, 29, 3, 0)), store.meals(berlin(3, 29, 23, 59))) << "any time of the day";
    EXPECT_EQ(store.meals(berlin(3, 28, 12, 0)).size(), 1);
    EXPECT_EQ(store.totals(berlin(3, 29, 9, 0)).calories, 800);
    EXPECT_EQ(store.totals(berlin(3, 27, 9, 0)), Nutrients{});

    const QList<DayTotal> week = store.dayTotals(7, berlin(3, 29, 20, 0));
    ASSERT_EQ(week.size(), 3);
    EXPECT_EQ(week[0].day, QDate(2026, 3, 26).startOfDay(kBerlin));
    EXPECT_EQ(week[0].meals, 1);
    EXPECT_EQ(week[2].day, QDate(2026, 3, 29).startOfDay(kBerlin));
    EXPECT_EQ(week[2].meals, 3);
    EXPECT_EQ(week[2].total.calories, 800);
    EXPECT_EQ(store.dayTotals(3, berlin(3, 29, 20, 0)).size(), 2) << "26 March is outside three days";
    EXPECT_TRUE(store.dayTotals(0, berlin(3, 29, 20, 0)).isEmpty());

    // The file keeps the order added; a second store reads the same.
    MealStore again(dir.filePath("meals.json"), dir.filePath("meal-photos"), kBerlin);
    EXPECT_EQ(again.all(), store.all());
    EXPECT_EQ(again.all().first().title, "first added");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("meals.json")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(MealStore, ARecordThatDoesntReadIsKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("meals.json");
    {
        MealStore store(path, std::nullopt, kBerlin);
        ASSERT_TRUE(store.add(mealAt(berlin(3, 5, 8, 0), 300, "porridge")));
    }
    QJsonArray array = fileArray(path);
    QJsonObject broken = array[0].toObject();
    broken.remove("note");
    broken.insert("id", QUuid::createUuid().toString(QUuid::WithoutBraces));
    array.append(broken);
    array.append(QStringLiteral("not a meal"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(array).toJson());
    }

    MealStore store(path, std::nullopt, kBerlin);
    EXPECT_EQ(store.all().size(), 1) << "the good meal stays";
    EXPECT_EQ(store.unreadCount(), 2);
    ASSERT_TRUE(store.add(mealAt(berlin(3, 5, 13, 0), 600, "lunch")));
    const QJsonArray written = fileArray(path);
    ASSERT_EQ(written.size(), 4) << "nothing the file held is lost";
    EXPECT_EQ(written[2].toObject(), broken);
    EXPECT_EQ(written[3].toString(), "not a meal");
    EXPECT_TRUE(QDir(dir.path()).entryList({"meals.unreadable*"}).isEmpty());

    // A file that isn't a list at all is set aside and the log starts empty.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"meals": []})");
    }
    MealStore fresh(path, std::nullopt, kBerlin);
    EXPECT_TRUE(fresh.all().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList({"meals.unreadable*"}).size(), 1);
}

TEST(MealStore, RefusedAndFailedChangesChangeNothing)
{
    QTemporaryDir dir;
    // The folder the file is meant to be in is a file: every save fails.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MealStore store(dir.filePath("blocked/meals.json"), std::nullopt, kBerlin);
    int changes = 0;
    store.setOnChange([&] { ++changes; });
    const Meal meal = mealAt(berlin(3, 5, 8, 0), 300);
    EXPECT_FALSE(store.add(meal));
    EXPECT_TRUE(store.all().isEmpty()) << "a failed add is taken back";
    EXPECT_EQ(changes, 0);

    MealStore good(dir.filePath("meals.json"), std::nullopt, kBerlin);
    good.setOnChange([&] { ++changes; });
    Meal infinite = meal;
    infinite.items[0].calories = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(good.add(infinite)) << "a number that isn't finite can't be stored";
    Meal undated = meal;
    undated.date = {};
    EXPECT_FALSE(good.add(undated));
    ASSERT_TRUE(good.add(meal));
    EXPECT_FALSE(good.add(meal)) << "one meal per id";
    EXPECT_EQ(changes, 1);

    Meal changed = meal;
    changed.title = QStringLiteral("two croissants");
    EXPECT_EQ(good.replace(changed), true);
    EXPECT_EQ(good.meal(meal.id)->title, "two croissants");
    EXPECT_EQ(good.replace(mealAt(berlin(3, 5, 9, 0), 1)), false) << "no such meal";
    const auto none = good.remove(QUuid::createUuid());
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    EXPECT_EQ(good.all().size(), 1);
}

TEST(MealStore, PhotosAreOursAndGoWithTheirMeal)
{
    QTemporaryDir dir;
    const QString photos = dir.filePath("meal-photos");
    MealStore store(dir.filePath("meals.json"), photos, kBerlin);

    const QString text = dir.filePath("notes.txt");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an image");
    }
    Meal meal = mealAt(berlin(3, 5, 8, 0), 300);
    EXPECT_FALSE(store.savePhoto(text, meal.id));
    EXPECT_FALSE(QDir(photos).exists() && !QDir(photos).isEmpty());

    QImage image(3000, 1500, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString source = dir.filePath("lunch.png");
    ASSERT_TRUE(image.save(source));
    const std::optional<QString> name = store.savePhoto(source, meal.id);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, meal.id.toString(QUuid::WithoutBraces).toUpper() + ".jpg");
    const QString stored = QDir(photos).filePath(*name);
    const QImage read(stored);
    EXPECT_EQ(std::max(read.width(), read.height()), 1200);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(stored).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    meal.photo = name;
    ASSERT_TRUE(store.add(meal));
    ASSERT_TRUE(store.remove(meal.id));
    EXPECT_FALSE(QFile::exists(stored)) << "the photo goes with its meal";

    // A photo name that isn't one of ours is never deleted, whatever the meal says.
    for (const QString &foreign : {QStringLiteral("../notes.txt"), QStringLiteral("notes.txt"), text,
                                   meal.id.toString(QUuid::WithoutBraces).toLower() + ".jpg"}) {
        Meal other = mealAt(berlin(3, 6, 8, 0), 100);
        other.photo = foreign;
        ASSERT_TRUE(store.add(other));
        ASSERT_TRUE(store.remove(other.id));
        EXPECT_TRUE(QFile::exists(text)) << qPrintable(foreign);
    }
    EXPECT_FALSE(store.photoPath("../notes.txt"));
    // A meal whose photo is already gone is removed all the same.
    Meal gone = mealAt(berlin(3, 7, 8, 0), 100);
    gone.photo = Meal::photoName(gone.id);
    ASSERT_TRUE(store.add(gone));
    EXPECT_EQ(store.remove(gone.id).value()->id, gone.id);
}
