// The Training part's plan card making its week: the health store's chosen workouts of the last
// 42 days (200 sessions), the cycle, and a vdir calendar of 10,000 event files, 50 of them
// recurring series (weekly meetings and daily stand-ups), read over the plan's days and checked
// for every candidate slot. Warm (a reload while the calendar stays as it was: its read kept by
// the card's event cache): target under 50 ms; the first reload (cold: every file parsed) is
// reported as cold_ms, and the plan after a change of the calendar (every file looked at again,
// their parse kept) beside it.
#include "benchmain.h"
#include "app/settingsstore.h"
#include "app/vdircalendar.h"
#include "healthstore/healthstore.h"
#include "healthui/trainingsectionplan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kZone("Europe/Berlin");
const QDateTime kNow(QDate(2026, 3, 10), QTime(8, 0), kZone);

QByteArray stamp(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

QByteArray eventFile(int i, const QDateTime &start, int minutes, const QByteArray &rule)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\nUID:bench-"
                      + QByteArray::number(i) + "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + stamp(start)
                      + "\r\nDTEND:" + stamp(start.addSecs(qint64(minutes) * 60)) + "\r\n";
    if (!rule.isEmpty())
        text += "RRULE:" + rule + "\r\n";
    if (i % 9 == 0)
        text += "TRANSP:TRANSPARENT\r\n";
    text += "SUMMARY:Event " + QByteArray::number(i) + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    return text;
}

struct Setup {
    QTemporaryDir dir;
    QString calendar = dir.filePath(QStringLiteral("calendars/work"));
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<HealthStore> store;
    TrainingPlanCard::Inputs inputs;

    Setup()
    {
        QDir().mkpath(calendar);
        // 9,950 single events spread over two years around now, and 50 series.
        for (int i = 0; i < 10000; ++i) {
            QByteArray text;
            if (i < 50) {
                const QDateTime first = kNow.addDays(-400 + i).addSecs(qint64(i % 10) * 3600);
                text = eventFile(i, first, 30 + i % 4 * 15, i % 2 ? "FREQ=WEEKLY;BYDAY=MO,WE" : "FREQ=DAILY;COUNT=900");
            } else {
                const QDateTime start = kNow.addDays(-365 + (i * 7919) % 730).addSecs(qint64(7 + i % 12) * 3600);
                text = eventFile(i, start, 30 + i % 5 * 15, {});
            }
            QFile f(QDir(calendar).filePath(QStringLiteral("bench-%1.ics").arg(i)));
            if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
                qFatal("couldn't write the calendar");
        }
        settings = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("config")), QStringLiteral("bench"));
        settings->setValue(QStringLiteral("apps.calendarAccess"), true);
        settings->setValue(QStringLiteral("apps.calendarFolders"), QStringList{calendar});
        store = std::make_unique<HealthStore>(dir.filePath(QStringLiteral("health.json")), settings.get(), kZone);
        QList<Workout> workouts;
        const QStringList sports{QStringLiteral("Run"), QStringLiteral("Ride"), QStringLiteral("Weight training"),
                                 QStringLiteral("Yoga"), QStringLiteral("Swim")};
        for (int i = 0; i < 200; ++i) {
            Workout w;
            w.id = QStringLiteral("w%1").arg(i);
            w.sport = sports[i % sports.size()];
            w.start = kNow.addSecs(-qint64(i) * 42 * 86400 / 200 - 3600);
            w.end = w.start.addSecs(qint64(30 + i % 6 * 10) * 60);
            w.source = QStringLiteral("WHOOP");
            if (i % 3 == 0)
                w.strain = 9 + i % 10;
            workouts << w;
        }
        if (!store->importWorkouts(workouts))
            qFatal("couldn't store the workouts");
        inputs.forecast = 58;
        inputs.now = kNow;
        inputs.zone = kZone;
        inputs.calendars = QStringList{calendar};
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

TrainingPlanCard::Services services(Setup &s)
{
    TrainingPlanCard::Services services;
    services.store = [&s]() -> HealthStore & { return *s.store; };
    services.settings = s.settings.get();
    services.forecast = [] { return std::optional<int>(58); };
    services.strained = [] { return false; };
    services.now = [] { return kNow; };
    services.zone = kZone;
    return services;
}

// The card made again (the store changed, the page came back) while the calendar stays as it
// was: from the call until its tiles are there.
void PlanCardReload(benchmark::State &state)
{
    Setup &s = setup();
    TrainingPlanCard card(services(s));
    const auto start = std::chrono::steady_clock::now();
    card.reload();
    card.waitForWork();
    const double cold = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    double total = 0;
    int rounds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        card.reload();
        card.waitForWork();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        ++rounds;
    }
    if (card.tiles().size() != 7 || card.days().isEmpty())
        state.SkipWithError("the card has no plan");
    state.counters["warm_ms"] = total / std::max(rounds, 1);
    state.counters["cold_ms"] = cold;
    mivel::bench::setTarget(state, "warm_ms", 50);
}
BENCHMARK(PlanCardReload)->Unit(benchmark::kMillisecond);

// After a change of the calendar: every file looked at again (their parse kept), and the plan
// over what it holds, as "Add to calendar" reads it before it writes (reported).
void PlanAfterACalendarChange(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        const TrainingPlanCard::Reading reading = TrainingPlanCard::read(*s.store, s.inputs, TrainingPlanCard::readCalendar(s.inputs));
        benchmark::DoNotOptimize(reading.days.size());
        if (reading.events.isEmpty())
            state.SkipWithError("the plan didn't read the calendar");
    }
}
BENCHMARK(PlanAfterACalendarChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return mivel::bench::runBenchmarks(argc, argv);
}
