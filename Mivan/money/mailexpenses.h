#pragma once

// Expenses from mail and orders: payments, receipts and bookings read from the user's mail, and
// online orders, become ledger records with stable refs, so the same inputs can be passed again
// and again without doubling anything. Called by the mail passes on a background thread.

#include "mail/mailsense.h"
#include "mail/understanding/featurehandlers.h"
#include "mail/understanding/readingprompt.h"
#include "money/expense.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace mivel {

class MoneyStore;
struct MoneyLookups;

// What the ledger reads of an online order.
struct LedgerOrder {
    QString merchant;
    QString number;
    std::optional<double> total;
    std::optional<QString> currency;
    std::optional<QDateTime> ordered;
    std::optional<QDateTime> updated;
    std::optional<MailSense::OrderStatus> status;
};

// One reading with the id of the mail it came from.
using MailReading = std::pair<QString, MailSense::Reading>;

// The ledger's part in the mail routing (feature "expenses"): after each reading pass the
// readings of the last 60 days and the stored orders become ledger records, off the calling
// thread. A single mail's hand-off changes nothing by itself: its readings arrive with the
// re-apply that follows the pass, by their stable ids.
class MailExpenses final : public FeatureHandler
{
public:
    // `orders`: the stored orders (none while the orders list doesn't exist).
    explicit MailExpenses(MoneyStore &ledger, std::function<QList<LedgerOrder>()> orders = {});

    QCoro::Task<HandOffResult> takeFromMail(MailItem mail, bool old, QDateTime passTime) override;
    QCoro::Task<HandOffResult> applyRecent(QList<StoredReading> readings, QDateTime passTime, bool featureOn) override;

    // The ledger's payments the mail reader offers the AI (it keeps those of the last 45 days).
    [[nodiscard]] static QList<KnownPayment> knownPayments(const MoneyStore &ledger);

private:
    MoneyStore &m_ledger;
    std::function<QList<LedgerOrder>()> m_orders;
};

namespace money {

// Adds, replaces and withdraws the ledger records of these readings and orders; the number of
// records added.
int addFromMail(const QList<MailReading> &readings, const QList<LedgerOrder> &orders, MoneyStore &ledger);

// True when some stored record is the same money as the candidate.
[[nodiscard]] bool isDuplicate(const Expense &candidate, const QList<Expense> &stored, const MoneyLookups &lookups);

[[nodiscard]] bool hasRef(const QList<Expense> &records, const QString &ref);

// Asks the text reader for the "merchant" reading (its "category" field) of each name, within
// a time limit; the answers by name.
using MerchantReader = std::function<QCoro::Task<std::map<QString, std::map<QString, QString>>>(QStringList names,
                                                                                              int seconds)>;

// The categories of uncategorised spending, asked of the user's AI: the cleaned merchants of
// money-out records in "other" (the first 120 in text order), answers of "income" or "other"
// left out. Nothing when understanding is off (`enabled` false) or nobody answers. The number
// of records changed.
QCoro::Task<int> categorizeOther(MoneyStore &ledger, std::function<bool()> enabled, MerchantReader read);

// "order:" + the order merchant's payee key + "|" + the order number lower-cased.
[[nodiscard]] QString orderRef(const LedgerOrder &order);

// A payee name as a key: folded, legal forms and service words dropped, the first two words.
[[nodiscard]] QString payeeKey(const QString &name);

} // namespace money
} // namespace mivel
