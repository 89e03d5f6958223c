#include "wearables/whoopsync.h"

#include "wearables/syncrun.h"
#include "wearables/whoopmapping.h"

#include <QJsonArray>

namespace mivel::wearables {

namespace whoop {

QCoro::Task<std::expected<QList<QJsonObject>, QString>> pages(ServiceLink link, QString path, QDateTime since,
                                                              std::shared_ptr<RunHandle> stop)
{
    const QString start = since.toUTC().toString(Qt::ISODate);
    QList<QJsonObject> records;
    std::optional<QString> next;
    for (int page = 1;; ++page) {
        QList<std::pair<QString, QString>> items{{QStringLiteral("start"), start},
                                                 {QStringLiteral("limit"), QString::number(kPageSize)}};
        if (next)
            items.push_back({QStringLiteral("nextToken"), *next});
        QCoro::Task<std::expected<ServiceAnswer, QString>> getting = serviceGet(link, path, queryText(items), stop);
        std::expected<ServiceAnswer, QString> answer = co_await std::move(getting);
        if (!answer)
            co_return std::unexpected(answer.error());
        if (answer->status != 200)
            co_return std::unexpected(statusFailure(link.label, path, *answer));
        if (!answer->json.isObject()) {
            if (link.log)
                link.log(QStringLiteral("WHOOP %1 → 200 with an answer that isn't an object").arg(path));
            co_return std::unexpected(QStringLiteral("WHOOP sent an answer Mivel couldn't read (%1).").arg(path));
        }
        const QJsonObject object = answer->json.toObject();
        // Each record by itself: an element that isn't an object is skipped alone.
        for (const QJsonValue &record : object.value(QLatin1String("records")).toArray())
            if (record.isObject())
                records.push_back(record.toObject());
        const QJsonValue token = object.value(QLatin1String("next_token"));
        if (!token.isString() || token.toString().isEmpty() || records.size() >= kEnoughRecords || page >= kMostPages
            || (next && *next == token.toString()))
            break;
        next = token.toString();
    }
    co_return records;
}

} // namespace whoop

WhoopSync::WhoopSync(SyncSetup setup, QObject *parent)
    : WearableSync(std::move(setup), &WhoopSync::run, parent)
{
}

QCoro::Task<WearableSync::Result> WhoopSync::run(std::shared_ptr<Shared> shared, int days)
{
    const std::shared_ptr<health::HealthStore> store = storeOf(shared);
    const SyncSetup setup = shared->setup;
    const std::shared_ptr<RunHandle> stop = shared->stop;
    const QTimeZone zone = store ? store->zone() : QTimeZone::systemTimeZone();
    const QDateTime now = setup.now();
    const QDateTime since = now.addSecs(-qint64(days) * 86400);
    const QString kRecovery = QString::fromLatin1(whoop::kRecoveryPath);

    // The four collections at once; each one's pages one after the other.
    QCoro::Task<std::expected<QList<QJsonObject>, QString>> recoveryTask =
        whoop::pages(setup.link, kRecovery, since, stop);
    QCoro::Task<std::expected<QList<QJsonObject>, QString>> sleepTask =
        whoop::pages(setup.link, QString::fromLatin1(whoop::kSleepPath), since, stop);
    QCoro::Task<std::expected<QList<QJsonObject>, QString>> cycleTask =
        whoop::pages(setup.link, QString::fromLatin1(whoop::kCyclePath), since, stop);
    QCoro::Task<std::expected<QList<QJsonObject>, QString>> workoutTask =
        whoop::pages(setup.link, QString::fromLatin1(whoop::kWorkoutPath), since, stop);

    std::optional<QString> failure;
    std::expected<QList<QJsonObject>, QString> sleeps = co_await std::move(sleepTask);
    if (!sleeps)
        failure = sleeps.error();
    // The first failure ends the others' requests; each is still awaited before the sync ends.
    if (failure)
        stop->cancel();
    std::expected<QList<QJsonObject>, QString> cycles = co_await std::move(cycleTask);
    if (!failure && !cycles) {
        failure = cycles.error();
        stop->cancel();
    }
    std::expected<QList<QJsonObject>, QString> recoveries = co_await std::move(recoveryTask);
    if (!failure && !recoveries) {
        failure = recoveries.error();
        stop->cancel();
    }
    std::expected<QList<QJsonObject>, QString> workoutRecords = co_await std::move(workoutTask);
    if (const std::optional<QString> ended = requestsEnded(shared, stop, failure))
        co_return std::unexpected(*ended);
    // The failed request has logged its status; the service's own words stay out of the log.
    if (!workoutRecords && setup.link.log)
        setup.link.log(QStringLiteral("WHOOP workouts: not read this time; the sync goes on without them"));

    const QList<health::DailyMetric> metrics = whoop::metrics(*recoveries, *sleeps, *cycles, zone);
    const QList<health::Workout> workouts = workoutRecords ? whoop::workouts(*workoutRecords) : QList<health::Workout>();
    const std::optional<QDateTime> open = whoop::openDay(*sleeps, *cycles);
    std::optional<health::DayThrough> openMark;
    if (open)
        openMark = health::DayThrough{health::startOfDay(*open, zone), now};
    // Cycle values of the days after the window's first day go unless brought again; the
    // window's other values are merged.
    const QDateTime from = health::startOfDay(since, zone).toTimeZone(zone).date().addDays(1).startOfDay(zone);
    const QDateTime to = now.addDays(3660);
    const QString source = QString::fromLatin1(health::kWhoop);
    auto edit = [metrics, workouts, openMark, from, to, source](health::HealthEdit &e) {
        health::Merged merged =
            e.replaceMetrics(source, from, to, keepingOtherKinds(e.data(), source, from, to, whoop::cycleKinds(), metrics));
        if (!workouts.isEmpty())
            merged += e.mergeWorkouts(workouts);
        e.setWhoopOpen(openMark);
        return merged;
    };
    QCoro::Task<Result> storing = storeRead(shared, edit, days, metrics.size(), workouts.size());
    co_return co_await std::move(storing);
}

} // namespace mivel::wearables
