#pragma once

// Money as an area of the root: the spending ledger ("money.json") and the bills ("bills.json"),
// and the agent's money tools (import_statement, save_expenses, spending, forget_statement) and
// bill tools (bills, mark_bill_paid, add_bill).

#include "app/area.h"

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

private:
    std::unique_ptr<MoneyStore> m_ledger;
    std::unique_ptr<Bills> m_bills;
    std::shared_ptr<TextRecognizer> m_recognizer;
};

} // namespace mivel
