#pragma once

// The money watch: a look a little ahead at the user's money. It keeps the last known account
// balance ("balance.json", typed by the user or read from a statement that came by mail) and the
// ids of spending flags the user waved through ("money-flags-ok.json"), and rebuilds on every
// request, from the ledger, the tracked subscriptions and the stored bills, the payments about to
// leave the account, their totals per currency and what is left of the balance after them.
// Flags are in moneyflags.h. Everything here is pure or synchronous file work on small files.

#include "app/jsoncodec.h"
#include "app/privatestore.h"
#include "mail/mailsense.h"
#include "money/bill.h"
#include "money/expense.h"
#include "money/moneytext.h"
#include "money/typedamount.h"

#include <QDateTime>
#include <QLocale>
#include <QHash>
#include <QTimeZone>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <expected>
#include <optional>
#include <utility>

namespace mivel {

class MoneyStore;
class SettingsStore;

// The user's home region and, when known, the currency they usually spend in.
struct HomeRegion {
    QString region; // "IT", "US"; may be empty
    std::optional<QString> currency;

    bool operator==(const HomeRegion &) const = default;
    // regionCurrency of the region and currency: the currency when given, else the region's,
    // else the locale's, else "EUR".
    [[nodiscard]] QString homeCurrency() const;
};

// The settings key "life.region" when it holds a text, else the current locale's region.
[[nodiscard]] HomeRegion homeRegion(SettingsStore &settings);
// The same, and when the region comes from the locale (no "life.region"), the currency the user
// usually spends in.
[[nodiscard]] HomeRegion homeRegion(SettingsStore &settings, const MoneyStore &ledger,
                                    const QDateTime &now = QDateTime::currentDateTime());

// The currency of most of the ledger's 400 newest records, by ISO code ("€" and "EUR" count as
// one); none for an empty ledger. Kept for 600 s per ledger (a `now` before the kept time counts
// as fresh), so views may ask once per row; two callers at once may both work it out.
[[nodiscard]] std::optional<QString> usualSpendingCurrency(const MoneyStore &ledger, const QDateTime &now);

// The one way an amount is written with its currency: the currency text normalised to an ISO
// code through the home region and shown by its sign ("€" "£" "$" "¥" "₹"), placed where the
// locale puts it (in front under the C locale), or by its code after the number; no decimals for whole amounts and currencies
// without minor units, else two; "−" before a negative amount. "€120", "$15.50", "1,250 EGP",
// "12,50 €" in Italian.
[[nodiscard]] QString moneyString(double amount, const QString &currency, const QString &region = QString(),
                                  const QLocale &locale = QLocale());
// The same with a fixed number of decimals (0 to 2), never more than the currency has: "€3.00",
// "€1,240" with none, "¥1,235" whatever is asked.
[[nodiscard]] QString moneyStringFixed(double amount, const QString &currency, int decimals,
                                       const QString &region = QString(), const QLocale &locale = QLocale());

// Times of ledger records as milliseconds since 1970, converted cheaply: a local date-time goes
// through the C library's time zone (a file check) on every conversion, so the zone's offset is
// worked out once per calendar day and only days with a clock change convert record by record.
class EpochTimes
{
public:
    [[nodiscard]] qint64 operator()(const QDateTime &when);

private:
    struct Day {
        qint64 offset = 0; // msecs of local wall time ahead of UTC
        bool changes = false;
    };
    QHash<qint64, Day> m_days;
    std::optional<QTimeZone> m_zone;
};

// Sorts records newest first (equal times keep their order), as sortNewestFirst does, with
// times from EpochTimes.
void sortByTimeNewestFirst(QList<Expense> &records);



namespace MoneyWatch {

// The last known balance of the user's account.
struct Balance {
    double amount = 0;       // negative when overdrawn
    QString currency;        // as it was given (not normalised)
    QDateTime date;          // the moment the balance refers to
    QString source;          // "you" or "statement"

    bool operator==(const Balance &) const = default;

    // The balance a statement reading states: kind exactly "statement" with a balance and a
    // currency; dated by its strict "yyyy-MM-dd" due day (noon, local), else `latest`, else `now`.
    [[nodiscard]] static std::optional<Balance> fromStatement(const MailSense::Reading &reading,
                                                              const std::optional<QDateTime> &latest,
                                                              const QDateTime &now);

    static auto jsonFields()
    {
        return std::tuple{json::field("amount", &Balance::amount), json::field("currency", &Balance::currency),
                          json::field("date", &Balance::date), json::field("source", &Balance::source)};
    }
};

// One payment expected to leave the account.
struct Outgoing {
    enum class Kind { Subscription, Bill, Expected };

    QString id; // "sub:" + subscription id, "bill:" + bill id, "exp:" + payee key
    QString name;
    std::optional<double> amount; // positive; none when unknown
    QString currency;             // ISO 4217 code
    QDateTime date;
    Kind kind = Kind::Expected;
    std::optional<QString> brand; // catalogue brand id

    bool operator==(const Outgoing &) const = default;
};

// "subscription", "bill", "expected".
[[nodiscard]] QString kindRaw(Outgoing::Kind kind);
[[nodiscard]] std::optional<Outgoing::Kind> kindFromRaw(const QString &text);

// What the watch reads of a tracked subscription rolled forward to its next charge.
struct SubscriptionDue {
    QUuid id;
    QString name;
    std::optional<double> amount;
    QString currency; // the text it came with
    QDateTime next;
    std::optional<QString> brand;
};

// Replaces `stored` by `candidate` when none is stored or the stored date is on or before the
// candidate's (a tie goes to the candidate). True when replaced.
bool keepNewerBalance(std::optional<Balance> &stored, const Balance &candidate);

// Whether a payment's currency and a balance's are the same money: equal texts, or the same ISO
// code through the home region ("€" and "EUR").
[[nodiscard]] bool sameMoney(const QString &a, const QString &b, const QString &region = QString());

// Payments expected from the start of today to `days` days later (both ends included), soonest
// first: subscriptions, unpaid bills, and bills the statements show coming back, the latter left
// out when a listed payment or any stored bill of the same payee is less than 20 days away.
[[nodiscard]] QList<Outgoing> outgoing(qint64 days, const QDateTime &now, const QList<Expense> &expenses,
                                       const QList<SubscriptionDue> &subscriptions, const std::vector<Bill> &bills,
                                       const HomeRegion &home);

// Bills the statement history shows coming back monthly, every two months or quarterly (the
// median gap of a payee's "bills" charges of the last 200 days), at most three days overdue.
[[nodiscard]] QList<Outgoing> expected(const QList<Expense> &expenses, const QDateTime &now, const HomeRegion &home);

// Per currency the sum of the payments with an amount, largest total first.
[[nodiscard]] QList<std::pair<QString, double>> totals(const QList<Outgoing> &payments);

// The balance minus the payments in its currency (compared as money: "€" is EUR) dated on or
// after its date; none without a balance.
[[nodiscard]] std::optional<double> leftAfter(const QList<Outgoing> &payments, const std::optional<Balance> &balance,
                                              const QString &region = QString());

// The newest acknowledged flag ids kept.
inline constexpr int kAcknowledgedKept = 2000;

// The watch's two files in one folder: "balance.json" and "money-flags-ok.json". The composition
// root makes one for the app; each store has its own lock and no operation holds both.
class Stores
{
public:
    // An empty folder keeps both in memory (tests).
    explicit Stores(const QString &folder);
    Stores(const Stores &) = delete;
    Stores &operator=(const Stores &) = delete;

    [[nodiscard]] PrivateStore<std::optional<Balance>> &balanceStore() { return m_balance; }
    [[nodiscard]] PrivateStore<QStringList> &okStore() { return m_ok; }

    [[nodiscard]] std::optional<Balance> balance() const { return m_balance.value(); }
    [[nodiscard]] QStringList acknowledged() const { return m_ok.value(); }

    // A statement's closing balance after its expenses went into the ledger: replaces the
    // stored balance unless that one is dated later; saved when there was a candidate. The
    // error says why the save failed (the value stays in memory).
    std::expected<void, QString> takeStatementBalance(const MailSense::Reading &reading, const QList<Expense> &expenses,
                                                      const QDateTime &now = QDateTime::currentDateTime());

    // The balance the user typed, in the home currency, dated now, source "you"; replaces the
    // stored one whatever its date.
    std::expected<void, QString> setTypedBalance(double amount, const QString &currency,
                                                 const QDateTime &now = QDateTime::currentDateTime());

    // Appends the flag id (also when it is there already) and keeps the newest 2000.
    std::expected<void, QString> acknowledge(const QString &flagId);

private:
    PrivateStore<std::optional<Balance>> m_balance;
    PrivateStore<QStringList> m_ok;
};

// What a balance editor's text means: the amount, negative when the text (trimmed of spaces
// and tabs) begins with a minus sign; none when no amount can be read.
[[nodiscard]] std::optional<double> typedBalance(const QString &typed, const QLocale &locale = QLocale());

} // namespace MoneyWatch
} // namespace mivel
