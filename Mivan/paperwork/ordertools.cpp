#include "paperwork/ordertools.h"

#include "agent/chat/card.h"
#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/toolcontext.h"
#include "app/looseends.h"
#include "money/moneytext.h"
#include "paperwork/carriers.h"
#include "paperwork/ordertexts.h"

#include <QJsonArray>
#include <QTimeZone>

namespace mivel {

namespace {

const QDateTime &distantPast()
{
    static const QDateTime past = QDateTime::fromSecsSinceEpoch(-62'135'596'800LL, QTimeZone::utc());
    return past;
}

QString statusLabelOf(const Order &o)
{
    return o.status ? orderStatusLabel(*o.status) : QString();
}

Card::ListCard::Row orderRow(const Order &o, const QDateTime &now, const QString &homeCurrency)
{
    Card::ListCard::Row row;
    QStringList parts;
    if (o.status)
        parts << orderStatusLabel(*o.status);
    if (const std::optional<QString> eta = o.etaText(now))
        parts << *eta;
    row.title = o.merchant;
    row.subtitle = parts.join(QStringLiteral(" · "));
    row.trailing = orderMoneyText(o, homeCurrency);
    row.icon.value = Card::ListCard::Icon::Symbol{QStringLiteral("shippingbox.fill"), QStringLiteral("#F97316")};
    return row;
}

} // namespace

QJsonObject orderReplyObject(const Order &o, const QString &homeCurrency)
{
    const Carrier *carrier = o.carrier ? Carriers::withID(*o.carrier) : nullptr;
    const std::optional<QDateTime> returnBy = o.returnDeadline();
    return QJsonObject{{QStringLiteral("merchant"), o.merchant},
                       {QStringLiteral("order"), o.number},
                       {QStringLiteral("status"), statusLabelOf(o)},
                       {QStringLiteral("items"), QJsonArray::fromStringList(o.items.value_or(QStringList()))},
                       {QStringLiteral("arrives"), o.eta ? mediumDateText(*o.eta) : QString()},
                       {QStringLiteral("carrier"), carrier ? carrier->name : QString()},
                       {QStringLiteral("return_by"), returnBy ? mediumDateText(*returnBy) : QString()},
                       {QStringLiteral("return_window_from"), o.returnSource.value_or(QString())},
                       {QStringLiteral("might_return"), o.mightReturn.value_or(false)},
                       {QStringLiteral("total"), orderMoneyText(o, homeCurrency)}};
}

ListOrders::ListOrders(OrderToolServices services)
    : MivanTool(ToolTraits{QStringLiteral("orders"),
                           QStringLiteral("The user's online orders: what's on the way and when it arrives, what was "
                                          "delivered, and return windows still open — found in their mail, kept on "
                                          "this computer."),
                           Risk::Safe, true})
    , m_services(std::move(services))
{
}

QJsonObject ListOrders::schema() const
{
    return objectSchema(QJsonObject{});
}

QCoro::Task<std::expected<ToolReply, ToolError>> ListOrders::run(ToolArguments, ToolContext &context) const
{
    const QDateTime now = m_services.time();
    const QString home = m_services.currency();
    const std::vector<Order> onTheWay = m_services.orders->onTheWay(now);
    const std::vector<Order> returns = m_services.orders->returnsOpen(now);
    if (context.showsCards()) {
        QList<Card::ListCard::Row> rows;
        for (std::size_t i = 0; i < onTheWay.size() && i < 10; ++i)
            rows << orderRow(onTheWay[i], now, home);
        Card card{Card::ListCard{onTheWay.empty() ? QStringLiteral("Nothing on the way") : QStringLiteral("On the way"),
                                 QString::number(onTheWay.size()), QStringLiteral("shippingbox.fill"), rows}};
        co_await context.show(std::move(card));
    }
    QJsonArray way, open;
    for (const Order &o : onTheWay)
        way.append(orderReplyObject(o, home));
    for (const Order &o : returns)
        open.append(orderReplyObject(o, home));
    co_return jsonReply(QJsonObject{
        {QStringLiteral("on_the_way"), way},
        {QStringLiteral("returns_open"), open},
        {QStringLiteral("note"),
         QStringLiteral("A return window marked 'usual' is the shop's usual policy, not read from the order — say so.")}});
}

MarkOrder::MarkOrder(OrderToolServices services)
    : MivanTool(ToolTraits{QStringLiteral("mark_order"),
                           QStringLiteral("Mark one of the user's orders: 'might_return' (Mivel reminds them before the "
                                          "return window closes), 'keep', or 'returned'. Give the merchant and, if "
                                          "there are several, the order number."),
                           Risk::Safe, false})
    , m_services(std::move(services))
{
}

QJsonObject MarkOrder::schema() const
{
    const QJsonObject string{{QStringLiteral("type"), QStringLiteral("string")}};
    return objectSchema(
        QJsonObject{{QStringLiteral("merchant"), string},
                    {QStringLiteral("order"), string},
                    {QStringLiteral("mark"),
                     QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                 {QStringLiteral("enum"), QJsonArray{QStringLiteral("might_return"), QStringLiteral("keep"),
                                                                     QStringLiteral("returned")}}}}},
        {QStringLiteral("merchant"), QStringLiteral("mark")});
}

QCoro::Task<std::expected<ToolReply, ToolError>> MarkOrder::run(ToolArguments arguments, ToolContext &) const
{
    const std::optional<QString> merchant = stringArg(QStringLiteral("merchant"), arguments);
    const std::optional<QString> mark = stringArg(QStringLiteral("mark"), arguments);
    if (!merchant || !mark)
        co_return std::unexpected(ToolError{QStringLiteral("Which order, and what to mark?")});
    // Only the three marks: "returned" can't be taken back by any tool, so no other word may
    // stand for it.
    if (*mark != QLatin1String("might_return") && *mark != QLatin1String("keep") && *mark != QLatin1String("returned"))
        co_return std::unexpected(
            ToolError{QStringLiteral("Mark an order as might_return, keep or returned — not \"%1\".").arg(*mark)});
    const std::optional<QString> number = stringArg(QStringLiteral("order"), arguments);
    const QLocale locale;
    std::optional<Order> chosen;
    for (const Order &o : m_services.orders->confirmed()) {
        if (!o.merchant.contains(*merchant, Qt::CaseInsensitive))
            continue;
        if (number && !o.number.contains(*number, Qt::CaseInsensitive))
            continue;
        if (!chosen || o.updated.value_or(distantPast()) > chosen->updated.value_or(distantPast()))
            chosen = o;
    }
    if (!chosen)
        co_return std::unexpected(ToolError{QStringLiteral("There's no order from ") + *merchant + QStringLiteral(".")});
    const QDateTime now = m_services.time();
    const QString how = *mark;
    const std::expected<bool, QString> saved = m_services.orders->change(chosen->id, [&how, &now](Order &o) {
        if (how == QLatin1String("might_return")) {
            o.mightReturn = true;
            o.keeping = false;
        } else if (how == QLatin1String("keep")) {
            o.keeping = true;
            o.mightReturn = false;
        } else {
            o.returned = now;
            o.status = Order::Status::Returned;
            o.keeping = true;
            o.mightReturn = false;
        }
    });
    if (!saved)
        co_return std::unexpected(ToolError{QStringLiteral("The order couldn't be saved: ") + saved.error()});
    if (m_services.changed)
        m_services.changed();
    co_return jsonReply(QJsonObject{{QStringLiteral("marked"), chosen->merchant + QLatin1Char(' ') + chosen->number},
                                    {QStringLiteral("as"), *mark}});
}

ListLooseEnds::ListLooseEnds(LooseEndToolServices services)
    : MivanTool(ToolTraits{QStringLiteral("loose_ends"),
                           QStringLiteral("People waiting for the user's reply (a person asked something two or more "
                                          "days ago and the last word is still theirs), bills due in the next few "
                                          "days, and return windows closing — the user's open loops."),
                           Risk::Safe, true})
    , m_services(std::move(services))
{
}

QJsonObject ListLooseEnds::schema() const
{
    return objectSchema(QJsonObject{});
}

QCoro::Task<std::expected<ToolReply, ToolError>> ListLooseEnds::run(ToolArguments, ToolContext &) const
{
    // Collected from mail again when the list is more than an hour old (always, the first time
    // since launch): with mail not connected or away for weeks it isn't passed on stale.
    if (m_services.looseEnds) {
        const QDateTime last = m_services.looseEnds->lastRefresh();
        const QDateTime asked = m_services.time();
        if (!last.isValid() || last.secsTo(asked) > kLooseEndsFreshSeconds)
            if (const LooseEndStore::Refresh refresh = m_services.looseEnds->refresher()) {
                QCoro::Task<void> refreshing = refresh(m_services.time());
                co_await std::move(refreshing);
            }
    }
    const QDateTime now = m_services.time();
    QJsonArray waiting, bills, returns;
    if (m_services.looseEnds)
        for (const LooseEnd &end : m_services.looseEnds->open())
            waiting.append(QJsonObject{{QStringLiteral("who"), end.person},
                                       {QStringLiteral("subject"), end.subject},
                                       {QStringLiteral("since"), mediumDateText(end.received)}});
    if (m_services.billsDueSoon)
        for (const QJsonObject &bill : m_services.billsDueSoon(now))
            bills.append(bill);
    if (m_services.orders)
        for (const Order &o : m_services.orders->returnsOpen(now)) {
            if (o.mightReturn != true)
                continue;
            const std::optional<QDateTime> by = o.returnDeadline();
            returns.append(QJsonObject{{QStringLiteral("merchant"), o.merchant},
                                       {QStringLiteral("by"), by ? mediumDateText(*by) : QString()}});
        }
    co_return jsonReply(QJsonObject{{QStringLiteral("waiting_for_you"), waiting},
                                    {QStringLiteral("bills_due_soon"), bills},
                                    {QStringLiteral("returns_closing"), returns}});
}

} // namespace mivel
