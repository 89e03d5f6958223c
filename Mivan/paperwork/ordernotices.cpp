#include "paperwork/ordernotices.h"

#include "app/lifeswitches.h"
#include "app/settingsstore.h"
#include "paperwork/carriers.h"

namespace mivel {

namespace {

QString firstItemOr(const Order &order, const QString &otherwise)
{
    if (order.items && !order.items->isEmpty())
        return order.items->front();
    return otherwise;
}

} // namespace

QList<OrderNotice> orderNoticesFor(const std::vector<Order> &arriving, const std::vector<Order> &returns,
                                   bool parcelsToday, const QDateTime &now)
{
    QList<OrderNotice> notices;
    const QDateTime dayStart = now.toLocalTime().date().startOfDay();
    const QDateTime validUntil = dayStart.addSecs(86'400);
    if (parcelsToday && !arriving.empty() && now.toLocalTime().time().hour() <= 17) {
        OrderNotice n;
        n.key = QStringLiteral("parcels|") + QString::number(dayStart.toSecsSinceEpoch());
        n.kind = OrderNotice::Kind::Info;
        n.title = arriving.size() == 1 ? QStringLiteral("A parcel arrives today")
                                       : QString::number(arriving.size()) + QStringLiteral(" parcels arrive today");
        QStringList names;
        for (std::size_t i = 0; i < arriving.size() && i < 3; ++i)
            names << arriving[i].merchant;
        n.body = names.join(QStringLiteral(", ")) + (arriving.size() > 3 ? QStringLiteral(" and more") : QString());
        n.urgent = true;
        n.prompt = QString::fromLatin1(kParcelsPrompt);
        n.validUntil = validUntil;
        notices << n;
    }
    for (const Order &o : returns) {
        if (o.mightReturn != true)
            continue;
        const std::optional<QDateTime> deadline = o.returnDeadline();
        if (!deadline)
            continue;
        const qint64 left = calendarDaysBetween(now, *deadline);
        const QString what = firstItemOr(o, QStringLiteral("Order ") + o.number);
        OrderNotice n;
        n.kind = OrderNotice::Kind::Money;
        n.prompt = QString::fromLatin1(kReturnPrompt);
        n.validUntil = validUntil;
        if (left == 0 || left == 1) {
            n.key = QStringLiteral("return.1|") + o.key();
            n.title = QStringLiteral("Last day") + (left == 1 ? QStringLiteral(" tomorrow") : QString())
                      + QStringLiteral(" to return your ") + o.merchant + QStringLiteral(" order");
            n.body = what + (o.returnSource == QLatin1String("usual")
                                 ? QStringLiteral(" · the usual window — check the order to be sure")
                                 : QString());
            n.urgent = true;
        } else if (left == 2 || left == 3) {
            n.key = QStringLiteral("return.3|") + o.key();
            n.title = QString::number(left) + QStringLiteral(" days left to return your ") + o.merchant
                      + QStringLiteral(" order");
            n.body = what;
        } else {
            continue;
        }
        notices << n;
    }
    return notices;
}

QList<OrderNotice> orderNotices(const Orders &orders, const SettingsStore &settings, const QDateTime &now)
{
    if (!isLifeFeatureOn(settings, LifeFeature::Orders))
        return {};
    const bool parcelsToday = settings.storedBool(QLatin1String(lifekeys::kParcelsToday), true);
    return orderNoticesFor(orders.arrivingToday(now), orders.returnsOpen(now), parcelsToday, now);
}

OrderNotice deliveredNotice(const Order &order, const std::optional<QString> &event)
{
    OrderNotice n;
    n.key = QStringLiteral("delivered|") + order.key();
    n.kind = OrderNotice::Kind::Info;
    n.title = QStringLiteral("Your ") + order.merchant + QStringLiteral(" parcel was delivered");
    if (order.items && !order.items->isEmpty()) {
        n.body = order.items->front();
    } else if (event) {
        n.body = *event;
    } else {
        const Carrier *c = order.carrier ? Carriers::withID(*order.carrier) : nullptr;
        n.body = QStringLiteral("From ") + (c ? c->name : QStringLiteral("the carrier")) + QStringLiteral(".");
    }
    return n;
}

} // namespace mivel
