#include "proactive/locationask.h"

namespace mivel {

LocationAsk::LocationAsk(LocationSource &source, QObject *parent)
    : QObject(parent)
    , m_source(source)
{
    // An answer (a fix, or a refusal) ends the offer.
    connect(&m_source, &LocationSource::updated, this, [this] { read(QPointer(this), false); });
    connect(&m_source, &LocationSource::failed, this, [this] { read(QPointer(this), false); });
    read(QPointer(this), false);
}

void LocationAsk::ask()
{
    read(QPointer(this), true);
}

bool LocationAsk::mayAsk(LocationSource::Authorization status) const
{
    switch (status) {
    case LocationSource::Authorization::NotDetermined:
        return true;
    case LocationSource::Authorization::Authorized:
        // The service is on, but whether this app may use it is told only with a fix.
        return !m_asked && !m_source.lastKnown().has_value();
    case LocationSource::Authorization::Restricted:
    case LocationSource::Authorization::Denied:
        break;
    }
    return false;
}

QCoro::Task<void> LocationAsk::read(QPointer<LocationAsk> self, bool thenAsk)
{
    QCoro::Task<LocationSource::Authorization> reading = m_source.authorization();
    const LocationSource::Authorization status = co_await std::move(reading);
    if (!self)
        co_return;
    if (thenAsk && mayAsk(status)) {
        m_asked = true;
        m_source.requestAuthorization();
    }
    setOffered(mayAsk(status));
}

void LocationAsk::setOffered(bool offered)
{
    if (offered == m_offered)
        return;
    m_offered = offered;
    Q_EMIT offeredChanged();
}

} // namespace mivel
