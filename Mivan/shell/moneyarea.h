#pragma once

// Money as an area of the root: the spending ledger ("money.json"), the bills ("bills.json"),
// the tracked subscriptions ("subscriptions.json") with their finder, the daily euro rates
// ("rates.json") and the password-locked statements waiting for their password
// ("locked-files.json"); and the agent's money tools (import_statement, save_expenses, spending,
// forget_statement), bill tools (bills, mark_bill_paid, add_bill), money_forecast and
// subscription tools (add_subscription, subscriptions, remove_subscription, find_subscriptions).
//
// It takes its mail readings through the mail area's `MailReadings`: the bills, spending and
// subscription handlers, the open bills and known payments the reader offers the AI, the text
// classifier's merchant reader and cached answers.
//
// After every change of the ledger (an import, a mail pass) the area runs one subscription
// finder pass off the main thread and, while mail understanding is on, asks the user's AI for
// the categories of uncategorised spending.

#include "app/area.h"
#include "money/billnotices.h"
#include "money/mailexpenses.h"
#include "money/moneyflags.h"
#include "money/moneywatch.h"
#include "money/moneytoolchanges.h"
#include "money/subscriptionnotices.h"
#include "money/subscriptiontools.h"

#include <QCoro/QCoroTask>

#include <QFuture>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace mivel {

class Bills;
struct LedgerOrder;
class MailReadings;
struct LedgerFeeds;
class LockedFiles;
class MoneyStore;
class Rates;
class SecretStore;
class SettingsStore;
class SubscriptionFinder;
class Subscriptions;
class TextRecognizer;
class TextSense;
class UndoJournal;

class MoneyArea final : public Area
{
public:
    // `settings` (the rate feed's address, the older subscriptions list) and `secrets` (the
    // passwords of locked statements, by sender; may be null) outlive the area.
    MoneyArea(SettingsStore &settings, std::shared_ptr<SecretStore> secrets);
    ~MoneyArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("money"); }
    void addTools(ToolCatalogue &catalogue) override;
    void useMailReadings(MailReadings &mail) override;
    // The undo journal a statement read from Downloads on its own is recorded in; none: such a
    // statement is still read, with no undo.
    void useJournal(UndoJournal &journal) { m_journal = &journal; }
    // "subscription use": the screen memory's use of the subscriptions' services read once the
    // services start.
    // The subscription finder's look, on the proactive scheduler's minute.
    [[nodiscard]] QList<AreaRefresh> refreshes() override;
    static constexpr std::chrono::seconds kSubscriptionLookEvery{21600};
    static constexpr auto kSubscriptionLookKey = "subscriptions.lastLook";
    [[nodiscard]] QList<AreaStep> steps() override;

    // How much the subscriptions' services were used, from the screen memory's sessions (the
    // root reads them); none: the subscriptions tool names no unused ones. Read off the call:
    // the tool answers with the last reading and asks for a newer one when it is an hour old.
    using ReadUsage = std::function<QCoro::Task<std::optional<UsageMap>>(QDateTime now)>;
    void useScreenUsage(ReadUsage read) { m_readUsage = std::move(read); }
    // Reads the use anew (one read at a time); `done` (optional) once it is in.
    void refreshUsage(std::function<void()> done = {});
    // The last use read; none before the first. Any thread.
    [[nodiscard]] std::optional<UsageMap> lastUsage() const;

    // The one ledger, for the parts of the app that read or feed it (the mail passes).
    [[nodiscard]] MoneyStore &ledger() { return *m_ledger; }
    // The one bills list, for the mail routing's bills handler and the views.
    [[nodiscard]] Bills &bills() { return *m_bills; }
    // The money watch's balance and waved-through flags ("balance.json", "money-flags-ok.json"),
    // for the mail reader's statement balance and the life window's cards.
    [[nodiscard]] MoneyWatch::Stores &watch() { return *m_watch; }
    // The tracked subscriptions and their finder, for the mail routing's subscriptions handler.
    [[nodiscard]] Subscriptions &subscriptions() { return *m_subscriptionStore; }
    [[nodiscard]] SubscriptionFinder &finder() { return *m_finder; }
    // The euro reference rates the money summary converts with.
    [[nodiscard]] Rates &rates() { return *m_rates; }
    [[nodiscard]] LockedFiles &lockedFiles() { return *m_locked; }

    // What money_forecast reads of the subscriptions and the orders. The subscriptions feed is
    // the tracked list from the start; the orders stay empty until their store exists.
    void setForecastFeeds(std::function<QList<MoneyWatch::SubscriptionDue>()> subscriptions,
                          std::function<QList<MoneyWatch::OrderState>()> orders);

    // Why a path must not be read (the folders that hold keys and passwords), as read_file
    // refuses them; none: only the import's own refusals.
    void useRefusedPaths(std::function<std::optional<QString>(const QString &path)> refuse)
    {
        m_refusePath = std::move(refuse);
    }

    // The mail area's parts money uses: whether mail understanding is on (the find tool's note,
    // the category asking) and the AI's merchant reader (the categories of "other" spending).
    [[nodiscard]] MoneyToolChanges &toolChanges() { return m_toolChanges; }
    void useMail(std::function<bool()> understandingOn, money::MerchantReader readMerchants);
    // Where the bills' notices go (the root's: the proactive area's queue): a bill newly found in
    // mail is told, and marking a bill paid takes back exactly its notices.
    void useBillNotices(BillNoticeSink sink);
    // Where the subscriptions' trial, price-rise and unused notices go (the root's: the proactive
    // area's queue, which then delivers), on the main thread after each scheduled finder look;
    // the use of their services is read afresh from the screen memory for it.
    using TellSubscriptions = std::function<void(const QDateTime &now, const QList<SubscriptionNotice> &notices)>;
    void useSubscriptionNotices(TellSubscriptions tell) { m_tellSubscriptions = std::move(tell); }

    // The text classifier's cached answers name merchants' categories and shops in the ledger's
    // texts (the classifier must outlive its use or be destroyed first: it is watched).
    void useTextSense(TextSense &sense);
    // The merchant reader of the mail area's text classifier (nothing once it is gone).
    [[nodiscard]] static money::MerchantReader merchantReader(TextSense &sense);

    // The forecast's subscriptions: the tracked ones rolled forward to their next charge.
    [[nodiscard]] static QList<MoneyWatch::SubscriptionDue> subscriptionsDue(const Subscriptions &store);

    // The orders the ledger records spending for (the paperwork area's list).
    void useOrders(std::function<QList<LedgerOrder>()> orders);
    // Told on the main thread after each save of the ledger (the health insights' refresh).
    void useLedgerWatch(std::function<void()> changed) { m_ledgerWatch = std::move(changed); }

private:
    void ledgerChanged();
    // The pass after a change of the ledger: a finder pass, then the bills the spending paid
    // settled, then (while mail understanding is on) the categories of "other" spending asked.
    static QCoro::Task<void> findAfterChange(SubscriptionFinder *finder);
    // The scheduled look (no pass of its own while one runs), then the subscriptions' notices.
    QCoro::Task<void> lookForSubscriptions(QDateTime now);
    void settleAfterChange();
    void passDone();

    // The rates are made first and go last: the summaries of every other part read them.
    std::unique_ptr<Rates> m_rates;
    std::unique_ptr<QObject> m_context; // main-thread receiver of the ledger's change calls
    BillNoticeSink m_billNotices;
    TellSubscriptions m_tellSubscriptions;
    SettingsStore *m_settings = nullptr; // the list of subscription notices never to tell
    std::shared_ptr<LedgerFeeds> m_feeds;
    std::unique_ptr<MoneyStore> m_ledger;
    std::unique_ptr<Bills> m_bills;
    std::shared_ptr<TextRecognizer> m_recognizer;
    UndoJournal *m_journal = nullptr;
    std::unique_ptr<MoneyWatch::Stores> m_watch;
    std::unique_ptr<Subscriptions> m_subscriptionStore;
    std::unique_ptr<SubscriptionFinder> m_finder;
    std::shared_ptr<SecretStore> m_secrets;
    std::unique_ptr<LockedFiles> m_locked;
    std::function<QList<MoneyWatch::SubscriptionDue>()> m_subscriptions;
    std::function<QList<MoneyWatch::OrderState>()> m_orders;
    std::function<std::optional<QString>(const QString &path)> m_refusePath;
    MailReadings *m_mailReadings = nullptr; // the mail area's, once the root hands it
    std::shared_ptr<std::function<QList<LedgerOrder>()>> m_ledgerOrders =
        std::make_shared<std::function<QList<LedgerOrder>()>>();
    ReadUsage m_readUsage;
    mutable QMutex m_usageLock;      // guards m_usage and m_usageRead: read off the main thread
    std::optional<UsageMap> m_usage; // the last use read
    QDateTime m_usageRead;           // when it was read; invalid before the first
    bool m_readingUsage = false;
    MoneyToolChanges m_toolChanges;
    std::function<void()> m_ledgerWatch;
    std::function<bool()> m_understandingOn;
    money::MerchantReader m_readMerchants;
    QFuture<int> m_settling;    // the bills settled by the last ledger change
    bool m_passQueued = false;  // a change call is on its way to the main thread
    bool m_passRunning = false; // the pass after a change is under way
    bool m_passAgain = false;   // the ledger changed again meanwhile
};

} // namespace mivel
