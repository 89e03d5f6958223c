#pragma once

// The agent's bill tools: "bills" lists the user's bills (with a card), "mark_bill_paid" marks
// the earliest unpaid bill of a payee paid, "add_bill" keeps a bill the user tells about. All
// three are safe and record no undo entry; the two that change the bills put the change to the
// user first (as the autonomy setting says), since a mail the model read could ask for them.
// Answers are compact JSON with sorted keys.

#include "agent/tools/mivantool.h"
#include "money/billexpense.h"
#include "money/bills.h"

#include <functional>
#include <memory>
#include <vector>

namespace mivel {

// What the bill tools read besides the bills: the ledger's payments (newest first), the home
// currency, the time, and who to tell when the bills changed (the views reload).
struct BillToolServices {
    Bills *bills = nullptr;
    std::function<std::vector<BillExpense>()> expenses;
    std::function<QString()> homeCurrency;
    std::function<QDateTime()> now;
    std::function<void()> changed;
    // How many mails couldn't be read and why, while some couldn't; none when every mail was read.
    std::function<std::optional<QString>()> unreadMail;

    [[nodiscard]] std::vector<BillExpense> ledger() const { return expenses ? expenses() : std::vector<BillExpense>{}; }
    [[nodiscard]] QString currency() const;
    [[nodiscard]] QDateTime time() const { return now ? now() : QDateTime::currentDateTimeUtc(); }
};

// An amount as money in the current locale: "€" "£" "$" "¥" "₹" for their codes, other codes as
// written; no decimals for whole amounts and zero-decimal currencies, else two.
[[nodiscard]] QString billAmountText(double amount, const QString &currencyCode);

class ListBills final : public MivanTool
{
public:
    explicit ListBills(BillToolServices services);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    BillToolServices m_services;
};

class MarkBillPaid final : public MivanTool
{
public:
    explicit MarkBillPaid(BillToolServices services);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] std::expected<std::optional<ConfirmRequest>, ToolError>
    confirmation(const ToolArguments &arguments) const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    BillToolServices m_services;
};

class AddBill final : public MivanTool
{
public:
    explicit AddBill(BillToolServices services);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] std::expected<std::optional<ConfirmRequest>, ToolError>
    confirmation(const ToolArguments &arguments) const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    BillToolServices m_services;
};

// The three tools, in catalogue order.
[[nodiscard]] QList<ToolPtr> billTools(const BillToolServices &services);

} // namespace mivel
