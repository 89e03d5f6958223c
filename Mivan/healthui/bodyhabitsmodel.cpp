#include "healthui/bodyhabitsmodel.h"

#include "app/clocktext.h"
#include "app/settingsstore.h"
#include "coach/userprofile.h"
#include "healthstore/healthinsights.h"
#include "healthstore/healthstore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace mivel::health {

namespace {

constexpr int kConfirmationMs = 2500;
constexpr qint64 kGoalEditorDays = 90;
constexpr qint64 kGoalEarliestDays = 14;

QString notSaved(const QString &what, const QString &why)
{
    return QStringLiteral("Couldn't save %1 in your health record, so it may be gone after a restart: %2").arg(what, why);
}

} // namespace

BodyHabitsModel::Snapshot BodyHabitsModel::read(const HealthStore &store, const QDateTime &now)
{
    Snapshot s;
    s.caffeineLogs = store.logs(QString::fromLatin1(kCaffeineLog), now);
    s.moodLogs = store.logs(QString::fromLatin1(kMoodLog), now);
    s.caffeine = store.series(MetricKind::Caffeine, 1, now);
    s.water = store.series(MetricKind::Water, 1, now);
    s.weight = store.series(MetricKind::Weight, kWeightCardDays, now);
    const QList<DailyMetric> fat = store.series(MetricKind::BodyFat, kBodyFatCardDays, now);
    for (auto it = fat.crbegin(); it != fat.crend(); ++it)
        if (std::isfinite(it->value)) {
            s.bodyFat = *it;
            break;
        }
    const QDateTime later(QDate(9999, 12, 31), QTime(23, 59, 59), QTimeZone::utc());
    s.pressure = store.readings(QString::fromLatin1(kBloodPressureReading), now.addSecs(-kPressureCardSeconds), later);
    s.supplements = store.supplements();
    for (const Supplement &supplement : std::as_const(s.supplements))
        if (!supplement.stopped && supplement.marker && !s.markers.contains(*supplement.marker))
            s.markers.insert(*supplement.marker, store.markers(*supplement.marker));
    return s;
}

BodyHabitsModel::BodyHabitsModel(Services services, QObject *parent)
    : QObject(parent)
    , m_s(std::move(services))
{
    if (!m_s.later)
        m_s.later = [this](int ms, std::function<void()> done) { QTimer::singleShot(ms, this, std::move(done)); };
}

BodyHabitsModel::~BodyHabitsModel()
{
    shutDown();
}

void BodyHabitsModel::shutDown()
{
    m_shutDown = true;
    waitForWork();
}

void BodyHabitsModel::waitForWork()
{
    // A continuation may start more work (a change reads the store again): wait until none is left.
    while (!m_work.isEmpty()) {
        QList<QFuture<void>> running = std::move(m_work);
        m_work.clear();
        for (QFuture<void> &f : running)
            f.waitForFinished();
        if (m_shutDown)
            break;
        QCoreApplication::sendPostedEvents(this);
    }
}

template<class Work, class Done>
void BodyHabitsModel::runOffMain(Work work, Done done)
{
    if (m_shutDown)
        return;
    m_work.removeIf([](const QFuture<void> &f) { return f.isFinished(); });
    ++m_working;
    Q_EMIT workingChanged();
    QPointer<BodyHabitsModel> self(this);
    auto result = std::make_shared<decltype(work())>();
    QFuture<void> running = QtConcurrent::run([work = std::move(work), result] { *result = work(); });
    m_work << running;
    (void)running.then(this, [self, result, done = std::move(done)] {
        if (!self || self->m_shutDown)
            return;
        --self->m_working;
        Q_EMIT self->workingChanged();
        done(*result);
    });
}

void BodyHabitsModel::reload()
{
    if (!m_s.store)
        return;
    const quint64 generation = ++m_generation;
    auto storeOf = m_s.store;
    const QDateTime now = m_s.now();
    runOffMain([storeOf, now] { return read(storeOf(), now); },
               [this, generation](const Snapshot &snapshot) {
                   if (generation == m_generation)
                       apply(snapshot);
               });
}

void BodyHabitsModel::apply(const Snapshot &snapshot)
{
    const QDateTime now = m_s.now();
    const QuickLogDay day = quickLogDay(snapshot.caffeineLogs, snapshot.moodLogs, snapshot.caffeine, snapshot.water, now, m_s.zone);
    QVariantMap today{{QStringLiteral("caffeine"), caffeineText(day.caffeine)},
                      {QStringLiteral("water"), waterText(day.water)},
                      {QStringLiteral("mood"), day.mood.value_or(0)}};
    if (m_s.sureFindings)
        if (const std::optional<QString> tip = lateCaffeineTip(m_s.sureFindings(), now, m_s.zone))
            today.insert(QStringLiteral("tip"), *tip);
    m_today = today;

    const bool hidden = m_s.settings && UserProfile::load(*m_s.settings).hideWeight.value_or(false);
    const std::optional<WeightGoal> goal = m_s.settings ? WeightGoal::load(*m_s.settings) : std::nullopt;
    m_chart = {};
    m_weight.clear();
    if (!hidden) {
        m_chart.points = weightAverages(snapshot.weight);
        if (goal)
            m_chart.goal = goal->target;
        m_weight = weightCard(m_chart.points, snapshot.bodyFat, goal, now, m_s.zone, m_s.locale);
    }

    m_taken = snapshot.supplements;
    const auto markers = snapshot.markers;
    m_supplements = supplementsCard(snapshot.supplements, [&markers](const QString &key) { return markers.value(key); },
                                    m_s.zone, m_s.locale);
    m_pressure = pressureCard(snapshot.pressure, m_s.zone, m_s.locale,
                              m_s.clockHours ? m_s.clockHours() : HourCycle::Locale);
    m_loaded = true;
    Q_EMIT changed();
}

void BodyHabitsModel::setProblem(const QString &problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    Q_EMIT problemChanged();
}

void BodyHabitsModel::noteHabit(const QString &kind, double value, const QString &confirmation)
{
    if (!m_s.store || !std::isfinite(value))
        return;
    HealthLog log;
    log.kind = kind;
    log.value = value;
    log.date = m_s.now();
    auto storeOf = m_s.store;
    runOffMain([storeOf, log]() -> std::expected<void, QString> {
                   const auto added = storeOf().addLog(log);
                   if (!added)
                       return std::unexpected(added.error());
                   return {};
               },
               [this, confirmation](const std::expected<void, QString> &added) {
                   if (!added) {
                       setProblem(notSaved(QStringLiteral("that"), added.error()));
                   } else {
                       setProblem({});
                       m_logged = confirmation;
                       Q_EMIT loggedChanged();
                       // A later tap's text stays until its own time is up.
                       m_s.later(kConfirmationMs, [self = QPointer<BodyHabitsModel>(this), confirmation] {
                           if (self && self->m_logged == confirmation) {
                               self->m_logged.clear();
                               Q_EMIT self->loggedChanged();
                           }
                       });
                   }
                   reload();
                   if (m_s.healthChanged)
                       m_s.healthChanged();
               });
}

QVariantMap BodyHabitsModel::weightChart(double width, double height) const
{
    QVariantMap chart{{QStringLiteral("path"), m_chart.path(width, height)}};
    if (const std::optional<double> y = m_chart.goalY(height))
        chart.insert(QStringLiteral("goalY"), *y);
    return chart;
}

int BodyHabitsModel::weightSnap(double width, double x) const
{
    return m_chart.snap(width, x).value_or(-1);
}

QVariantMap BodyHabitsModel::weightBubble(int index) const
{
    return m_chart.bubble(index, m_s.zone, m_s.locale);
}

QVariantMap BodyHabitsModel::goalEditor() const
{
    const QDateTime now = m_s.now();
    const std::optional<WeightGoal> goal = m_s.settings ? WeightGoal::load(*m_s.settings) : std::nullopt;
    const double current = m_weight.value(QStringLiteral("current")).toDouble();
    return {{QStringLiteral("target"), std::clamp(goalEditorTarget(goal, current), 35.0, 250.0)},
            {QStringLiteral("by"), now.addDays(kGoalEditorDays)},
            {QStringLiteral("earliest"), now.addDays(kGoalEarliestDays)},
            {QStringLiteral("removable"), goal.has_value()}};
}

QVariantMap BodyHabitsModel::goalPace(double target, const QDateTime &by) const
{
    const GoalPace pace = goalEditorPace(target, m_weight.value(QStringLiteral("current")).toDouble(), by, m_s.now());
    return {{QStringLiteral("text"), pace.text}, {QStringLiteral("warn"), pace.warn}};
}

bool BodyHabitsModel::saveGoal(double target, const QDateTime &by)
{
    if (!m_s.settings || !m_weight.contains(QStringLiteral("current")))
        return false;
    const WeightGoal goal{target, by, m_weight.value(QStringLiteral("current")).toDouble(), m_s.now()};
    const std::expected<void, QString> saved = WeightGoal::save(*m_s.settings, goal);
    if (!saved)
        setProblem(notSaved(QStringLiteral("your weight goal"), saved.error()).replace(QStringLiteral("in your health record"), QStringLiteral("in your settings")));
    else
        setProblem({});
    reload();
    return saved.has_value();
}

bool BodyHabitsModel::removeGoal()
{
    if (!m_s.settings)
        return false;
    const std::expected<void, QString> saved = WeightGoal::save(*m_s.settings, std::nullopt);
    if (!saved)
        setProblem(QStringLiteral("Couldn't remove your weight goal from your settings, so it may be back after a restart: ") + saved.error());
    else
        setProblem({});
    reload();
    return saved.has_value();
}

bool BodyHabitsModel::addSupplement(const QString &name, const QString &dose, const QDateTime &started,
                                    const QString &perDay, const QString &packSize, bool medicine)
{
    if (!m_s.store)
        return false;
    // The picker gives a day; a day still to come is today.
    QDateTime since = started.isValid() ? started : m_s.now();
    if (since > m_s.now())
        since = m_s.now();
    const std::optional<Supplement> supplement = supplementFromForm({name, dose, since, perDay, packSize, medicine});
    if (!supplement)
        return false;
    auto storeOf = m_s.store;
    const Supplement s = *supplement;
    runOffMain([storeOf, s] { return storeOf().change([&](HealthEdit &e) { return e.upsertSupplement(s); }); },
               [this, title = s.name](const std::expected<Merged, QString> &saved) {
                   if (!saved)
                       setProblem(notSaved(title, saved.error()));
                   else if (saved->refused > 0)
                       setProblem(notSaved(title, QStringLiteral("it has a value that can't be kept")));
                   else
                       setProblem({});
                   reload();
               });
    return true;
}

void BodyHabitsModel::stopSupplement(const QString &id)
{
    changeSupplements(id, true);
}

void BodyHabitsModel::removeSupplement(const QString &id)
{
    changeSupplements(id, false);
}

void BodyHabitsModel::changeSupplements(const QString &id, bool stop)
{
    if (!m_s.store)
        return;
    const QUuid wanted = QUuid::fromString(id);
    const auto found = std::find_if(m_taken.cbegin(), m_taken.cend(), [&](const Supplement &s) { return s.id == wanted; });
    if (wanted.isNull() || found == m_taken.cend())
        return;
    Supplement changed = *found;
    changed.stopped = m_s.now();
    auto storeOf = m_s.store;
    runOffMain(
        [storeOf, changed, stop] {
            return storeOf().change([&](HealthEdit &e) {
                // Removing takes every record with that id.
                return stop ? e.upsertSupplement(changed) : e.removeSupplement(changed.id);
            });
        },
        [this, stop, name = changed.name](const std::expected<Merged, QString> &saved) {
            if (!saved)
                setProblem(notSaved(stop ? name + QStringLiteral(" as stopped") : QStringLiteral("the removal of ") + name,
                                    saved.error()));
            else
                setProblem({});
            reload();
        });
}

} // namespace mivel::health
