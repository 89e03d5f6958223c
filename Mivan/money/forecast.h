#pragma once

// The agent's "money_forecast": what is going out of the user's money in the coming days
// (subscriptions, unpaid bills, bills expected from past statements), the totals per currency,
// what is left of the last known balance, and the spending flags worth a second look, as one
// compact JSON object with sorted keys. Read-only and safe: it shows no card and changes nothing.

#include "agent/tools/mivantool.h"
#include "money/moneyflags.h"
#include "money/moneywatch.h"

#include <QDateTime>
#include <QJsonObject>

#include <functional>

namespace mivel {

class Bills;
class MoneyStore;

// What the forecast reads. Each source may be empty (nothing of that kind yet).
struct ForecastSources {
    MoneyStore *ledger = nullptr;
    Bills *bills = nullptr;
    MoneyWatch::Stores *watch = nullptr;
    // The tracked subscriptions rolled forward to their next charge.
    std::function<QList<MoneyWatch::SubscriptionDue>()> subscriptions;
    // The confirmed orders.
    std::function<QList<MoneyWatch::OrderState>()> orders;
    std::function<HomeRegion()> home;
    std::function<QDateTime()> now;
};

// The forecast's figures for a window of `days` days from the start of today.
[[nodiscard]] QJsonObject moneyForecast(qint64 days, const QDateTime &now, QList<Expense> expenses,
                                        const QList<MoneyWatch::SubscriptionDue> &subscriptions,
                                        const std::vector<Bill> &bills, const QList<MoneyWatch::OrderState> &orders,
                                        const std::optional<MoneyWatch::Balance> &balance,
                                        const QStringList &acknowledged, const HomeRegion &home);

class MoneyForecast final : public MivanTool
{
public:
    explicit MoneyForecast(ForecastSources sources);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    ForecastSources m_sources;
};

} // namespace mivel
