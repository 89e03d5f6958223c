#pragma once

// The health page's benchmark data, up to `now`: 400 days of the 39 daily kinds from three
// sources, 2,000 workouts (five a day), 200 tests in each of 30 reports (one every two months)
// and five years of meals, three a day.

#include "food/meals.h"
#include "healthstore/healthstore.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>

namespace mivel::bench {

inline void fillHealthStore(health::HealthStore &store, const QDateTime &now, const QTimeZone &zone)
{
    using namespace mivel::health;
    QList<DailyMetric> values;
    const char *sources[] = {kAppleHealth, kWhoop, kFitbit};
    for (int day = 0; day < 400; ++day) {
        const QDateTime start = now.date().addDays(-day).startOfDay(zone);
        for (const MetricKindInfo &k : metricKinds())
            for (int s = 0; s < 3; ++s)
                values << DailyMetric{start, k.kind, double(5 + (day * 7 + int(k.kind) + s) % 50), QString::fromLatin1(sources[s])};
    }
    QList<Workout> workouts;
    for (int i = 0; i < 2000; ++i) {
        Workout w;
        w.id = QStringLiteral("whoop:%1").arg(i);
        w.sport = i % 2 ? QStringLiteral("Running") : QStringLiteral("Functional Fitness");
        // In UTC, as the store holds every date it has read from its file.
        w.start = now.addSecs(-qint64(i) * 17280 - 3600).toUTC();
        w.end = w.start.addSecs(2700);
        w.source = QString::fromLatin1(kWhoop);
        w.strain = 6 + i % 12;
        workouts << w;
    }
    QList<LabMarker> markers;
    for (int report = 0; report < 30; ++report)
        for (int test = 0; test < 200; ++test) {
            LabMarker m;
            m.key = QStringLiteral("test%1").arg(test);
            m.name = QStringLiteral("Test %1").arg(test);
            m.value = 40 + (report * 13 + test) % 40;
            m.unit = QStringLiteral("mg/dL");
            m.low = 45;
            m.high = 70;
            m.date = now.addDays(-report * 60).toUTC();
            m.group = test % 11 == 10 ? QStringLiteral("Other") : QStringLiteral("Lipids");
            m.report = QStringLiteral("/home/me/Downloads/report-%1.pdf").arg(report);
            m.lab = QStringLiteral("Synlab");
            markers << m;
        }
    if (!store.change([&](HealthEdit &e) { return e.addMetrics(values); }) || !store.importWorkouts(workouts)
        || !store.importMarkers(markers)) {
        std::fprintf(stderr, "the health store didn't take the benchmark's data\n");
        std::exit(1);
    }
}

inline QList<food::Meal> fiveYearsOfMeals(const QDateTime &now, const QTimeZone &zone)
{
    QList<food::Meal> list;
    list.reserve(5 * 365 * 3);
    for (int day = 5 * 365 - 1; day >= 0; --day)
        for (int m = 0; m < 3; ++m) {
            food::Meal meal;
            meal.date = QDateTime(now.date().addDays(-day), QTime(8 + 5 * m, 0), zone);
            meal.kind = m == 0 ? food::Meal::Kind::Breakfast : m == 1 ? food::Meal::Kind::Lunch : food::Meal::Kind::Dinner;
            meal.title = QStringLiteral("Meal %1").arg(m);
            meal.items = {food::FoodItem{QStringLiteral("Oats"), 80.0, std::nullopt, 300, 10, 54, 6, 8.0, 1.0, 5.0},
                          food::FoodItem{QStringLiteral("Milk"), std::nullopt, 200.0, 130, 7, 10, 7, std::nullopt, 10.0, 90.0}};
            list << meal;
        }
    return list;
}

} // namespace mivel::bench
