#pragma once

// The agent's subscription tools: "add_subscription" remembers one the user names or confirms,
// "subscriptions" lists them with a card (what's due, unsure ones to ask about, price rises,
// monthly totals per currency, keyed by ISO code), "remove_subscription" stops tracking one,
// and "find_subscriptions" runs a finder pass over the ledger. Replies are JSON objects with
// sorted keys; amounts keep their own currency text. Adding one whose name is taken changes it,
// says what it was, and records an undo entry, as adding a new one does.

#include "agent/tools/mivantool.h"
#include "money/subscription.h"
#include "memory/memorytypes.h"
#include "money/subscriptionfinder.h"

#include <QHash>

#include <functional>
#include <optional>

namespace mivel {

// When each catalogue brand was last seen in use (brand id → time); none when there is no
// trustworthy record of use.
using UsageMap = QHash<QString, QDateTime>;

struct SubscriptionToolServices {
    Subscriptions *subscriptions = nullptr;
    SubscriptionFinder *finder = nullptr;
    std::function<QDateTime()> now;
    std::function<void()> changed;                      // the views reload
    std::function<std::optional<UsageMap>()> usage;     // none: no usage facts
    std::function<bool()> mailRead;                     // false: mail isn't being read (no consent, or paused)
    QLocale locale = QLocale();
    // The user's home currency (ISO code), the one a subscription is in when no currency is
    // given; none: "€".
    std::function<QString()> homeCurrency;

    [[nodiscard]] QDateTime time() const { return now ? now() : QDateTime::currentDateTimeUtc(); }
};

// When each service was last seen on screen, from the screen-memory sessions of the last 62 days
// (any length, oldest first): none unless sessions started on more than 39 distinct days and the
// earliest began at least 55 days ago (memory has been recording long enough to say "unused").
// A session counts for the brand its app name and web host match.
[[nodiscard]] std::optional<UsageMap> usageMap(const QList<MemorySession> &sessions, const QDateTime &now,
                                               const QTimeZone &zone = QTimeZone::systemTimeZone());

// The days a subscription has gone unused: none without a usage map, a known usable brand with
// a single-word key of more than 4 characters, or 60 days of history; else 60 to 999.
[[nodiscard]] std::optional<int> unusedDays(const Subscription &s, const std::optional<UsageMap> &usage,
                                            const QDateTime &now);

class AddSubscription final : public MivanTool
{
public:
    explicit AddSubscription(SubscriptionToolServices services);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    SubscriptionToolServices m_services;
};

class ListSubscriptions final : public MivanTool
{
public:
    explicit ListSubscriptions(SubscriptionToolServices services);
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;
    // One subscription as the list reply gives it.
    [[nodiscard]] static QJsonObject entry(const Subscription &s, const std::optional<UsageMap> &usage,
                                           const QDateTime &now, const QLocale &locale);

private:
    SubscriptionToolServices m_services;
};

class RemoveSubscription final : public MivanTool
{
public:
    explicit RemoveSubscription(SubscriptionToolServices services);
    [[nodiscard]] QJsonObject schema() const override;
    // The user is asked first, with the entries that would go: nothing brings a removed
    // entry back, and the name may come from text the model read (a mail, a page).
    [[nodiscard]] std::expected<std::optional<ConfirmRequest>, ToolError>
    confirmation(const ToolArguments &arguments) const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    SubscriptionToolServices m_services;
};

class FindSubscriptions final : public MivanTool
{
public:
    explicit FindSubscriptions(SubscriptionToolServices services);
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;
    [[nodiscard]] static QJsonObject entry(const Subscription &s, const QLocale &locale);

private:
    SubscriptionToolServices m_services;
};

// The four tools, in catalogue order.
[[nodiscard]] QList<ToolPtr> subscriptionTools(const SubscriptionToolServices &services);

} // namespace mivel
