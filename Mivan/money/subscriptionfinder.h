#pragma once

// Finds the user's recurring payments in the ledger's charges and in mail readings, and keeps the
// subscription store up to date with what it finds: a finding about a tracked service updates
// it, a verified "won't renew" removes it (unless the user confirmed it), a sure new one
// (score ≥ 0.75) is added, an unsure one (≥ 0.5) becomes a maybe, a weak one is dropped, and a
// key the user dismissed stays out for good.
//
// A pass over the ledger (run) works on a worker thread: the caller's thread never waits on it;
// only one pass runs at a time (a second one asked for meanwhile gives three empty lists).

#include "mail/mailsense.h"
#include "money/expense.h"
#include "money/moneytext.h"
#include "money/subscription.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QLocale>
#include <QMutex>
#include <QString>
#include <QTimeZone>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace mivel {

struct SubscriptionFinding {
    Subscription sub;
    double score = 0;
    QString evidence;
    bool ended = false;
    bool operator==(const SubscriptionFinding &) const = default;
};

struct FinderResult {
    std::vector<Subscription> added;
    std::vector<Subscription> updated;
    std::vector<Subscription> toAsk;
    bool busy = false; // another pass was under way: nothing was looked at
    [[nodiscard]] bool empty() const { return added.empty() && updated.empty() && toAsk.empty(); }
};

// The display name of a From text: the part before "<", trimmed of blanks, line breaks and
// quotes; when that is empty, the first label of the address's domain, capitalised.
[[nodiscard]] QString fromName(const QString &from);

class SubscriptionFinder
{
public:
    struct Services {
        Subscriptions *subscriptions = nullptr;
        std::function<QList<Expense>()> ledger;   // a copy of the ledger's records
        std::function<void(const QString &)> log; // the diagnostic log; app log when empty
        MoneyLookups lookups;                     // the ledger's category guess
        QTimeZone zone = QTimeZone::systemTimeZone();
        QLocale locale = QLocale();
    };

    explicit SubscriptionFinder(Services services);

    // ---- the steps, free of side effects -------------------------------------------------
    // The key of a payment: the matching brand's id, else the lower-cased merchant name.
    [[nodiscard]] static std::map<QString, QList<Expense>> groupPayments(const QList<Expense> &expenses);
    [[nodiscard]] static std::vector<double> dayGaps(const QList<Expense> &charges);
    [[nodiscard]] static std::optional<Subscription::Period> cadence(const std::vector<double> &gapsInDays);
    [[nodiscard]] static double median(std::vector<double> values);
    // Findings from the ledger's records, highest score first.
    [[nodiscard]] static std::vector<SubscriptionFinding> fromPayments(const QList<Expense> &expenses, const QDateTime &now,
                                                                       const QTimeZone &zone, const QLocale &locale,
                                                                       const MoneyLookups &lookups = {});
    // At most one finding from one mail reading; `sender` is the forwarded-from text when
    // there is one, else the sender. A reading without a currency is in `homeCurrency` (an ISO
    // code; empty: the home-region setting's). Only a sender verified as the service's own is
    // sure enough to be kept without asking.
    [[nodiscard]] static std::vector<SubscriptionFinding> fromMail(const MailSense::Reading &reading, const QString &sender,
                                                                   const QDateTime &mailDate, const QDateTime &now,
                                                                   const QTimeZone &zone, const QLocale &locale,
                                                                   const QString &homeCurrency = QString());
    // Whether the sender's registrable domain belongs to the merchant: for a catalogue brand,
    // exactly one of the brand's own domains; otherwise the domain's first label is one of the
    // merchant's words, or its words run together. The display name is the sender's own choice
    // and never counts.
    [[nodiscard]] static bool senderMatches(const QString &merchant, const QString &sender);
    // Whether a stored and a found subscription are the same service.
    [[nodiscard]] static bool sameService(const Subscription &stored, const Subscription &found);
    // A stored entry with a second sighting folded in (gaps filled, a payment price taken).
    [[nodiscard]] static Subscription merged(const Subscription &a, const Subscription &b);
    [[nodiscard]] static QString logLine(const Subscription &s, const QLocale &locale = QLocale());

    // ---- changing the store --------------------------------------------------------------
    FinderResult apply(std::vector<SubscriptionFinding> findings);
    // One pass over the ledger on a worker thread.
    QCoro::Task<FinderResult> run(QDateTime now);
    // The same pass, synchronously on the calling thread (the worker's body).
    FinderResult runNow(const QDateTime &now);
    [[nodiscard]] bool running() const { return m_running.load(); }
    // Waits for the passes `run` put on a worker, begun or still queued: its owner calls it before
    // the stores the pass reads go. On the thread that calls `run`.
    void finish();

    [[nodiscard]] const Services &services() const { return m_services; }

private:
    void log(const QString &line) const;

    Services m_services;
    std::atomic_bool m_running{false};
    QList<QFuture<FinderResult>> m_passes; // on the thread that calls `run`
    QMutex m_applying; // one apply at a time: each reads the store afresh and writes it back
};

} // namespace mivel
