#include "money/billtools.h"

#include "agent/tools/toolarguments.h"
#include "memory/timephrase.h"
#include "money/billkeys.h"
#include "money/moneytext.h"
#include "money/moneywatch.h"
#include "app/settingsstore.h"

#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

QString dueText(const std::optional<QDateTime> &due)
{
    return due ? mediumDateText(*due) : QString();
}

QJsonValue amountValue(const std::optional<double> &amount)
{
    return amount ? QJsonValue(*amount) : QJsonValue(QJsonValue::Null);
}

QString amountText(const Bill &bill, const BillToolServices &services)
{
    if (!bill.amount)
        return {};
    return billAmountText(*bill.amount, bill.currency ? billCurrencyCode(*bill.currency, *bill.currency) : services.currency());
}

// Whether `asked` names the payee as a run of whole words ("Energia" names "ACME Energia S.p.A.",
// "a" names nothing there).
bool namesPayee(const QString &payee, const QString &asked)
{
    const QStringList words = splitWordsKeepingDots(foldText(payee));
    const QStringList wanted = splitWordsKeepingDots(foldText(asked));
    if (wanted.isEmpty())
        return false;
    for (qsizetype i = 0; i + wanted.size() <= words.size(); ++i) {
        bool all = true;
        for (qsizetype j = 0; j < wanted.size() && all; ++j)
            all = words[i + j] == wanted[j];
        if (all)
            return true;
    }
    return false;
}

} // namespace

QString BillToolServices::currency() const
{
    if (homeCurrency)
        if (const QString code = homeCurrency(); !code.isEmpty())
            return code;
    // The home-region setting's currency, as subscriptions and the forecast take it.
    return homeRegion(settingsDefaults()).homeCurrency();
}

QString billAmountText(double amount, const QString &currencyCode)
{
    return moneyString(amount, currencyCode);
}

ListBills::ListBills(BillToolServices services)
    : MivanTool(ToolTraits{QStringLiteral("bills"),
                           QStringLiteral("The user's bills (electricity, phone, cards, rent invoices…): what's due, "
                                          "when, how much, and which are paid — found in mail and files, kept on this "
                                          "computer."),
                           Risk::Safe, true})
    , m_services(std::move(services))
{
}

QJsonObject ListBills::schema() const
{
    return objectSchema({{QStringLiteral("include_paid"), QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")}}}});
}

QCoro::Task<std::expected<ToolReply, ToolError>> ListBills::run(ToolArguments arguments, ToolContext &context) const
{
    Bills &bills = *m_services.bills;
    std::vector<BillExpense> expenses = m_services.ledger();
    std::stable_sort(expenses.begin(), expenses.end(),
                     [](const BillExpense &a, const BillExpense &b) { return a.date > b.date; });
    bills.settleFromSpending(expenses, m_services.currency());
    const bool includePaid = boolArg(QStringLiteral("include_paid"), arguments).value_or(false);
    std::vector<Bill> kept;
    for (const Bill &b : bills.listed())
        if (includePaid || !b.isPaid())
            kept.push_back(b);
    sortByDue(kept);
    const QDateTime now = m_services.time();
    const std::vector<BillExpense> ledger = m_services.ledger();
    const std::optional<QString> unread = m_services.unreadMail ? m_services.unreadMail() : std::nullopt;

    if (context.showsCards()) {
        QList<Card::ListCard::Row> rows;
        for (std::size_t i = 0; i < kept.size() && i < 12; ++i) {
            Card::ListCard::Row row;
            row.title = kept[i].payee;
            row.subtitle = kept[i].dueState(now, ledger).text();
            row.trailing = amountText(kept[i], m_services);
            row.icon.value = Card::ListCard::Icon::Symbol{QStringLiteral("bolt.fill"), QStringLiteral("#F59E0B")};
            rows.append(row);
        }
        // With mail that couldn't be read, an empty list isn't "nothing to pay".
        const QString empty = unread ? *unread : QStringLiteral("No bills to pay");
        Card card{Card::ListCard{kept.empty() ? empty : QStringLiteral("Bills"), QString::number(kept.size()),
                                 QStringLiteral("bolt.fill"), rows}};
        co_await context.show(std::move(card));
    }

    QJsonArray billRows;
    for (const Bill &b : kept)
        billRows.append(QJsonObject{{QStringLiteral("payee"), b.payee},
                                    {QStringLiteral("amount"), amountValue(b.amount)},
                                    {QStringLiteral("currency"), b.currency.value_or(QString())},
                                    {QStringLiteral("due"), dueText(b.due)},
                                    {QStringLiteral("status"), b.dueState(now, ledger).text()},
                                    {QStringLiteral("direct_debit"), b.autopay == true},
                                    {QStringLiteral("invoice"), b.ref.value_or(QString())}});
    QJsonArray maybeRows;
    for (const Bill &b : bills.maybes())
        maybeRows.append(QJsonObject{{QStringLiteral("payee"), b.payee},
                                     {QStringLiteral("amount"), amountValue(b.amount)},
                                     {QStringLiteral("why"), b.evidence.value_or(QString())}});
    QJsonObject reply{{QStringLiteral("bills"), billRows}, {QStringLiteral("not_sure_ask_the_user"), maybeRows}};
    if (unread)
        reply.insert(QStringLiteral("mail_not_read"), *unread);
    co_return jsonReply(reply);
}

MarkBillPaid::MarkBillPaid(BillToolServices services)
    : MivanTool(ToolTraits{QStringLiteral("mark_bill_paid"),
                           QStringLiteral("Mark one of the user's bills paid (they said they paid it). Give the payee; "
                                          "the earliest unpaid bill from them is marked."),
                           Risk::Safe, false})
    , m_services(std::move(services))
{
}

QJsonObject MarkBillPaid::schema() const
{
    return objectSchema({{QStringLiteral("payee"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}}},
                        {QStringLiteral("payee")});
}

std::expected<std::optional<ConfirmRequest>, ToolError> MarkBillPaid::confirmation(const ToolArguments &arguments) const
{
    const std::optional<QString> payee = stringArg(QStringLiteral("payee"), arguments);
    if (!payee)
        return std::unexpected(ToolError{QStringLiteral("Which bill?")});
    ConfirmRequest request;
    request.title = QStringLiteral("Mark the bill from %1 paid?").arg(*payee);
    request.detail = QStringLiteral("Its reminders stop.");
    request.confirmLabel = QStringLiteral("Mark paid");
    return request;
}

QCoro::Task<std::expected<ToolReply, ToolError>> MarkBillPaid::run(ToolArguments arguments, ToolContext &) const
{
    const std::optional<QString> payee = stringArg(QStringLiteral("payee"), arguments);
    if (!payee)
        co_return std::unexpected(ToolError{QStringLiteral("Which bill?")});
    const QString target = payeeIdentity(*payee);
    std::vector<Bill> candidates;
    for (const Bill &b : m_services.bills->listed())
        if (!b.isPaid() && (b.payeeIdentity() == target || namesPayee(b.payee, *payee)))
            candidates.push_back(b);
    if (candidates.empty())
        co_return std::unexpected(ToolError{QStringLiteral("There's no unpaid bill from ") + *payee + QLatin1Char('.')});
    sortByDue(candidates);
    const Bill chosen = candidates.front();
    // Marked through the store's own road, so the bill's notices stop too.
    if (const auto marked = m_services.bills->markPaid(chosen, m_services.time()); !marked)
        co_return std::unexpected(ToolError{marked.error()});
    if (m_services.changed)
        m_services.changed();
    co_return jsonReply(QJsonObject{{QStringLiteral("marked_paid"), chosen.payee},
                                    {QStringLiteral("amount"), amountText(chosen, m_services)}});
}

AddBill::AddBill(BillToolServices services)
    : MivanTool(ToolTraits{QStringLiteral("add_bill"),
                           QStringLiteral("Keep a bill the user tells you about (payee, amount, due date), so Mivel "
                                          "reminds them before it's due."),
                           Risk::Safe, false})
    , m_services(std::move(services))
{
}

QJsonObject AddBill::schema() const
{
    auto typed = [](const char *type) { return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}}; };
    QJsonObject currency = typed("string");
    currency.insert(QStringLiteral("description"), QStringLiteral("ISO code, e.g. EUR, USD, GBP."));
    QJsonObject due = typed("string");
    due.insert(QStringLiteral("description"), QStringLiteral("ISO date."));
    return objectSchema({{QStringLiteral("payee"), typed("string")},
                         {QStringLiteral("amount"), typed("number")},
                         {QStringLiteral("currency"), currency},
                         {QStringLiteral("due"), due},
                         {QStringLiteral("direct_debit"), typed("boolean")}},
                        {QStringLiteral("payee"), QStringLiteral("due")});
}

std::expected<std::optional<ConfirmRequest>, ToolError> AddBill::confirmation(const ToolArguments &arguments) const
{
    const std::optional<QString> payee = stringArg(QStringLiteral("payee"), arguments);
    const std::optional<QString> due = stringArg(QStringLiteral("due"), arguments);
    if (!payee || !due)
        return std::unexpected(ToolError{QStringLiteral("Give the payee and the due date.")});
    // The amount as it would be kept (whole cents, in the currency given, else the home one), so
    // the user sees what they agree to; a bill without one says only when it is due.
    Bill asked;
    asked.amount = wholeCents(numberArg(QStringLiteral("amount"), arguments));
    if (const std::optional<QString> currency = stringArg(QStringLiteral("currency"), arguments))
        asked.currency = billCurrencyCode(*currency, *currency);
    const std::optional<QDateTime> when = parseWhen(due, m_services.time());
    const QString dueWords = when ? dueText(when) : *due;
    ConfirmRequest request;
    request.title = QStringLiteral("Keep a bill from %1?").arg(*payee);
    const QString amount = amountText(asked, m_services);
    request.detail = amount.isEmpty() ? QStringLiteral("Due %1; Mivel reminds you before then.").arg(dueWords)
                                      : QStringLiteral("%1, due %2; Mivel reminds you before then.").arg(amount, dueWords);
    request.confirmLabel = QStringLiteral("Keep it");
    return request;
}

QCoro::Task<std::expected<ToolReply, ToolError>> AddBill::run(ToolArguments arguments, ToolContext &) const
{
    const QDateTime now = m_services.time();
    const std::optional<QString> payee = stringArg(QStringLiteral("payee"), arguments);
    const std::optional<QDateTime> due = parseWhen(stringArg(QStringLiteral("due"), arguments), now);
    if (!payee || !due)
        co_return std::unexpected(ToolError{QStringLiteral("Give the payee and the due date.")});
    Bill bill;
    bill.id = QUuid::createUuid();
    bill.payee = *payee;
    if (const std::optional<Brand> brand = Brand::match(*payee))
        bill.brand = brand->id;
    bill.amount = wholeCents(numberArg(QStringLiteral("amount"), arguments));
    // An amount that was given but isn't a number ("nan", "inf", "12 euro") is refused, never
    // kept as a bill without its amount.
    if (const QJsonValue given = arguments.value(QStringLiteral("amount")); !bill.amount && !given.isUndefined() && !given.isNull())
        co_return std::unexpected(ToolError{QStringLiteral("The amount must be a number, like 42.50.")});
    const QString home = m_services.currency();
    const std::optional<QString> currency = stringArg(QStringLiteral("currency"), arguments);
    bill.currency = currency ? billCurrencyCode(*currency, QString()) : home;
    if (currency && !isCurrencyCode(*bill.currency))
        co_return std::unexpected(ToolError{QStringLiteral("\"%1\" isn't a currency I know. Give its ISO code, e.g. EUR, USD, GBP.").arg(*currency)});
    bill.due = due;
    bill.issued = now;
    bill.status = Bill::Status::Due;
    bill.source = QStringLiteral("you");
    bill.autopay = boolArg(QStringLiteral("direct_debit"), arguments);
    if (const auto saved = m_services.bills->upsert(bill); !saved)
        co_return std::unexpected(ToolError{saved.error()});
    if (m_services.changed)
        m_services.changed();
    co_return jsonReply(QJsonObject{{QStringLiteral("due"), dueText(due)}, {QStringLiteral("saved"), *payee}});
}

QList<ToolPtr> billTools(const BillToolServices &services)
{
    return {std::make_shared<ListBills>(services), std::make_shared<MarkBillPaid>(services),
            std::make_shared<AddBill>(services)};
}

} // namespace mivel
