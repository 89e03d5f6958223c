#pragma once

// Money as an area of the root: the spending ledger ("money.json") and the bills ("bills.json"),
// and the agent's money tools (import_statement, save_expenses, spending, forget_statement) and
// bill tools (bills, mark_bill_paid, add_bill).

#include "app/area.h"
#include "money/moneyflags.h"
#include "money/moneywatch.h"

#include <functional>

#include <memory>

namespace mivel {

class Bills;
class MoneyStore;
class TextRecognizer;

class MoneyArea final : public Area
{
public:
    MoneyArea();
    ~MoneyArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("money"); }
    void addTools(ToolCatalogue &catalogue) override;

    // The one ledger, for the parts of the app that read or feed it (the mail passes).
    [[nodiscard]] MoneyStore &ledger() { return *m_ledger; }
    // The one bills list, for the mail routing's bills handler and the views.
    [[nodiscard]] Bills &bills() { return *m_bills; }
    // The money watch's balance and waved-through flags ("balance.json", "money-flags-ok.json"),
    // for the mail reader's statement balance and the life window's cards.
    [[nodiscard]] MoneyWatch::Stores &watch() { return *m_watch; }
    // What money_forecast reads of the subscriptions and the orders once those stores exist;
    // until then it forecasts from the ledger and the bills alone.
    void setForecastFeeds(std::function<QList<MoneyWatch::SubscriptionDue>()> subscriptions,
                          std::function<QList<MoneyWatch::OrderState>()> orders);

private:
    std::unique_ptr<MoneyStore> m_ledger;
    std::unique_ptr<Bills> m_bills;
    std::shared_ptr<TextRecognizer> m_recognizer;
    std::unique_ptr<MoneyWatch::Stores> m_watch;
    std::function<QList<MoneyWatch::SubscriptionDue>()> m_subscriptions;
    std::function<QList<MoneyWatch::OrderState>()> m_orders;
};

} // namespace mivel
