#include "money/forecast.h"

#include "agent/tools/toolarguments.h"
#include "money/bills.h"
#include "money/moneystore.h"
#include "money/moneytext.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>

namespace mivel {

namespace {

constexpr qint64 kDefaultDays = 30;
// Ten years either way: more than any forecast means, and far from overflowing days × 86,400 s.
constexpr qint64 kLongestDays = 3660;

QJsonValue amountValue(const std::optional<double> &amount)
{
    return amount ? QJsonValue(*amount) : QJsonValue(QJsonValue::Null);
}

} // namespace

QJsonObject moneyForecast(qint64 days, const QDateTime &now, QList<Expense> expenses,
                          const QList<MoneyWatch::SubscriptionDue> &subscriptions, const std::vector<Bill> &bills,
                          const QList<MoneyWatch::OrderState> &orders, const std::optional<MoneyWatch::Balance> &balance,
                          const QStringList &acknowledged, const HomeRegion &home)
{
    // No sort of the whole ledger is needed: the payments don't depend on its order, and the flags
    // order the few recent records they look at themselves.
    // The flags on a second thread while the payments are gathered here: both only read.
    QFuture<QList<MoneyWatch::Flag>> flagging = QtConcurrent::run(
        [&] { return MoneyWatch::flags(expenses, orders, now, acknowledged, home); });
    const QList<MoneyWatch::Outgoing> payments = MoneyWatch::outgoing(days, now, expenses, subscriptions, bills, home);
    const QList<MoneyWatch::Flag> flags = flagging.result();

    QJsonArray goingOut;
    for (const MoneyWatch::Outgoing &p : payments)
        goingOut.append(QJsonObject{{"name", p.name},
                                    {"amount", amountValue(p.amount)},
                                    {"currency", p.currency},
                                    {"date", mediumDateText(p.date)},
                                    {"kind", MoneyWatch::kindRaw(p.kind)}});
    QJsonArray totals;
    for (const auto &[currency, total] : MoneyWatch::totals(payments))
        totals.append(QJsonObject{{"currency", currency}, {"total", roundedToCents(total)}});
    QJsonArray worth;
    for (const MoneyWatch::Flag &f : flags)
        worth.append(QJsonObject{{"what", f.title}, {"detail", f.detail}});

    const std::optional<double> left = MoneyWatch::leftAfter(payments, balance, home.region);
    return QJsonObject{
        {"going_out", goingOut},
        {"totals", totals},
        {"left_after", left ? QJsonValue(roundedToCents(*left)) : QJsonValue(QJsonValue::Null)},
        {"balance_from", balance ? balance->source + QStringLiteral(" on ") + mediumDateText(balance->date)
                                 : QStringLiteral("unknown")},
        {"worth_a_look", worth},
        {"note", QStringLiteral("Expected bills are estimates from past statements, not bills that arrived — say so.")},
    };
}

MoneyForecast::MoneyForecast(ForecastSources sources)
    : MivanTool(ToolTraits{
          QStringLiteral("money_forecast"),
          QStringLiteral("What's going out of the user's money in the next 30 days (subscriptions, bills, expected "
                         "bills), what's left of their last known balance, and charges worth a second look (a double "
                         "charge, a large first payment, a refund that didn't come)."),
          Risk::Safe, true})
    , m_sources(std::move(sources))
{
}

QJsonObject MoneyForecast::schema() const
{
    return QJsonObject{{"type", "object"}, {"properties", QJsonObject{{"days", QJsonObject{{"type", "integer"}}}}}};
}

QCoro::Task<std::expected<ToolReply, ToolError>> MoneyForecast::run(ToolArguments arguments, ToolContext &) const
{
    const qint64 days = wholeNumberArg(QStringLiteral("days"), arguments, -kLongestDays, kLongestDays)
                            .value_or(kDefaultDays);
    const ForecastSources sources = m_sources;
    QFuture<QJsonObject> working = QtConcurrent::run([sources, days] {
        const QDateTime now = sources.now ? sources.now() : QDateTime::currentDateTime();
        // Each store is copied under its own lock, one at a time.
        QList<Expense> expenses = sources.ledger ? sources.ledger->stored() : QList<Expense>{};
        const QList<MoneyWatch::SubscriptionDue> subscriptions =
            sources.subscriptions ? sources.subscriptions() : QList<MoneyWatch::SubscriptionDue>{};
        const std::vector<Bill> bills = sources.bills ? sources.bills->listed() : std::vector<Bill>{};
        const QList<MoneyWatch::OrderState> orders =
            sources.orders ? sources.orders() : QList<MoneyWatch::OrderState>{};
        const std::optional<MoneyWatch::Balance> balance =
            sources.watch ? sources.watch->balance() : std::optional<MoneyWatch::Balance>{};
        const QStringList acknowledged = sources.watch ? sources.watch->acknowledged() : QStringList{};
        const HomeRegion home = sources.home ? sources.home() : HomeRegion{};
        return moneyForecast(days, now, std::move(expenses), subscriptions, bills, orders, balance, acknowledged,
                             home);
    });
    const QJsonObject result = co_await working;
    co_return jsonReply(result);
}

} // namespace mivel
