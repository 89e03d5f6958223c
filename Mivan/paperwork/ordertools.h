#pragma once

// The agent's order and loose-end tools: "orders" lists what is on the way and which returns
// are still open (with a card), "mark_order" records that the user might send an order back,
// keeps it, or sent it back; "loose_ends" tells the user's open loops (people waiting for a
// reply, bills due in the next three days, return windows closing). Replies are compact JSON
// with sorted keys; absent values are empty texts.

#include "agent/tools/mivantool.h"
#include "paperwork/order.h"

#include <functional>

namespace mivel {

class Bills;
class LooseEndStore;

struct OrderToolServices {
    Orders *orders = nullptr;
    std::function<QString()> homeCurrency;
    std::function<QDateTime()> now;
    // The orders changed (the life page reloads while on screen).
    std::function<void()> changed;

    [[nodiscard]] QDateTime time() const { return now ? now() : QDateTime::currentDateTimeUtc(); }
    [[nodiscard]] QString currency() const { return homeCurrency ? homeCurrency() : QStringLiteral("EUR"); }
};

// One order in the replies.
[[nodiscard]] QJsonObject orderReplyObject(const Order &order, const QString &homeCurrency);

class ListOrders final : public MivanTool
{
public:
    explicit ListOrders(OrderToolServices services);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    OrderToolServices m_services;
};

class MarkOrder final : public MivanTool
{
public:
    explicit MarkOrder(OrderToolServices services);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    OrderToolServices m_services;
};

// The open loose ends are collected from mail again before the tool answers once they are older
// than this.
inline constexpr qint64 kLooseEndsFreshSeconds = 3600;

struct LooseEndToolServices {
    LooseEndStore *looseEnds = nullptr;
    Orders *orders = nullptr;
    // Unpaid bills due from the start of today to three days on: payee, amount text, due text.
    std::function<QList<QJsonObject>(const QDateTime &now)> billsDueSoon;
    std::function<QDateTime()> now;
    [[nodiscard]] QDateTime time() const { return now ? now() : QDateTime::currentDateTimeUtc(); }
};

class ListLooseEnds final : public MivanTool
{
public:
    explicit ListLooseEnds(LooseEndToolServices services);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    LooseEndToolServices m_services;
};

} // namespace mivel
