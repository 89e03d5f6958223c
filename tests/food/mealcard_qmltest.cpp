// Runs the Qt Quick tests of the meal card (qml-mealcard/) in a real window over a real meal
// store with a photo folder and a real freedesktop Trash in a temporary folder: the card's
// texts, its thumbnail, a Remove whose save fails (shown, the meal kept), a Remove that works
// (the meal and its photo gone) and its Undo (both back), and the editor: an amount taken when its
// editing ends, a text that isn't one refused, a failed save kept to try again; and the meal
// detail (qml-mealcard/tst_mealdetail.qml) over yesterday's dinner: its texts, and its editor
// changing the title, kind and foods, adding and taking out foods, refusing negative numbers,
// a failed save said and kept, a save read back from the file and its Undo. Screenshots are kept
// in the output folder.
#include "food/mealcard.h"
#include "food/mealstore.h"
#include "food/nutritiongoals.h"
#include "food/qml/foodviews.h"
#include "food/qml/mealcardmodel.h"
#include "app/clocktext.h"
#include "app/settingsstore.h"
#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtQuickTest>

using namespace mivel;
using namespace mivel::food;

namespace {

QTemporaryDir g_dir;
std::unique_ptr<MealStore> g_store;
std::unique_ptr<SettingsStore> g_settings;
std::unique_ptr<FreedesktopTrash> g_trash;
Meal g_lunch;
Meal g_snack;
Meal g_dinner; // yesterday's: outside the card tests' day

QString mealsFile()
{
    return g_dir.filePath(QStringLiteral("meals.json"));
}

// What the tests ask of the store and its files.
class StoreHooks : public QObject
{
    Q_OBJECT
public:
    // The meals file becomes a folder: every save fails.
    Q_INVOKABLE bool block() const { return QFile::remove(mealsFile()) && QDir().mkpath(mealsFile() + QStringLiteral("/held")); }
    Q_INVOKABLE bool unblock() const { return QDir(mealsFile()).removeRecursively(); }
    Q_INVOKABLE bool lunchStored() const { return g_store->meal(g_lunch.id).has_value(); }
    Q_INVOKABLE bool lunchOnDisk() const
    {
        return MealStore(mealsFile(), std::nullopt, g_store->zone()).meal(g_lunch.id).has_value();
    }
    Q_INVOKABLE double lunchCaloriesOnDisk() const
    {
        const auto meal = MealStore(mealsFile(), std::nullopt, g_store->zone()).meal(g_lunch.id);
        return meal ? meal->total().calories : -1;
    }
    Q_INVOKABLE bool photoThere() const { return QFile::exists(*g_store->photoPath(*g_lunch.photo)); }
    Q_INVOKABLE QVariant lunch() const { return cardValue(g_lunch); }
    Q_INVOKABLE QVariant snack() const { return cardValue(g_snack); }
    Q_INVOKABLE QVariant dinner() const { return cardValue(g_dinner); }
    // What the store holds of the dinner (the file is gone once unblocked, until the next save).
    Q_INVOKABLE double dinnerCaloriesInStore() const
    {
        const auto meal = g_store->meal(g_dinner.id);
        return meal ? meal->total().calories : -1;
    }
    // The dinner as a fresh store reads it from the file: {title, kind, names, amounts,
    // calories, protein, note, date (unchanged)}; empty when it isn't there.
    Q_INVOKABLE QVariantMap dinnerOnDisk() const
    {
        const auto meal = MealStore(mealsFile(), std::nullopt, g_store->zone()).meal(g_dinner.id);
        if (!meal)
            return {};
        QStringList names;
        QVariantList amounts;
        for (const FoodItem &item : meal->items) {
            names << item.name;
            amounts << (item.ml ? *item.ml : item.grams.value_or(-1));
        }
        return {{QStringLiteral("title"), meal->title},
                {QStringLiteral("kind"), Meal::kindName(meal->kind)},
                {QStringLiteral("names"), names},
                {QStringLiteral("amounts"), amounts},
                {QStringLiteral("calories"), meal->total().calories},
                {QStringLiteral("protein"), meal->total().protein},
                {QStringLiteral("note"), meal->note},
                {QStringLiteral("date"), meal->date == g_dinner.date}};
    }
    // A wall time as the desktop's clock shows it (its 24 or 12 hours) in the system's locale.
    Q_INVOKABLE QString clock(int hour, int minute) const { return clockText(QTime(hour, minute), QLocale::system()); }

private:
    static QVariant cardValue(const Meal &meal)
    {
        return mealCard(meal).as<Card::Area>()->payload.toVariantMap();
    }
};

} // namespace

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QTimeZone rome("Europe/Rome");
        g_store = std::make_unique<MealStore>(mealsFile(), g_dir.filePath(QStringLiteral("meal-photos")), rome);
        g_settings = std::make_unique<SettingsStore>(g_dir.path(), QStringLiteral("test"));
        (void)NutritionGoals::save(*g_settings, NutritionGoals{2000, 120.8, std::nullopt, std::nullopt});
        g_trash = std::make_unique<FreedesktopTrash>(g_dir.filePath(QStringLiteral("Trash")));

        const QDateTime today = QDateTime::currentDateTime().toTimeZone(rome);
        g_lunch.title = QStringLiteral("<b>Pizza</b> margherita");
        g_lunch.kind = Meal::Kind::Lunch;
        g_lunch.date = QDateTime(today.date(), QTime(13, 30), rome);
        g_lunch.items = {FoodItem{QStringLiteral("Pizza"), 350.0, std::nullopt, 800, 30, 100, 25, 4.0, 6.0, 1200.0},
                         FoodItem{QStringLiteral("Cola"), std::nullopt, 330.0, 139, 0, 35, 0, {}, 35.0, {}}};
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        const QString source = g_dir.filePath(QStringLiteral("lunch.png"));
        image.save(source);
        g_lunch.photo = g_store->savePhoto(source, g_lunch.id);
        (void)g_store->add(g_lunch);

        g_snack.title = QStringLiteral("Crackers");
        g_snack.kind = Meal::Kind::Snack;
        g_snack.date = QDateTime(today.date(), QTime(16, 0), rome);
        g_snack.items = {FoodItem{QStringLiteral("Crackers"), 30.0, std::nullopt, 120, 3, 20, 3, 0.0, 0.0, 480.0}};
        (void)g_store->add(g_snack);

        g_dinner.title = QStringLiteral("Risotto");
        g_dinner.kind = Meal::Kind::Dinner;
        g_dinner.date = QDateTime(today.date().addDays(-1), QTime(19, 30), rome);
        g_dinner.note = QStringLiteral("<i>Ate late</i>");
        g_dinner.items = {FoodItem{QStringLiteral("Risotto"), 300.0, std::nullopt, 450, 12, 70, 14, 2.0, 1.0, 400.0},
                          FoodItem{QStringLiteral("Wine"), std::nullopt, 150.0, 125, 0, 4, 0, {}, 1.0, {}}};
        (void)g_store->add(g_dinner);

        MealCardServices services;
        services.store = []() -> MealStore & { return *g_store; };
        services.settings = g_settings.get();
        services.trash = g_trash.get();
        services.zone = rome;
        // A sensor's readings around the lunch only: 95 before, a rise to 141 at 45 minutes, back
        // at 105.
        services.glucose = [](const QDateTime &from, const QDateTime &to) {
            QList<health::HealthReading> readings;
            const QList<double> after{110, 130, 141, 135, 120, 110, 104, 100};
            readings.append({QStringLiteral("glucose"), g_lunch.date.addSecs(-20 * 60), 95, std::nullopt, {}});
            for (qsizetype i = 0; i < after.size(); ++i)
                readings.append({QStringLiteral("glucose"), g_lunch.date.addSecs((i + 1) * 15 * 60), after[i], std::nullopt, {}});
            QList<health::HealthReading> within;
            for (const health::HealthReading &r : readings)
                if (r.date >= from && r.date <= to)
                    within.append(r);
            return within;
        };
        MealCardModel::setServices(std::move(services));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareFoodViews(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotFolder"), QDir::currentPath());
        engine->rootContext()->setContextProperty(QStringLiteral("storeHooks"), &m_hooks);
    }
    void cleanupTestCase() { MealCardModel::setServices({}); }

private:
    StoreHooks m_hooks;
};

QUICK_TEST_MAIN_WITH_SETUP(mealcard, Setup)

#include "mealcard_qmltest.moc"
