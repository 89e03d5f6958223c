#include "app/location.h"

#include <QCoro/QCoroSignal>

#include <QTimer>

namespace mivel {

// One suspended caller of current(), resumed exactly once.
class Location::Waiter : public QObject
{
    Q_OBJECT
public:
    std::optional<GeoFix> fix;
    bool resumed = false;
    void resume(const std::optional<GeoFix> &value)
    {
        fix = value;
        resumed = true;
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

Location::Location(LocationSource &source, QObject *parent)
    : Location(source, kTimeout, parent)
{
}

Location::Location(LocationSource &source, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_timeout(timeout)
{
    connect(&m_source, &LocationSource::updated, this, [this](const QList<GeoFix> &fixes) {
        // The newest fix answers everyone; its age is not tested here.
        resumeWaiting(fixes.isEmpty() ? std::nullopt : std::optional(fixes.last()));
    });
    connect(&m_source, &LocationSource::failed, this, [this](const QString &) { resumeWaiting(std::nullopt); });
}

Location::~Location()
{
    // Nobody is left waiting forever.
    resumeWaiting(std::nullopt);
}

void Location::resumeWaiting(const std::optional<GeoFix> &fix)
{
    // Emptied first, so that nobody is resumed twice and a late time-out finds nobody.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &waiter : waiting)
        waiter->resume(fix);
}

QCoro::Task<std::optional<GeoFix>> Location::current()
{
    QPointer self(this);
    const LocationSource::Authorization authorization = co_await m_source.authorization();
    if (!self || authorization != LocationSource::Authorization::Authorized)
        co_return std::nullopt;

    if (const auto last = m_source.lastKnown();
        last && last->timestamp.isValid() && last->timestamp.secsTo(clock()) < kReuseFor.count())
        co_return last;

    auto waiter = std::make_shared<Waiter>();
    m_waiting.push_back(waiter);
    m_source.requestLocation();
    QTimer::singleShot(m_timeout, this, [this] { resumeWaiting(std::nullopt); });
    if (!waiter->resumed) // the source may have answered at once
        co_await qCoro(waiter.get(), &Waiter::done);
    co_return waiter->fix;
}

} // namespace mivel

#include "location.moc"
