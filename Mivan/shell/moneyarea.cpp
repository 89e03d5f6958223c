#include "shell/moneyarea.h"

#include "agent/tools/toolcatalogue.h"
#include "app/environment.h"
#include "app/futurewatch.h"
#include "app/log.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "mail/understanding/mailreadings.h"
#include "money/billexpense.h"
#include "money/bills.h"
#include "money/billsmail.h"
#include "money/billtools.h"
#include "money/brands.h"
#include "money/forecast.h"
#include "money/lockedfiles.h"
#include "money/mailexpenses.h"
#include "money/moneystore.h"
#include "money/moneytext.h"
#include "money/moneywatch.h"
#include "app/skeletondate.h"
#include "money/moneytools.h"
#include "money/statements.h"
#include "money/qml/lockedfilesqml.h"
#include "money/qml/subscriptioncardsqml.h"
#include "money/ratescache.h"
#include "money/subscription.h"
#include "money/subscriptionfinder.h"
#include "money/subscriptionsmail.h"
#include "money/subscriptiontools.h"
#include "platform/secretstore.h"
#include "platform/tesseracttextrecognizer.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QTimer>

namespace mivel {

// What the ledger's texts look up beyond the brand catalogue; filled in once the parts exist
// (the subscriptions right after the ledger, the text classifier when the mail area is made).
struct LedgerFeeds {
    QMutex lock;
    Subscriptions *subscriptions = nullptr;
    QPointer<TextSense> sense;
};

namespace {

// The catalogue brand of a payment line, looked up in its merchant name, so that a payment
// processor's prefix ("PAYPAL *HULU") never stands for the brand behind it; the names of the
// tracked subscriptions (their payments count as subscriptions); the AI's cached answers for
// a merchant's category and a shop's name. Any thread.
MoneyLookups ledgerLookups(std::shared_ptr<LedgerFeeds> feeds)
{
    MoneyLookups lookups;
    lookups.brand = [](const QString &text) -> std::optional<MoneyLookups::Brand> {
        if (const auto brand = Brand::match(merchantName(text)))
            return MoneyLookups::Brand{brand->id, brand->name};
        return std::nullopt;
    };
    lookups.subscriptionNames = [feeds] {
        QStringList names;
        Subscriptions *subscriptions = nullptr;
        {
            QMutexLocker locker(&feeds->lock);
            subscriptions = feeds->subscriptions;
        }
        if (subscriptions)
            for (const Subscription &s : subscriptions->store().value().list)
                names << s.name;
        return names;
    };
    auto cached = [feeds](TextSense::Kind kind, const QString &text, const char *field) -> std::optional<QString> {
        QMutexLocker locker(&feeds->lock);
        if (!feeds->sense)
            return std::nullopt;
        const std::optional<TextSense::Fields> fields = feeds->sense->cached(kind, text);
        if (!fields)
            return std::nullopt;
        const auto it = fields->find(QString::fromLatin1(field));
        if (it == fields->end())
            return std::nullopt;
        return it->second;
    };
    lookups.cachedCategory = [cached](const QString &merchant) {
        return cached(TextSense::Kind::Merchant, merchant, "category");
    };
    lookups.cachedShopName = [cached](const QString &text) { return cached(TextSense::Kind::Shop, text, "name"); };
    return lookups;
}

// The locked files' router: an unlocked statement goes into the ledger like an imported one.
QCoro::Task<std::optional<QString>> importUnlocked(QString path, MoneyStore *ledger, std::shared_ptr<TextRecognizer> recognizer)
{
    const std::expected<int, money::ImportFailure> added = co_await money::importFile(path, ledger, recognizer);
    if (!added) {
        logLine(QStringLiteral("An unlocked statement wasn't added to the spending: %1").arg(added.error().why));
        co_return std::nullopt;
    }
    co_return QStringLiteral("statement");
}

// A locked statement the user hands over waits in the locked files for its password; a file
// picked by the user has no sender, so no remembered password is tried for it.
QCoro::Task<std::optional<QString>> takeLocked(LockedFiles *locked, QString path)
{
    LockedFileItem item;
    item.path = path;
    item.name = QFileInfo(path).fileName();
    item.from = QStringLiteral("Downloads");
    item.added = QDateTime::currentDateTimeUtc();
    const std::optional<QString> outcome = co_await locked->take(item);
    co_return outcome;
}

QCoro::Task<std::map<QString, std::map<QString, QString>>> readMerchants(QPointer<TextSense> sense, QStringList names,
                                                                        int seconds)
{
    if (!sense)
        co_return std::map<QString, std::map<QString, QString>>{};
    const std::chrono::milliseconds limit = std::chrono::seconds(seconds);
    std::map<QString, TextSense::Fields> answers = co_await sense->read(TextSense::Kind::Merchant, names, limit);
    co_return answers;
}

// The ledger's records that came from `file`.
QList<Expense> recordsOf(const MoneyStore &ledger, const QString &file)
{
    QList<Expense> records;
    for (const Expense &e : ledger.all())
        if (e.source == file)
            records << e;
    return records;
}

// A statement's file (kept from a mail, or read as one) goes into the ledger like an imported
// one, and its closing balance reaches the money watch. Nothing when no payment could be read;
// Unsaved when the payments were read but the ledger couldn't be saved, or its balance couldn't
// be (the file is read again).
// A CSV file that arrives, or a PDF whose text holds a statement, is tried first with the app's
// own statement reader, before the AI reads it: read so, it goes into the ledger without the AI,
// and an undo entry takes its new payments out again.
class StatementRoute final : public FileRoute
{
public:
    StatementRoute(MoneyStore &ledger, MoneyWatch::Stores &watch, std::shared_ptr<TextRecognizer> recognizer,
                   std::function<UndoJournal *()> journal)
        : m_ledger(ledger)
        , m_watch(watch)
        , m_recognizer(std::move(recognizer))
        , m_journal(std::move(journal))
    {
    }

    QCoro::Task<std::optional<FileRouteOutcome>> route(FileReading reading) override
    {
        std::optional<MailSense::Reading> balance = reading.reading;
        auto importing = import(reading.file, true, 1, &balance, false);
        std::optional<FileRouteOutcome> outcome = co_await std::move(importing);
        co_return outcome;
    }

    QCoro::Task<std::optional<FileRouteOutcome>> routeUnread(FileReading reading) override
    {
        // A PDF is taken here when its text reads as a statement: a closing balance and three
        // payments or more. An invoice's dated lines, a bill or a receipt go to the AI.
        const QString kind = QFileInfo(reading.file).suffix().toLower();
        const bool pdf = kind == QLatin1String("pdf");
        if (kind != QLatin1String("csv") && !pdf)
            co_return std::nullopt;
        if (pdf && !money::closingBalance(reading.text))
            co_return std::nullopt;
        std::optional<MailSense::Reading> balance;
        auto importing = import(reading.file, false, pdf ? 3 : 1, &balance, true);
        std::optional<FileRouteOutcome> outcome = co_await std::move(importing);
        co_return outcome;
    }

private:
    // Reads `file` into the ledger and gives the money watch the closing balance of `balance`
    // (the reading given, or, with `statedInFile`, the one the file states): a Statement outcome
    // with what it added and the undo entry of the new payments; Unsaved when the ledger or the
    // balance couldn't be saved (the payments saved stay, and the file is read again); nothing
    // when no payments were read.
    QCoro::Task<std::optional<FileRouteOutcome>> import(QString file, bool logFailure, int fewest,
                                                        std::optional<MailSense::Reading> *balance, bool statedInFile)
    {
        QSet<QUuid> before;
        for (const Expense &e : recordsOf(m_ledger, file))
            before << e.id;
        auto importing = money::importFile(file, &m_ledger, m_recognizer, fewest, statedInFile ? balance : nullptr);
        const std::expected<int, money::ImportFailure> added = co_await std::move(importing);
        if (!added) {
            if (added.error().unsaved)
                co_return FileRouteOutcome{FileOutcome::Unsaved{added.error().why}};
            if (logFailure)
                logLine(QStringLiteral("A statement from mail wasn't added to the spending: %1").arg(added.error().why));
            co_return std::nullopt;
        }
        const QList<Expense> records = recordsOf(m_ledger, file);
        FileOutcome::Statement read{int(records.size()), *added};
        QList<QUuid> fresh;
        for (const Expense &e : records)
            if (!before.contains(e.id))
                fresh << e.id;
        if (UndoJournal *journal = m_journal ? m_journal() : nullptr; journal && !fresh.isEmpty())
            read.undo = journal->recordRecords(
                (fresh.size() == 1 ? QStringLiteral("Added 1 payment") : QStringLiteral("Added %1 payments").arg(fresh.size()))
                    + QStringLiteral(" from ") + QFileInfo(file).fileName(),
                {money::ledgerUndoRecord(file, fresh)});
        // A balance read before whose save failed is saved with the file's next reading, also
        // one that reads no balance (a CSV read again without the AI).
        std::optional<MailSense::Reading> stated = *balance;
        if (const auto waiting = m_unsavedBalances.find(file);
            waiting != m_unsavedBalances.end() && (!stated || !stated->balance))
            stated = waiting->second;
        if (stated) {
            if (const auto kept = m_watch.takeStatementBalance(*stated, records); !kept) {
                m_unsavedBalances.insert_or_assign(file, *stated);
                co_return FileRouteOutcome{FileOutcome::Unsaved{
                    QStringLiteral("Couldn't save the closing balance of %1 (its payments are in your spending): %2")
                        .arg(QFileInfo(file).fileName(), kept.error())}};
            }
            m_unsavedBalances.erase(file);
        }
        co_return FileRouteOutcome{read};
    }

    MoneyStore &m_ledger;
    MoneyWatch::Stores &m_watch;
    std::shared_ptr<TextRecognizer> m_recognizer;
    std::function<UndoJournal *()> m_journal;
    std::map<QString, MailSense::Reading> m_unsavedBalances; // by file, while their save fails
};

// A bill's file goes on the bills list with the file as its copy (source "file"). The outcome
// describes the bill added, else the known bill it filled in, else the bill read: its payee, the
// amount and its due day; Unsaved when the list couldn't be saved. Nothing when the reading
// isn't a bill.
class BillRoute final : public FileRoute
{
public:
    // `homeCurrency` (asked on the caller's thread) is the currency of an amount read without one.
    BillRoute(Bills &bills, std::function<QString()> homeCurrency)
        : m_bills(bills)
        , m_homeCurrency(std::move(homeCurrency))
    {
    }

    QCoro::Task<std::optional<FileRouteOutcome>> route(FileReading reading) override
    {
        Bills *bills = &m_bills;
        const QString home = m_homeCurrency();
        QFuture<std::optional<FileRouteOutcome>> work = QtConcurrent::run([bills, home, reading = std::move(reading)]() -> std::optional<FileRouteOutcome> {
            const MailItem &mail = reading.mail;
            const bool forwarded = mail.forwardedFrom && !mail.forwardedFrom->isEmpty();
            const QString sender = forwarded ? *mail.forwardedFrom : mail.header.sender;
            const BillReading read = Bills::read(reading.reading, sender, mail.header.received);
            const Finding<Bill> *found = read.bill();
            if (!found)
                return std::nullopt; // a payment, or nothing
            Finding<Bill> finding = *found;
            finding.item.file = reading.file;
            finding.item.source = QStringLiteral("file");
            if (const std::optional<QString> vouching = Bills::vouchingSender(sender, forwarded))
                finding.item.sender = vouching;
            const FoundList<Bill>::AddResult result = bills->addFindings({finding});
            if (!result.saved)
                return FileRouteOutcome{FileOutcome::Unsaved{
                    QStringLiteral("Couldn't save your bills, so the one from %1 wasn't added: %2")
                        .arg(finding.item.payee, result.saved.error())}};
            const Bill &bill = !result.added.empty()     ? result.added.front()
                               : !result.changed.empty() ? result.changed.front()
                                                         : finding.item;
            QStringList parts{bill.payee};
            if (bill.amount)
                if (const QString amount = moneyString(*bill.amount, bill.currency.value_or(home));
                    !amount.isEmpty())
                    parts << amount;
            if (bill.due)
                parts << QStringLiteral("due ") + formattedDay(bill.due->toLocalTime().date(), DayForm::DayMonthYear);
            return FileRouteOutcome{FileOutcome::Bill{parts.join(QStringLiteral(" · "))}};
        });
        std::optional<FileRouteOutcome> outcome = co_await work;
        co_return outcome;
    }

private:
    Bills &m_bills;
    std::function<QString()> m_homeCurrency;
};

} // namespace

MoneyArea::MoneyArea(SettingsStore &settings, std::shared_ptr<SecretStore> secrets)
    : m_rates(std::make_unique<Rates>(Rates::appOptions(&settings)))
    , m_context(std::make_unique<QObject>())
    , m_settings(&settings)
    , m_feeds(std::make_shared<LedgerFeeds>())
    , m_ledger(std::make_unique<MoneyStore>(MoneyStore::defaultFile(), ledgerLookups(m_feeds)))
    , m_bills(std::make_unique<Bills>(dataFolder()))
    , m_recognizer(std::make_shared<TesseractTextRecognizer>())
    , m_watch(std::make_unique<MoneyWatch::Stores>(dataFolder()))
    , m_subscriptionStore(std::make_unique<Subscriptions>(Subscriptions::defaultFile(), &settings))
    , m_secrets(std::move(secrets))
{
    {
        QMutexLocker locker(&m_feeds->lock);
        m_feeds->subscriptions = m_subscriptionStore.get();
    }
    SubscriptionFinder::Services finder;
    finder.subscriptions = m_subscriptionStore.get();
    finder.ledger = [ledger = m_ledger.get()] { return ledger->all(); };
    finder.lookups = m_ledger->lookups();
    m_finder = std::make_unique<SubscriptionFinder>(std::move(finder));

    m_locked = std::make_unique<LockedFiles>(LockedFiles::defaultFile(), LockedFiles::defaultUnlockedFolder(),
                                             m_secrets.get(),
                                             [ledger = m_ledger.get(), recognizer = m_recognizer](QString path, QString) {
                                                 return importUnlocked(std::move(path), ledger, recognizer);
                                             });

    m_subscriptions = [store = m_subscriptionStore.get()] { return subscriptionsDue(*store); };

    // The views the life window will place act on these.
    SubscriptionCardsQml::setStore(m_subscriptionStore.get());
    SubscriptionCardsQml::setFinder(m_finder.get(), [this] { return m_understandingOn && m_understandingOn(); });
    LockedFilesQml::setLockedFiles(m_locked.get());

    // The ledger saves on whichever thread changed it; the pass after it starts on the main thread.
    m_ledger->setOnChange([this] {
        QMetaObject::invokeMethod(m_context.get(), [this] {
            if (m_ledgerWatch)
                m_ledgerWatch();
            ledgerChanged();
        }, Qt::QueuedConnection);
    });
}

MoneyArea::~MoneyArea()
{
    // Work on a worker thread reads the stores this area owns: it ends before they go.
    m_ledger->setOnChange({});
    m_settling.waitForFinished();
    m_finder->finish();
    while (m_finder->running())
        QThread::msleep(2);
    {
        QMutexLocker locker(&m_feeds->lock);
        m_feeds->subscriptions = nullptr;
        m_feeds->sense = nullptr;
    }
    SubscriptionCardsQml::setFinder(nullptr);
    SubscriptionCardsQml::setStore(nullptr);
    LockedFilesQml::setLockedFiles(nullptr);
}

QList<MoneyWatch::SubscriptionDue> MoneyArea::subscriptionsDue(const Subscriptions &store)
{
    QList<MoneyWatch::SubscriptionDue> due;
    for (const Subscription &s : store.current())
        due << MoneyWatch::SubscriptionDue{s.id, s.name, s.amount, s.currency, s.next, s.brand};
    return due;
}

void MoneyArea::setForecastFeeds(std::function<QList<MoneyWatch::SubscriptionDue>()> subscriptions,
                                 std::function<QList<MoneyWatch::OrderState>()> orders)
{
    m_subscriptions = std::move(subscriptions);
    m_orders = std::move(orders);
}

void MoneyArea::useMail(std::function<bool()> understandingOn, money::MerchantReader readMerchants)
{
    m_understandingOn = std::move(understandingOn);
    m_readMerchants = std::move(readMerchants);
}

QList<AreaStep> MoneyArea::steps()
{
    // Once the use is in, the open life page reloads: its subscription cards say what went unused.
    return {AreaStep{QStringLiteral("subscription use"), AreaStep::When::Services,
                     [this] { refreshUsage([this] { m_toolChanges.changed(); }); }}};
}

std::optional<UsageMap> MoneyArea::lastUsage() const
{
    const QMutexLocker locked(&m_usageLock);
    return m_usage;
}

void MoneyArea::refreshUsage(std::function<void()> done)
{
    if (!m_readUsage || m_readingUsage)
        return;
    m_readingUsage = true;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QCoro::connect(m_readUsage(now), m_context.get(), [this, now, done = std::move(done)](std::optional<UsageMap> usage) {
        // No reading (the memory isn't open yet, or couldn't be read): the last one stays and
        // the next ask tries again rather than an hour later.
        if (usage) {
            const QMutexLocker locked(&m_usageLock);
            m_usage = std::move(usage);
            m_usageRead = now;
        }
        m_readingUsage = false;
        if (done)
            done();
    });
}

void MoneyArea::useMailReadings(MailReadings &mail)
{
    m_mailReadings = &mail;
    // Bills and the ledger's expenses come from mail too; the reader offers the AI their lists.
    // A bill newly found in mail is told (on the main thread, where the notices live).
    auto listed = [this, context = QPointer<QObject>(m_context.get())](const std::vector<Bill> &added) {
        if (!context)
            return;
        QMetaObject::invokeMethod(context.data(), [this, added] {
            tellNewBills(added, QDateTime::currentDateTime(), BillNoticeTexts{BillToolServices{}.currency()},
                         m_billNotices);
        }, Qt::QueuedConnection);
    };
    mail.registerHandler(ReadingFeature::Bills, std::make_shared<BillsMailHandler>(*m_bills, std::move(listed)));
    mail.registerHandler(ReadingFeature::Expenses,
                         std::make_shared<MailExpenses>(*m_ledger, [orders = m_ledgerOrders] {
                             return *orders ? (*orders)() : QList<LedgerOrder>{};
                         }));
    // Subscription notices from mail reach the finder.
    mail.registerHandler(ReadingFeature::Subscriptions,
                         std::make_shared<SubscriptionsMailHandler>(*m_finder, SubscriptionsMailHandler::defaultSeenFile()));
    // Statements and bills that come as files (a mail's attachment, a file read as mail).
    mail.setFileRoute(FileRouteKind::Statement, std::make_shared<StatementRoute>(*m_ledger, *m_watch, m_recognizer,
                                                                                  [this] { return m_journal; }));
    mail.setFileRoute(FileRouteKind::Bill, std::make_shared<BillRoute>(*m_bills, [s = m_settings] {
                          return homeRegion(*s).homeCurrency();
                      }));
    mail.offerOpenBills([bills = m_bills.get()](QDateTime) { return bills->openBills(); });
    mail.offerKnownPayments([ledger = m_ledger.get()](QDateTime) { return MailExpenses::knownPayments(*ledger); });
    // The AI's merchant reader files uncategorised spending while mail understanding is on.
    MailReadings *readings = &mail;
    useMail([readings] { return readings->readingAllowed(); }, merchantReader(mail.textSense()));
    useTextSense(mail.textSense());
}

void MoneyArea::useOrders(std::function<QList<LedgerOrder>()> orders)
{
    *m_ledgerOrders = std::move(orders);
}

void MoneyArea::useTextSense(TextSense &sense)
{
    QMutexLocker locker(&m_feeds->lock);
    m_feeds->sense = &sense;
}

money::MerchantReader MoneyArea::merchantReader(TextSense &sense)
{
    return [sense = QPointer<TextSense>(&sense)](QStringList names, int seconds) {
        return readMerchants(sense, std::move(names), seconds);
    };
}

void MoneyArea::ledgerChanged()
{
    if (m_passRunning) {
        m_passAgain = true;
        return;
    }
    if (m_passQueued)
        return;
    // Changes that come in a burst (one import saves once, a mail pass several times) get one pass.
    m_passQueued = true;
    QTimer::singleShot(0, m_context.get(), [this] {
        m_passQueued = false;
        m_passRunning = true;
        QCoro::connect(findAfterChange(m_finder.get()), m_context.get(), [this] { settleAfterChange(); });
    });
}

void MoneyArea::useBillNotices(BillNoticeSink sink)
{
    m_billNotices = std::move(sink);
    // Marking a bill paid may happen on a worker: the notices are taken back on the main thread.
    m_bills->setNoticeWithdrawal([this, context = QPointer<QObject>(m_context.get())](const QStringList &keys) {
        if (!context)
            return;
        QMetaObject::invokeMethod(context.data(), [this, keys] {
            if (m_billNotices.withdraw)
                m_billNotices.withdraw(keys);
        }, Qt::QueuedConnection);
    });
}

QList<AreaRefresh> MoneyArea::refreshes()
{
    // The subscription finder looks over the ledger at most every six hours, the last look
    // kept across restarts.
    AreaRefresh look;
    look.name = QStringLiteral("subscriptions");
    look.step = 3;
    look.every = kSubscriptionLookEvery;
    look.stampKey = QLatin1String(kSubscriptionLookKey);
    look.timeOut = std::chrono::seconds(600);
    look.run = [this](QDateTime now) { return lookForSubscriptions(now); };
    return {look};
}

QCoro::Task<void> MoneyArea::lookForSubscriptions(QDateTime now)
{
    // Resumed after the area went (its finder waited for): nothing more.
    const QPointer<QObject> context = m_context.get();
    // A pass under way (a change's) is that pass.
    if (!m_finder->running()) {
        auto finding = m_finder->run(now);
        (void)co_await std::move(finding);
        if (!context)
            co_return;
    }
    if (!m_tellSubscriptions)
        co_return;
    std::optional<UsageMap> usage;
    if (const ReadUsage read = m_readUsage) {
        auto reading = read(now);
        usage = co_await std::move(reading);
        if (!context || !m_tellSubscriptions)
            co_return;
    }
    m_tellSubscriptions(now, subscriptionNotices(m_subscriptionStore->current(), usage, now, toldSubscriptionNotices(*m_settings)));
}

QCoro::Task<void> MoneyArea::findAfterChange(SubscriptionFinder *finder)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto finding = finder->run(now);
    (void)co_await std::move(finding);
}

void MoneyArea::settleAfterChange()
{
    // Bills the new spending paid are marked paid (file work, off the main thread). Heard
    // through a child of the area's context: a pass still settling when the area goes ends there.
    Bills *bills = m_bills.get();
    MoneyStore *ledger = m_ledger.get();
    const QString home = BillToolServices{}.currency();
    m_settling = QtConcurrent::run([bills, ledger, home] { return bills->settleFromSpending(ledger->payments(), home); });
    whenFinished(m_context.get(), m_settling, [this](int) {
        if (!m_readMerchants) {
            passDone();
            return;
        }
        std::function<bool()> enabled = m_understandingOn ? m_understandingOn : [] { return false; };
        QCoro::connect(money::categorizeOther(*m_ledger, enabled, m_readMerchants), m_context.get(),
                       [this](int) { passDone(); });
    });
}

void MoneyArea::passDone()
{
    m_passRunning = false;
    // The pass may have found subscriptions, settled bills or read categories: the open page
    // shows them.
    m_toolChanges.changed();
    if (std::exchange(m_passAgain, false))
        ledgerChanged();
}

void MoneyArea::addTools(ToolCatalogue &catalogue)
{
    catalogue.addTools([this] {
        MoneyToolEnv env;
        env.ledger = m_ledger.get();
        env.rates = m_rates.get();
        env.recognizer = m_recognizer;
        // The folders read_file refuses (keys, passwords, sign-in tokens) are refused here too.
        env.refusePath = m_refusePath;
        env.lockedPdf = [locked = m_locked.get()](QString path) { return takeLocked(locked, std::move(path)); };
        // The user's AI reads a receipt photo, and a statement for its closing balance, as a mail;
        // the balance goes to the money watch, for money_forecast's "left after".
        if (m_mailReadings)
            env.readReceipt = m_mailReadings->readAlone();
        env.statementBalance = [watch = m_watch.get()](const MailSense::Reading &statement, const QList<Expense> &records) {
            return watch->takeStatementBalance(statement, records);
        };
        // What the tools change reaches the open page at once.
        const auto told = [changes = &m_toolChanges] { changes->changed(); };
        env.changed = told;
        QList<ToolPtr> tools = moneyTools(env);
        BillToolServices bills;
        bills.changed = told;
        bills.bills = m_bills.get();
        bills.expenses = [ledger = m_ledger.get()] { return ledger->payments(); };
        bills.unreadMail = [this]() -> std::optional<QString> {
            return m_mailReadings ? m_mailReadings->unreadMail() : std::nullopt;
        };
        tools += billTools(bills);
        ForecastSources forecast;
        forecast.ledger = m_ledger.get();
        forecast.bills = m_bills.get();
        forecast.watch = m_watch.get();
        forecast.subscriptions = [this] {
            return m_subscriptions ? m_subscriptions() : QList<MoneyWatch::SubscriptionDue>{};
        };
        forecast.orders = [this] { return m_orders ? m_orders() : QList<MoneyWatch::OrderState>{}; };
        forecast.home = [] { return homeRegion(settingsDefaults()); };
        tools << std::make_shared<MoneyForecast>(forecast);
        SubscriptionToolServices subscriptions;
        subscriptions.changed = told;
        subscriptions.subscriptions = m_subscriptionStore.get();
        subscriptions.finder = m_finder.get();
        subscriptions.mailRead = [this] { return m_understandingOn && m_understandingOn(); };
        // The last use read of the screen memory; a newer one is asked for once it is an hour old.
        subscriptions.usage = [this] {
            bool stale = false;
            {
                const QMutexLocker locked(&m_usageLock);
                stale = !m_usageRead.isValid() || m_usageRead.secsTo(QDateTime::currentDateTimeUtc()) > 3600;
            }
            if (stale)
                refreshUsage();
            return lastUsage();
        };
        subscriptions.homeCurrency = [] { return homeRegion(settingsDefaults()).homeCurrency(); };
        tools += subscriptionTools(subscriptions);
        return tools;
    });
}

} // namespace mivel
