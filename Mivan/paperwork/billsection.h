#pragma once

// The bills part of the life page: the header line, the unsure bills put as questions, and the
// bill cards (open bills by due date, the recently paid ones behind "Show N paid"), each with
// its due-state pill, amount, payment hint and source; the answers (Yes / No, "Mark paid",
// "Not a bill — forget it") go to the bills list and reload. Subscriptions that look like bills
// are offered to move over ("Move") or stay ("Keep"), once.

#include "money/bill.h"
#include "money/billsubscriptions.h"
#include "money/subscription.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QVariantList>

#include <functional>
#include <vector>

namespace mivel {

class Bills;

// The pill of a due state: its symbol and tint ("#F97316" from 3 days down, slate further).
struct BillPill {
    QString symbol;
    QString tint;
    bool operator==(const BillPill &) const = default;
};
[[nodiscard]] BillPill billPill(const BillDueState &state);

// Not paid (also without a status), earliest due first, undated last, stable.
[[nodiscard]] std::vector<Bill> openBillsOf(const std::vector<Bill> &bills);
// Paid within the last 60 days (paid date, else due date), most recent first.
[[nodiscard]] std::vector<Bill> recentlyPaidOf(const std::vector<Bill> &bills, const QDateTime &now);
// "€120 due in 30 days · 3 to pay", or "Found in your mail and files, kept on this computer".
[[nodiscard]] QString billsSummary(const std::vector<Bill> &dueSoon, const QString &homeCurrency);

// The tracked subscriptions in the shape the move offer reads.
[[nodiscard]] std::vector<BillSubscription> billSubscriptionsOf(const std::vector<Subscription> &subscriptions);

struct BillCardView {
    QString id;
    QString payee;
    QString subtitle;
    bool ambiguousDate = false;
    QString pillText;
    QString pillSymbol;
    QString pillTint;
    QString amount; // "—" without one
    QString hint;   // empty: none
    QString source; // the evidence; empty: none
    QString sourceSymbol;
    bool canMarkPaid = false;
    bool hasFile = false;
    QString evidence;
};
[[nodiscard]] BillCardView billCardView(const Bill &bill, const QDateTime &now, std::span<const BillExpense> expenses,
                                        const QString &homeCurrency, const QLocale &locale = QLocale());

class BillsSectionModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QVariantList open READ open NOTIFY changed)
    Q_PROPERTY(QVariantList paid READ paid NOTIFY changed)
    Q_PROPERTY(QVariantList maybes READ maybes NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The message says what failed (drawn as an error).
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    // The offer to move subscriptions that look like bills: none while `movableTitle` is empty.
    Q_PROPERTY(QString movableTitle READ movableTitle NOTIFY changed)
    Q_PROPERTY(QString movableDetail READ movableDetail NOTIFY changed)
public:
    struct Services {
        Bills *bills = nullptr;
        std::function<std::vector<BillExpense>()> expenses;
        std::function<QDateTime()> now;
        std::function<QString()> homeCurrency;
        std::function<void(const QString &path)> openFile;
        // The tracked subscriptions, the spending guess that puts a name among bills, and the
        // removal of a subscription by name (false: it couldn't be removed for good); the
        // settings remember that the offer was answered. Without them nothing is offered.
        std::function<std::vector<BillSubscription>()> subscriptions;
        std::function<bool(const QString &name)> guessesBills;
        std::function<bool(const QString &name)> removeSubscription;
        SettingsStore *settings = nullptr;
    };
    explicit BillsSectionModel(Services services, QObject *parent = nullptr);

    [[nodiscard]] QString summary() const { return m_summary; }
    [[nodiscard]] QVariantList open() const { return m_open; }
    [[nodiscard]] QVariantList paid() const { return m_paid; }
    [[nodiscard]] QVariantList maybes() const { return m_maybes; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] QString movableTitle() const { return m_movableTitle; }
    [[nodiscard]] QString movableDetail() const { return m_movableDetail; }
    [[nodiscard]] const std::vector<BillSubscription> &movable() const { return m_movable; }

    Q_INVOKABLE void reload();
    // "Move": the offered subscriptions become due bills and leave the subscriptions.
    Q_INVOKABLE void moveToBills();
    // "Keep": they stay subscriptions and the offer doesn't come back.
    Q_INVOKABLE void keepAsSubscriptions();
    Q_INVOKABLE void markPaid(const QString &id);
    Q_INVOKABLE void forget(const QString &id);
    Q_INVOKABLE void confirm(const QString &id);
    Q_INVOKABLE void openFile(const QString &id);

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] std::optional<Bill> find(const QString &id) const;
    void setMessage(const QString &message, bool failed);
    Services m_services;
    QString m_summary;
    QVariantList m_open, m_paid, m_maybes;
    QString m_message;
    bool m_failed = false;
    std::vector<BillSubscription> m_movable;
    QString m_movableTitle, m_movableDetail;
};

} // namespace mivel
