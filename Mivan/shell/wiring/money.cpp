#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

// The money area's undo, the life page over its stores, and the orders and loose ends.
void RootAreas::wireMoney(const RootParts &p, Building &b)
{
    // A subscription the agent added or changed is put back on undo.
    if (MoneyArea *money = areaPart<MoneyArea>(list()))
        p.desktop.records.add(QString::fromLatin1(Subscriptions::kUndoStore),
                              [subscriptions = &money->subscriptions()](const UndoJournal::Record &record) {
                                  return subscriptions->restore(record.id, record.before);
                              });
    // Payments added to the ledger (a statement read in, one read from Downloads on its own,
    // expenses saved) are recorded in the one journal and taken out again on undo.
    if (MoneyArea *money = areaPart<MoneyArea>(list())) {
        money->useJournal(p.journal);
        p.desktop.records.add(QString::fromLatin1(money::kLedgerUndoStore),
                              [ledger = &money->ledger()](const UndoJournal::Record &record) {
                                  return money::undoLedgerRecord(*ledger, record);
                              });
    }
    // The life page works on the money area's stores.
    if (MoneyArea *money = areaPart<MoneyArea>(list())) {
        auto life = std::make_unique<LifeArea>(
            p.settings, p.journal,
            LifeArea::MoneyParts{money->ledger(), money->bills(), money->watch(), money->subscriptions(),
                                 money->lockedFiles(), &money->rates(),
                                 [money](std::function<void()> listener) { money->toolChanges().listen(std::move(listener)); },
                                 [money](const std::vector<Subscription> &subscriptions, const QDateTime &now) {
                                     const std::optional<UsageMap> usage = money->lastUsage();
                                     QHash<QUuid, int> days;
                                     for (const Subscription &s : subscriptions)
                                         if (const std::optional<int> d = unusedDays(s, usage, now))
                                             days.insert(s.id, *d);
                                     return days;
                                 }});
        // "Add statement" asks the desktop's own file chooser.
        life->useFilePicker(std::make_shared<PortalFilePicker>(QDBusConnection::sessionBus()));
        measured(std::move(life));
    }
    // Orders, parcels and loose ends: the orders' spending reaches the ledger, the loose-end tool
    // reads the bills due soon, and the life page reloads when orders change.
    {
        auto paperwork = std::make_unique<PaperworkArea>(p.settings);
        paperwork->useHomeCurrency([s = &p.settings] { return homeRegion(*s).homeCurrency(); });
        if (MoneyArea *money = areaPart<MoneyArea>(list())) {
            paperwork->useBillsDueSoon([bills = &money->bills(), s = &p.settings](const QDateTime &now) {
                return billsDueSoonRows(*bills, homeRegion(*s).homeCurrency(), now);
            });
            money->useOrders([orders = &paperwork->orders()] { return ledgerOrders(*orders); });
            // money_forecast reads the tracked subscriptions and the orders waiting for a refund.
            money->setForecastFeeds([subscriptions = &money->subscriptions()] { return MoneyArea::subscriptionsDue(*subscriptions); },
                                    [orders = &paperwork->orders()] { return orderStates(*orders); });
        }
        // The life page flags an order sent back or cancelled whose money hasn't come back.
        if (LifeArea *life = areaPart<LifeArea>(list()))
            life->useOrders([orders = &paperwork->orders()] { return orderStates(*orders); });
        if (LifeArea *life = areaPart<LifeArea>(list())) {
            OrdersSectionModel *section = &paperwork->section();
            LooseEndsModel *ends = &paperwork->looseEndsView();
            life->useOrdersPart({section, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Paperwork/OrdersSection.qml")),
                                 [](QQmlEngine &engine) { preparePaperworkViews(engine); },
                                 [section, ends] {
                                     section->reload();
                                     ends->reload();
                                 }});
            paperwork->whenOrdersChange([life] { life->ordersChanged(); });
            if (MoneyArea *money = areaPart<MoneyArea>(list())) {
                BillsSectionModel::Services bills;
                bills.bills = &money->bills();
                bills.expenses = [ledger = &money->ledger()] { return ledger->payments(); };
                bills.homeCurrency = [s = &p.settings] { return homeRegion(*s).homeCurrency(); };
                bills.openFile = [](const QString &path) { openDataFile(path); };
                // Subscriptions that look like bills: the spending guess reads the AI's cached
                // category of the name, not the tracked subscriptions' names (every one of
                // them would stand in its own name).
                bills.subscriptions = [subs = &money->subscriptions()] { return billSubscriptionsOf(subs->current()); };
                bills.guessesBills = [lookups = money->ledger().lookups()](const QString &name) mutable {
                    lookups.subscriptionNames = {};
                    return guessCategory(name, lookups) == ExpenseCategory::Bills;
                };
                bills.removeSubscription = [subs = &money->subscriptions()](const QString &name) {
                    QString saveError;
                    subs->removeNamed(name, &saveError);
                    return saveError.isEmpty();
                };
                bills.settings = &p.settings;
                m_billsSection = std::make_unique<BillsSectionModel>(std::move(bills));
                BillsSectionModel *section = m_billsSection.get();
                life->useBillsPart({section, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Paperwork/BillsSection.qml")),
                                    [](QQmlEngine &engine) { preparePaperworkViews(engine); }, [section] { section->reload(); }});
            }
            paperwork->useHomeAddress([life] { return life->homeAddress().address(); });
        }
        measured(std::move(paperwork));
    }
}

} // namespace mivel
