#include "day/todaysources.h"

#include "platform/signalwait.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace mivel::day {

bool PromiseWait::same(const QList<brief::Promise> &a, const QList<brief::Promise> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (brief::promiseKey(a[i].text, a[i].to) != brief::promiseKey(b[i].text, b[i].to) || a[i].due != b[i].due
            || a[i].clear != b[i].clear || a[i].reply != b[i].reply)
            return false;
    return true;
}

QCoro::Task<QList<brief::Promise>> PromiseWait::within(std::chrono::milliseconds limit, Search search)
{
    QPointer<PromiseWait> self(this);
    if (!m_searching && search) {
        m_searching = true;
        m_late = false;
        ++m_started;
        run(self, std::move(search));
    }
    if (m_searching) {
        SignalWait wait(limit);
        wait.on(this, &PromiseWait::found);
        const SignalWait::Result result = co_await wait;
        if (!self)
            co_return QList<brief::Promise>{};
        if (result == SignalWait::Result::TimedOut && m_searching)
            m_late = true;
    }
    QList<brief::Promise> shown = m_last.value_or(QList<brief::Promise>{});
    co_return shown;
}

QCoro::Task<void> PromiseWait::run(QPointer<PromiseWait> self, Search search)
{
    QCoro::Task<QList<brief::Promise>> searching = search();
    QList<brief::Promise> list = co_await std::move(searching);
    if (!self)
        co_return;
    const bool changed = !self->m_last || !same(*self->m_last, list);
    const bool late = self->m_late;
    self->m_last = std::move(list);
    self->m_searching = false;
    self->m_late = false;
    Q_EMIT self->found();
    if (self && late && changed)
        Q_EMIT self->lateChange();
}

TodaySources::TodaySources(TodayLoaders loaders, QObject *parent)
    : QObject(parent)
    , m_loaders(std::move(loaders))
{
    connect(&m_wait, &PromiseWait::lateChange, this, &TodaySources::reloadWanted);
}

TodaySources::~TodaySources()
{
    for (QFuture<QList<WorkDay>> &reader : m_readers)
        reader.waitForFinished();
}

QCoro::Task<void> TodaySources::load(QDateTime now)
{
    return pass(QPointer<TodaySources>(this), now);
}

QCoro::Task<void> TodaySources::pass(QPointer<TodaySources> self, QDateTime now)
{
    const TodayLoaders loaders = self->m_loaders;
    const SessionReader sessions = loaders.sessions ? loaders.sessions() : SessionReader{};
    auto readWeek = [&](QDateTime end) {
        QFuture<QList<WorkDay>> reader = QtConcurrent::run([sessions, list = loaders.distractions, end] {
            return lastDays(kWeekDays, end, sessions, list);
        });
        self->m_readers.removeIf([](const QFuture<QList<WorkDay>> &f) { return f.isFinished(); });
        self->m_readers << reader;
        return reader;
    };
    // The brief, the trips and the week side by side. The brief may wait for the promise search
    // itself: one it started is the pass's search too.
    const int searchesBefore = self->m_wait.started();
    std::optional<QCoro::Task<brief::Brief>> briefTask;
    if (loaders.brief)
        briefTask.emplace(loaders.brief(now));
    std::optional<QCoro::Task<QList<Trip>>> tripsTask;
    if (loaders.trips)
        tripsTask.emplace(loaders.trips(now));
    QFuture<QList<WorkDay>> week = readWeek(now);
    QFuture<QList<WorkDay>> weekBefore = readWeek(now.addSecs(-7 * 86400));

    if (briefTask) {
        brief::Brief made = co_await std::move(*briefTask);
        if (!self)
            co_return;
        if (self->m_brief != made) {
            self->m_brief = std::move(made);
            Q_EMIT self->briefChanged();
        }
    }
    if (tripsTask) {
        QList<Trip> trips = co_await std::move(*tripsTask);
        if (!self)
            co_return;
        if (self->m_trips != trips) {
            self->m_trips = std::move(trips);
            Q_EMIT self->tripsChanged();
        }
    }
    QList<WorkDay> days = co_await week;
    if (!self)
        co_return;
    QList<WorkDay> before = co_await weekBefore;
    if (!self)
        co_return;
    if (self->m_week != days || self->m_weekBefore != before) {
        self->m_week = std::move(days);
        self->m_weekBefore = std::move(before);
        Q_EMIT self->weekChanged();
    }
    if (loaders.promises) {
        const QDateTime since = now.addSecs(-kPromiseLookBack.count());
        PromiseWait::Search search;
        if (self->m_wait.started() == searchesBefore)
            search = [find = loaders.promises, since] { return find(since); };
        QCoro::Task<QList<brief::Promise>> waiting = self->m_wait.within(self->m_promiseLimit, std::move(search));
        QList<brief::Promise> promises = co_await std::move(waiting);
        if (!self)
            co_return;
        if (!PromiseWait::same(self->m_promises, promises)) {
            self->m_promises = std::move(promises);
            Q_EMIT self->promisesChanged();
        }
        if (!self->m_promises.isEmpty() && loaders.markShown) {
            QStringList keys;
            for (const brief::Promise &p : std::as_const(self->m_promises))
                keys << brief::promiseKey(p.text, p.to);
            loaders.markShown(keys, now);
        }
    }
}

} // namespace mivel::day
