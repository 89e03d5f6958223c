#include "wearables/fitbitsync.h"

#include "wearables/fitbitmapping.h"
#include "wearables/syncrun.h"

#include <QJsonObject>

#include <array>

namespace mivel::wearables {

namespace {

using Answer = std::expected<ServiceAnswer, QString>;

struct Request {
    const char *reply;
    QString path;
    QString query;
};

} // namespace

FitbitSync::FitbitSync(SyncSetup setup, QObject *parent)
    : WearableSync(std::move(setup), &FitbitSync::run, parent)
{
}

QCoro::Task<WearableSync::Result> FitbitSync::run(std::shared_ptr<Shared> shared, int days)
{
    const std::shared_ptr<health::HealthStore> store = storeOf(shared);
    const SyncSetup setup = shared->setup;
    const std::shared_ptr<RunHandle> stop = shared->stop;
    const QTimeZone zone = store ? store->zone() : QTimeZone::systemTimeZone();
    const int n = std::clamp(days, 1, kMostDays);
    const QDateTime now = setup.now();
    const QDate endDate = now.toTimeZone(zone).date();
    const QDate startDate = now.addSecs(-qint64(n - 1) * 86400).toTimeZone(zone).date();
    const QString start = startDate.toString(QStringLiteral("yyyy-MM-dd"));
    const QString range = start + QLatin1Char('/') + endDate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".json");

    const std::array<Request, 8> requests{{
        {"steps", QStringLiteral("/1/user/-/activities/steps/date/") + range, QString()},
        {"heart", QStringLiteral("/1/user/-/activities/heart/date/") + range, QString()},
        {"sleep", QStringLiteral("/1.2/user/-/sleep/date/") + range, QString()},
        {"hrv", QStringLiteral("/1/user/-/hrv/date/") + range, QString()},
        {"spo2", QStringLiteral("/1/user/-/spo2/date/") + range, QString()},
        {"weight", QStringLiteral("/1/user/-/body/log/weight/date/") + range, QString()},
        {"workouts", QStringLiteral("/1/user/-/activities/list.json"),
         queryText({{QStringLiteral("afterDate"), start},
                    {QStringLiteral("sort"), QStringLiteral("asc")},
                    {QStringLiteral("offset"), QStringLiteral("0")},
                    {QStringLiteral("limit"), QStringLiteral("100")}})},
        {"calories", QStringLiteral("/1/user/-/activities/calories/date/") + range, QString()},
    }};
    // All eight at once.
    std::vector<QCoro::Task<Answer>> tasks;
    tasks.reserve(requests.size());
    for (const Request &r : requests)
        tasks.push_back(serviceGet(setup.link, r.path, r.query, stop));

    std::optional<QString> failure;
    std::array<QJsonValue, 8> replies;
    QList<health::MetricKind> replaced;
    for (size_t i = 0; i < tasks.size(); ++i) {
        Answer answer = co_await std::move(tasks[i]);
        if (failure)
            continue;
        const bool needed = i < 6;
        if (answer && answer->status == 200) {
            replies[i] = answer->json;
            replaced += fitbit::kindsOf(requests[i].reply);
        } else if (answer && answer->status == 403) {
            replies[i] = QJsonObject(); // a scope not granted: that kind is simply absent
        } else if (needed) {
            failure = answer ? statusFailure(setup.link.label, requests[i].path, *answer) : answer.error();
            stop->cancel();
        } else if (!answer && setup.link.log) {
            setup.link.log(QStringLiteral("Fitbit %1: %2").arg(requests[i].path, answer.error()));
        }
    }
    if (const std::optional<QString> ended = requestsEnded(shared, stop, failure))
        co_return std::unexpected(*ended);

    const fitbit::Replies answers{replies[0], replies[1], replies[2], replies[3], replies[4], replies[5], replies[7]};
    const QList<health::DailyMetric> metrics = fitbit::dailyMetrics(answers, zone);
    const QList<health::Workout> workouts = fitbit::workouts(replies[6], zone);
    const QDateTime from = startDate.startOfDay(zone);
    const QDateTime to = endDate.addDays(1).startOfDay(zone);
    const QString source = QString::fromLatin1(health::kFitbit);
    auto edit = [metrics, workouts, replaced, from, to, source](health::HealthEdit &e) {
        health::Merged merged =
            e.replaceMetrics(source, from, to, keepingOtherKinds(e.data(), source, from, to, replaced, metrics));
        if (!workouts.isEmpty())
            merged += e.mergeWorkouts(workouts);
        return merged;
    };
    QCoro::Task<Result> storing = storeRead(shared, edit, n, metrics.size(), workouts.size());
    co_return co_await std::move(storing);
}

} // namespace mivel::wearables
