#include "paperwork/parceltracking.h"

#include "app/lifeswitches.h"
#include "app/settingsstore.h"
#include "mail/understanding/textsense.h"

#include <QTimeZone>

namespace mivel {

namespace {

const QDateTime &distantPast()
{
    static const QDateTime past = QDateTime::fromSecsSinceEpoch(-62'135'596'800LL, QTimeZone::utc());
    return past;
}

// The classifier's status words ("problem" and anything else give none).
std::optional<Order::Status> statusWord(const QString &word)
{
    static const std::pair<const char *, Order::Status> words[] = {
        {"ordered", Order::Status::Ordered},     {"shipped", Order::Status::Shipped},
        {"in_transit", Order::Status::InTransit}, {"out_for_delivery", Order::Status::OutForDelivery},
        {"delivered", Order::Status::Delivered}, {"returned", Order::Status::Returned}};
    for (const auto &[text, status] : words)
        if (word == QLatin1String(text))
            return status;
    return std::nullopt;
}

struct Clear {
    std::shared_ptr<bool> flag;
    ~Clear() { *flag = false; }
};

} // namespace

ParcelTracking::ParcelTracking(Services services, std::optional<QString> checksFile)
    : m_services(std::move(services))
    , m_checks(std::move(checksFile), Checks{})
{
}

bool ParcelTracking::isOn(const SettingsStore &settings)
{
    return settings.storedBool(QLatin1String(lifekeys::kLiveTracking), true);
}

bool ParcelTracking::isDue(const Order &order, const QDateTime &now, const Checks &checks,
                           const std::optional<QString> &postcode)
{
    if (!LiveTracking::supports(order.carrier, postcode) || !order.tracking)
        return false;
    const bool soon = order.status == Order::Status::OutForDelivery || (order.eta && sameLocalDay(*order.eta, now));
    const qint64 gap = soon ? kSoonGap : kUsualGap;
    const auto last = checks.find(order.key());
    const double lastTime = last == checks.end() ? 0 : last->second;
    return double(now.toSecsSinceEpoch()) - lastTime >= double(gap);
}

void ParcelTracking::apply(Order &order, const LiveTracking::Update &update, bool &moved, const QDateTime &now)
{
    if (update.status) {
        if (!order.status || orderStatusRank(*update.status) > orderStatusRank(*order.status)) {
            order.status = update.status;
            moved = true;
        }
        if (*update.status == Order::Status::Delivered && !order.delivered)
            order.delivered = update.at.value_or(now);
    }
    if (update.eta)
        order.eta = update.eta;
    if (update.event) {
        order.liveEvent = update.event;
        order.liveAt = update.at.value_or(now);
    }
    order.updated = std::max(order.updated.value_or(distantPast()), update.at.value_or(now));
}

QCoro::Task<int> ParcelTracking::refresh(QDateTime now)
{
    const SettingsStore &settings = *m_services.settings;
    if (!isOn(settings) || !isLifeFeatureOn(settings, LifeFeature::Orders))
        co_return 0;
    if (*m_running)
        co_return 0;
    *m_running = true;
    const Clear clear{m_running};

    // The postcode set in Settings › Life, else the one in the home address.
    std::optional<QString> postcode;
    if (const std::optional<QVariant> set = settings.object(QLatin1String(lifekeys::kPostcode));
        set && set->typeId() == QMetaType::QString && !set->toString().trimmed().isEmpty())
        postcode = LiveTracking::postcodeIn(set->toString());
    else if (m_services.homeAddress)
        postcode = LiveTracking::postcodeIn(m_services.homeAddress());
    const Checks checks = m_checks.value();
    std::vector<Order> candidates;
    for (const Order &o : m_services.orders->onTheWay(now))
        if (isDue(o, now, checks, postcode))
            candidates.push_back(o);
    const int asked = int(std::min<std::size_t>(candidates.size(), kMostPerPass));
    if (asked == 0)
        co_return 0;
    const LiveTracking::Endpoints endpoints = LiveTracking::Endpoints::fromSettings(settings);

    int movedCount = 0;
    for (int i = 0; i < asked; ++i) {
        const Order candidate = candidates[std::size_t(i)];
        const QString key = candidate.key();
        m_checks.modify([&](Checks &c) {
            c[key] = double(now.toSecsSinceEpoch());
            const double oldest = double(now.toSecsSinceEpoch() - kKeepChecks);
            std::erase_if(c, [oldest](const auto &entry) { return entry.second <= oldest; });
        });
        (void)m_checks.save();

        QCoro::Task<std::optional<LiveTracking::Update>> asking = LiveTracking::fetch(
            *m_services.transport, candidate.carrier, candidate.tracking, postcode, endpoints);
        std::optional<LiveTracking::Update> update = co_await std::move(asking);
        if (!update)
            continue;

        if (update->event && m_services.classify && m_services.classifierAllowed && m_services.classifierAllowed()) {
            const qsizetype length = update->event->trimmed().size();
            if (length >= 2 && length <= 200) {
                const QString text = *update->event;
                QStringList asked;
                asked << text;
                QCoro::Task<std::map<QString, std::map<QString, QString>>> reading = m_services.classify(asked);
                const std::map<QString, std::map<QString, QString>> answers = co_await std::move(reading);
                if (const auto found = answers.find(text); found != answers.end()) {
                    const std::map<QString, QString> &fields = found->second;
                    // A status word the AI read from the event line stands over the carrier's
                    // code (an event saying delivered under an in-transit code); any other word,
                    // "problem" among them, leaves the carrier's.
                    if (const auto word = fields.find(QStringLiteral("status")); word != fields.end())
                        if (const std::optional<Order::Status> read = statusWord(word->second))
                            update->status = read;
                    if (const auto english = fields.find(QStringLiteral("english")); english != fields.end()
                        && !english->second.trimmed().isEmpty())
                        update->event = english->second.trimmed();
                }
            }
        }

        bool moved = false;
        const LiveTracking::Update got = *update;
        m_services.orders->list().store().modify([&](FoundKept<Order> &kept) {
            for (Order &o : kept.list)
                if (o.id == candidate.id) {
                    apply(o, got, moved, now);
                    break;
                }
        });
        (void)m_services.orders->list().store().save();
        if (moved) {
            ++movedCount;
            if (got.status == Order::Status::Delivered && m_services.delivered)
                m_services.delivered(candidate, got, now);
        }
    }
    if (movedCount > 0 && m_services.changed)
        m_services.changed();
    if (m_services.log)
        m_services.log(QStringLiteral("live tracking: %1 asked, %2 moved on").arg(asked).arg(movedCount));
    co_return movedCount;
}

} // namespace mivel
