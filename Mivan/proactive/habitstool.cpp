#include "proactive/habitstool.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolcontext.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>
#include <QMetaObject>
#include <QPromise>
#include <QThread>

#include <memory>

namespace mivel {
namespace {

ToolTraits habitsTraits()
{
    // The catalogue holds the tool's description, risk and read-only flag.
    if (auto traits = ToolCatalogue::traits(QString::fromLatin1(HabitsTool::kName)))
        return *traits;
    return ToolTraits{QString::fromLatin1(HabitsTool::kName), QString(), Risk::Safe, true};
}

// Starts `spotted` on the habits' own thread and completes `promise` with its answer.
QCoro::Task<void> spotInto(QPointer<Habits> habits, std::shared_ptr<QPromise<QList<Habit>>> promise)
{
    QList<Habit> found;
    if (habits) {
        QCoro::Task<QList<Habit>> spotting = habits->spotted();
        found = co_await std::move(spotting);
    }
    promise->addResult(found);
    promise->finish();
}

QCoro::Task<QList<Habit>> spottedOnItsThread(QPointer<Habits> habits)
{
    if (!habits)
        co_return QList<Habit>();
    if (QThread::currentThread() == habits->thread()) {
        QCoro::Task<QList<Habit>> spotting = habits->spotted();
        co_return co_await std::move(spotting);
    }
    auto promise = std::make_shared<QPromise<QList<Habit>>>();
    QFuture<QList<Habit>> answer = promise->future();
    promise->start();
    QMetaObject::invokeMethod(habits.data(), [habits, promise] { spotInto(habits, promise); }, Qt::QueuedConnection);
    co_await answer;
    co_return answer.resultCount() > 0 ? answer.result() : QList<Habit>();
}

} // namespace

Card::ListCard::Row habitRow(const Habit &habit, const QString &timeText)
{
    Card::ListCard::Row row;
    row.title = habit.what + QStringLiteral(" in ") + habit.app;
    row.subtitle = QStringLiteral("around ") + timeText + QStringLiteral(" · ") + QString::number(habit.days)
                   + QStringLiteral(" days");
    if (habit.weekdaysOnly)
        row.subtitle += QStringLiteral(" · weekdays");
    row.icon = Card::ListCard::Icon{Card::ListCard::Icon::App{habit.appId}};
    return row;
}

HabitsTool::HabitsTool(Habits &habits)
    : MivanTool(habitsTraits())
    , m_habits(&habits)
{
}

QJsonObject HabitsTool::schema() const
{
    return objectSchema(QJsonObject());
}

QCoro::Task<std::expected<ToolReply, ToolError>> HabitsTool::run(ToolArguments arguments, ToolContext &context) const
{
    (void)arguments;
    QCoro::Task<QList<Habit>> spotting = spottedOnItsThread(m_habits);
    const QList<Habit> habits = co_await std::move(spotting);

    const QDateTime now = QDateTime::currentDateTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    Card::ListCard card;
    card.title = habits.isEmpty() ? QStringLiteral("No habits spotted yet") : QStringLiteral("Your routines");
    card.subtitle = QStringLiteral("last 2 weeks");
    card.symbol = QStringLiteral("repeat");
    QJsonArray list;
    for (qsizetype i = 0; i < habits.size(); ++i) {
        const Habit &habit = habits[i];
        const QString time = habitTimeText(habit, now, zone);
        if (i < kRowsShown)
            card.rows.append(habitRow(habit, time));
        list.append(QJsonObject{{QStringLiteral("what"), habit.what},
                                {QStringLiteral("app"), habit.app},
                                {QStringLiteral("around"), time},
                                {QStringLiteral("days"), habit.days},
                                {QStringLiteral("weekdays_only"), habit.weekdaysOnly},
                                {QStringLiteral("open"), habit.target.value_or(QString())}});
    }
    QCoro::Task<void> showing = context.show(Card{std::move(card)});
    co_await std::move(showing);
    co_return jsonReply(QJsonObject{{QStringLiteral("habits"), list},
                                    {QStringLiteral("note"), QString::fromLatin1(kNote)}});
}

} // namespace mivel
