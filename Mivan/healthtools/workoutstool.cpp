#include "healthtools/workoutstool.h"

#include "agent/tools/listedtraits.h"
#include "agent/tools/toolarguments.h"
#include "app/skeletondate.h"
#include "healthcoach/readiness.h"
#include "healthstore/healthnumbers.h"
#include "healthstore/healthstore.h"
#include "healthstore/workoutkind.h"
#include "training/trainingplan.h"
#include "training/trainingsummary.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace mivel::health {
namespace {

constexpr qint64 kDaySeconds = 86400;
constexpr int kDefaultDays = 30;
constexpr int kMostDays = 365;
constexpr qsizetype kCardRows = 8;
constexpr qsizetype kReplySessions = 30;

// A value the reply can hold: absent or not finite gives null.
QJsonValue numberOrNull(const std::optional<double> &value)
{
    if (!value || !std::isfinite(*value))
        return QJsonValue(QJsonValue::Null);
    return *value;
}

qint64 roundedMinutes(double minutes)
{
    return std::isfinite(minutes) ? qint64(std::llround(minutes)) : 0;
}

QJsonObject workoutEntry(const Workout &w)
{
    return QJsonObject{{QStringLiteral("sport"), w.sport},
                       {QStringLiteral("start"), w.start.toUTC().toString(Qt::ISODate)},
                       {QStringLiteral("minutes"), roundedMinutes(training::workoutMinutes(w))},
                       {QStringLiteral("hard"), training::isHard(w)},
                       {QStringLiteral("strain"), numberOrNull(w.strain)},
                       {QStringLiteral("avg_hr"), numberOrNull(w.averageHR)},
                       {QStringLiteral("kcal"), numberOrNull(w.calories)},
                       {QStringLiteral("source"), w.source}};
}

QJsonObject weekEntry(const training::TrainingWeek &week)
{
    // The week's first moment as a UTC calendar date: a week that starts at midnight east of
    // Greenwich reads as the day before.
    return QJsonObject{{QStringLiteral("week_of"), week.start.toUTC().date().toString(Qt::ISODate)},
                       {QStringLiteral("minutes"), roundedMinutes(week.minutes)},
                       {QStringLiteral("sessions"), week.sessions}};
}

QString dayText(const QDateTime &at, const LocalClock &clock)
{
    const QDateTime local = at.toTimeZone(clock.zone);
    return skeletonText(local.date(), local.time(), "EEEdMMM", clock.locale)
        .value_or(clock.locale.toString(local.date(), QStringLiteral("ddd d MMM")));
}

QString trailingText(const Workout &w)
{
    if (w.strain && std::isfinite(*w.strain))
        return QStringLiteral("strain ") + numberText(*w.strain);
    if (w.calories)
        if (const std::optional<qint64> kcal = truncatedWhole(*w.calories))
            return QString::number(*kcal) + QStringLiteral(" kcal");
    return {};
}

Card::ListCard::Row workoutRow(const Workout &w, const LocalClock &clock)
{
    Card::ListCard::Row row;
    row.title = w.sport;
    row.subtitle = dayText(w.start, clock) + QStringLiteral(" \u00B7 ") + hoursText(training::workoutMinutes(w) / 60);
    row.trailing = trailingText(w);
    row.icon = Card::ListCard::Icon{Card::ListCard::Icon::Symbol{
        ::mivel::training::workoutSymbol(w.sport),
        ::mivel::training::kindColour(::mivel::training::workoutKind(w.sport))}};
    row.open = QStringLiteral("mivan:health");
    return row;
}

struct Read {
    QList<Workout> workouts;
    training::TrainingSummary summary;
};

class WorkoutsTool final : public MivanTool
{
public:
    explicit WorkoutsTool(HealthToolServices s)
        : MivanTool(listedTraits(
              "workouts",
              u"The user's workouts (from WHOOP, Fitbit or Apple Health) and what they show: weekly minutes, recent "
              u"sessions with strain, heart rate and calories, and trends next to recovery, HRV, sleep and blood work "
              u"\u2014 each with what it's based on. For \"how's my training\", \"how many workouts this month\", "
              u"\"does training affect my sleep\", \"what should I check in my next blood test\"."))
        , m_s(std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema(
            {{QStringLiteral("days"),
              typedProperty("integer", QStringLiteral("Sessions from the last N days (default 30)."))}});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const QDateTime now = m_s.clock.current();
        // Not finite (numberArg refuses "inf") or not a number: the usual month.
        const qint64 days = wholeNumberArg(QStringLiteral("days"), arguments, 1, kMostDays).value_or(kDefaultDays);
        const auto storeOf = m_s.store;
        const QTimeZone zone = m_s.clock.zone;
        const Qt::DayOfWeek firstDay = m_s.clock.locale.firstDayOfWeek();
        QFuture<Read> reading = QtConcurrent::run([storeOf, now, zone, firstDay] {
            HealthStore &store = storeOf();
            const std::shared_ptr<const Chosen> chosen = store.chosen(now);
            training::TrainingInputs in;
            in.workouts = chosen->workouts;
            in.metrics = chosen->metrics;
            in.markers = store.data().markers;
            in.now = now;
            in.zone = zone;
            in.firstDay = firstDay;
            return Read{chosen->workouts, training::buildSummary(in)};
        });
        const Read read = co_await reading;

        const QDateTime cutOff = now.addSecs(-days * kDaySeconds);
        QList<Workout> sessions;
        for (const Workout &w : read.workouts)
            if (w.start.isValid() && w.start > cutOff)
                sessions << w;
        // Newest first; equal starts by id, so the order never changes between calls.
        std::sort(sessions.begin(), sessions.end(), [](const Workout &a, const Workout &b) {
            return a.start != b.start ? a.start > b.start : a.id < b.id;
        });

        if (!sessions.isEmpty()) {
            double total = 0;
            for (const Workout &w : sessions)
                total += training::workoutMinutes(w);
            Card::ListCard card;
            card.title = QStringLiteral("Workouts \u00B7 last %1 days").arg(days);
            card.subtitle = QStringLiteral("%1 sessions \u00B7 ").arg(sessions.size()) + hoursText(total / 60);
            card.symbol = QStringLiteral("figure.run");
            for (qsizetype i = 0; i < std::min(sessions.size(), kCardRows); ++i)
                card.rows << workoutRow(sessions[i], m_s.clock);
            Card shown{std::move(card)};
            co_await context.show(std::move(shown));
        }

        QJsonArray workouts;
        for (qsizetype i = 0; i < std::min(sessions.size(), kReplySessions); ++i)
            workouts << workoutEntry(sessions[i]);
        QJsonArray weeks;
        for (const training::TrainingWeek &week : read.summary.weeks)
            weeks << weekEntry(week);
        QJsonArray insights;
        for (const training::TrainingInsight &insight : read.summary.insights)
            insights << QJsonObject{{QStringLiteral("title"), insight.title},
                                    {QStringLiteral("detail"), insight.detail},
                                    {QStringLiteral("based_on"), insight.basis}};
        const QString note =
            sessions.isEmpty()
                ? QStringLiteral("No workouts recorded. If WHOOP or Fitbit is connected, sync_whoop or sync_fitbit pulls "
                                 "them; Apple Watch workouts come with an Apple Health export (import_apple_health).")
                : QStringLiteral("The card shows the sessions. Use only the insights given (they say what they're "
                                 "based on); never diagnose \u2014 blood values are for a doctor to judge.");
        co_return jsonReply(QJsonObject{{QStringLiteral("workouts"), workouts},
                                        {QStringLiteral("weeks"), weeks},
                                        {QStringLiteral("insights"), insights},
                                        {QStringLiteral("note"), note}});
    }

private:
    HealthToolServices m_s;
};

} // namespace

ToolPtr workoutsTool(const HealthToolServices &services)
{
    return std::make_shared<WorkoutsTool>(services);
}

} // namespace mivel::health
