#include "wearables/latesthealth.h"

#include "platform/signalwait.h"
#include "wearables/wearablesync.h"

#include <QMap>
#include <QPointer>

#include <algorithm>

namespace mivel::wearables {

namespace {

QCoro::Task<std::expected<void, QString>> pullWearable(QPointer<WearableSync> sync, std::function<void()> attempted)
{
    if (!sync)
        co_return std::unexpected(QStringLiteral("the sync is gone"));
    if (attempted)
        attempted();
    QCoro::Task<WearableSync::Result> syncing = sync->sync(LatestHealth::kPullDays);
    const WearableSync::Result result = co_await std::move(syncing);
    if (!result)
        co_return std::unexpected(result.error());
    co_return {};
}

} // namespace

struct LatestHealth::Run {
    QPointer<LatestHealth> owner;
    qsizetype left = 0;
    QStringList failed;
    QMap<QString, QString> reasons; // by source name
};

namespace {

// "Couldn't get your latest from WHOOP: it answered 500." or, for several, each source with its
// reason, sorted by name.
QString problemText(const QMap<QString, QString> &reasons)
{
    if (reasons.isEmpty())
        return {};
    QStringList parts;
    for (auto it = reasons.cbegin(); it != reasons.cend(); ++it) {
        QString reason = it.value().simplified();
        if (reason.endsWith(u'.'))
            reason.chop(1);
        parts << (reason.isEmpty() ? it.key() : it.key() + QStringLiteral(": ") + reason);
    }
    return QStringLiteral("Couldn't get your latest from ") + parts.join(QStringLiteral(" \u00B7 ")) + u'.';
}

} // namespace

LatestHealth::LatestHealth(QObject *parent)
    : QObject(parent)
    , m_now([] { return QDateTime::currentDateTimeUtc(); })
{
    m_holdTimer.setSingleShot(true);
    connect(&m_holdTimer, &QTimer::timeout, this, [this] {
        if (m_running)
            setHolding(false);
    });
}

LatestHealth::~LatestHealth()
{
    // The sources' pulls belong to their syncs, which stop them as they go; a pull that ends
    // after this finds its owner gone and tells nobody.
    if (m_run)
        m_run->owner = nullptr;
}

void LatestHealth::setSources(std::function<QList<Source>()> sources)
{
    m_sources = std::move(sources);
}

void LatestHealth::setDone(std::function<void()> done)
{
    m_done = std::move(done);
}

void LatestHealth::setClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
}

void LatestHealth::setHolding(bool holding)
{
    if (m_holding == holding)
        return;
    m_holding = holding;
    Q_EMIT holdingChanged();
}

void LatestHealth::pull(bool force, std::chrono::milliseconds budget)
{
    if (m_running)
        return;
    if (!force && m_lastPull && m_lastPull->secsTo(m_now()) < kThrottle.count())
        return;
    QList<Source> on;
    if (m_sources)
        for (Source &s : m_sources())
            if (s.isOn && s.isOn() && s.pull)
                on.push_back(std::move(s));
    if (on.isEmpty())
        return;
    m_running = true;
    setHolding(true);
    m_holdTimer.start(std::max(budget, std::chrono::milliseconds::zero()));
    auto run = std::make_shared<Run>();
    run->owner = this;
    run->left = on.size();
    m_run = run;
    for (qsizetype i = 0; i < on.size(); ++i)
        pullOne(run, i, std::move(on[i]));
}

QCoro::Task<void> LatestHealth::pullOne(std::shared_ptr<Run> run, qsizetype index, Source source)
{
    (void)index;
    QCoro::Task<std::expected<void, QString>> pulling = source.pull();
    const std::expected<void, QString> pulled = co_await std::move(pulling);
    if (!pulled) {
        run->failed.push_back(source.name);
        run->reasons.insert(source.name, pulled.error());
    }
    if (--run->left == 0 && run->owner)
        run->owner->sourceEnded(run);
}

void LatestHealth::sourceEnded(const std::shared_ptr<Run> &run)
{
    QStringList failed = run->failed;
    std::sort(failed.begin(), failed.end());
    if (failed != m_failed) {
        m_failed = failed;
        Q_EMIT failedChanged();
    }
    if (const QString problem = problemText(run->reasons); problem != m_problem) {
        m_problem = problem;
        Q_EMIT problemChanged();
    }
    const QDateTime now = m_now();
    if (m_lastPull != now) {
        m_lastPull = now;
        Q_EMIT lastPullChanged();
    }
    m_running = false;
    m_run.reset();
    m_holdTimer.stop();
    setHolding(false);
    Q_EMIT pullEnded();
    if (m_done)
        m_done();
}

QCoro::Task<void> LatestHealth::pullAndWait(bool force, std::chrono::milliseconds budget)
{
    pull(force, budget);
    if (!m_running)
        co_return;
    // Resumes at the pull's end or when the budget passed, whichever comes first; the wait is
    // safe to abandon.
    SignalWait wait(std::max(budget, std::chrono::milliseconds(1)));
    wait.on(this, &LatestHealth::pullEnded).on(this, &QObject::destroyed);
    co_await wait;
}

LatestHealth::Source LatestHealth::wearable(WearableSync &sync, std::function<bool()> isOn,
                                            std::function<void()> attempted)
{
    QPointer<WearableSync> target(&sync);
    Source source;
    source.name = sync.label();
    source.isOn = std::move(isOn);
    source.pull = [target, attempted]() -> QCoro::Task<std::expected<void, QString>> {
        return pullWearable(target, attempted);
    };
    return source;
}

} // namespace mivel::wearables
