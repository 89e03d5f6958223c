#include "home/household.h"

#include "home/homeupkeep.h"

#include <QVariantMap>

#include <algorithm>

namespace mivel {

namespace Household {

namespace {

const QColor kGrey(0xA1, 0xA1, 0xAA);

QString templateLine(const upkeep::Template &t)
{
    return t.months ? QStringLiteral("every %1 months").arg(*t.months) : QStringLiteral("once a year");
}

} // namespace

QList<UpkeepItem> homeItems(const QList<UpkeepItem> &items)
{
    QList<UpkeepItem> home;
    for (const UpkeepItem &item : items)
        if (item.area == QLatin1String("home"))
            home.append(item);
    return home;
}

UpkeepCard upkeepCard(const QList<UpkeepItem> &items, const QDateTime &now, const QString &region)
{
    UpkeepCard card;
    if (items.isEmpty()) {
        for (const upkeep::Template &t : upkeep::templates(region))
            if (t.area == QLatin1String("home"))
                card.rows.append({t.id, false, t.title, templateLine(t), kGrey});
        return card;
    }
    QList<std::pair<std::optional<QDateTime>, const UpkeepItem *>> dated;
    for (const UpkeepItem &item : items)
        dated.append({upkeep::nextDue(item, now, region), &item});
    std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) {
        if (!a.first || !b.first)
            return a.first.has_value() && !b.first.has_value();
        return *a.first < *b.first;
    });
    for (qsizetype i = 0; i < std::min<qsizetype>(3, dated.size()); ++i) {
        const UpkeepItem &item = *dated[i].second;
        const HomeNow::DueText due = HomeNow::upkeepDue(item, now, region);
        card.rows.append({item.id.toString(QUuid::WithoutBraces), true, item.title, due.text, due.colour});
    }
    if (items.size() > 3)
        card.more = QStringLiteral("and %1 more").arg(items.size() - 3);
    return card;
}

QString statusText(const Order &order, bool today, const QDateTime &now)
{
    if (today)
        return QStringLiteral("Arrives today");
    if (const auto eta = order.etaText(now))
        return *eta;
    if (!order.status)
        return QStringLiteral("On the way");
    switch (*order.status) {
    case Order::Status::Ordered: return QStringLiteral("Ordered");
    case Order::Status::Shipped: return QStringLiteral("Shipped");
    case Order::Status::InTransit: return QStringLiteral("On the way");
    case Order::Status::OutForDelivery: return QStringLiteral("Out for delivery");
    case Order::Status::Delivered: return QStringLiteral("Delivered");
    case Order::Status::Returned: return QStringLiteral("Returned");
    case Order::Status::Cancelled: return QStringLiteral("Cancelled");
    }
    return QStringLiteral("On the way");
}

double progress(const std::optional<Order::Status> &status)
{
    if (!status)
        return 0.08;
    switch (*status) {
    case Order::Status::Ordered: return 0.08;
    case Order::Status::Shipped: return 0.25;
    case Order::Status::InTransit: return 0.5;
    case Order::Status::OutForDelivery: return 0.75;
    case Order::Status::Delivered: return 1.0;
    case Order::Status::Returned:
    case Order::Status::Cancelled: break;
    }
    return 0.08;
}

QList<ParcelRow> parcelRows(const std::vector<Order> &parcels, const QSet<QUuid> &today, const QDateTime &now)
{
    QList<ParcelRow> rows;
    for (std::size_t i = 0; i < std::min<std::size_t>(2, parcels.size()); ++i) {
        const Order &o = parcels[i];
        const bool arriving = today.contains(o.id);
        rows.append({o.id.toString(QUuid::WithoutBraces), o.merchant, statusText(o, arriving, now), arriving,
                     progress(o.status)});
    }
    return rows;
}

} // namespace Household

HouseholdCards::HouseholdCards(HouseholdSources sources, QDateTime now, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_now(std::move(now))
{
    reload();
    readParcels();
}

QString HouseholdCards::region() const
{
    return m_sources.region ? m_sources.region() : QString();
}

void HouseholdCards::reload()
{
    if (!m_sources.hasUpkeep())
        return;
    m_upkeep = Household::upkeepCard(Household::homeItems(m_sources.upkeep()), m_now, region());
}

void HouseholdCards::read(const QDateTime &now)
{
    m_now = now;
    reload();
    readParcels();
    Q_EMIT changed();
}

void HouseholdCards::readParcels()
{
    m_parcels.clear();
    if (!m_sources.hasParcels() || (m_sources.ordersOn && !m_sources.ordersOn()))
        return;
    QSet<QUuid> today;
    for (const Order &o : m_sources.arrivingToday(m_now))
        today.insert(o.id);
    m_parcels = Household::parcelRows(m_sources.comingUp(m_now), today, m_now);
}

QVariantList HouseholdCards::upkeepRows() const
{
    QVariantList list;
    for (const Household::UpkeepRow &row : m_upkeep.rows)
        list.append(QVariantMap{{QStringLiteral("id"), row.id},
                                {QStringLiteral("item"), row.item},
                                {QStringLiteral("title"), row.title},
                                {QStringLiteral("due"), row.due},
                                {QStringLiteral("colour"), row.colour}});
    return list;
}

QVariantList HouseholdCards::parcels() const
{
    QVariantList list;
    for (const Household::ParcelRow &row : m_parcels)
        list.append(QVariantMap{{QStringLiteral("id"), row.id},
                                {QStringLiteral("merchant"), row.merchant},
                                {QStringLiteral("status"), row.status},
                                {QStringLiteral("today"), row.today},
                                {QStringLiteral("progress"), row.progress}});
    return list;
}

void HouseholdCards::follow(const QString &templateId)
{
    if (!m_sources.hasUpkeep())
        return;
    for (const upkeep::Template &t : upkeep::templates(region())) {
        if (t.id != templateId || t.area != QLatin1String("home"))
            continue;
        const auto kept = m_sources.follow(t, m_now);
        m_problem = kept ? QString() : kept.error();
        break;
    }
    reload();
    Q_EMIT changed();
}

void HouseholdCards::done(const QString &itemId)
{
    if (!m_sources.hasUpkeep())
        return;
    const QUuid id(itemId);
    if (!id.isNull()) {
        const auto kept = m_sources.markDone(id, m_now);
        m_problem = kept ? QString() : kept.error();
    }
    reload();
    Q_EMIT changed();
}

} // namespace mivel
