// The life page's model over the money area's real stores: what a reload fills in, that views
// hear only real changes, that reloads coalesce and a pass ending after the model is gone writes
// nothing, and the selection's change-only setters.

#include "life/lifemodel.h"

#include "lifetestsupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace mivel;
using namespace mivel::test;

namespace {

const auto registered = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

class LifeModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stores.folder.isValid());
        model = std::make_unique<LifeModel>(stores.sources());
    }
    // One reload, to its end.
    void reloadAndWait()
    {
        QSignalSpy done(model.get(), &LifeModel::reloaded);
        model->reload();
        ASSERT_TRUE(eventually([&] { return done.count() >= 1 && !model->reloading(); }));
    }
    Subscription subscription(const QString &name, double amount, const QString &currency)
    {
        Subscription s;
        s.name = name;
        s.amount = amount;
        s.currency = currency;
        s.next = stores.now.addDays(10);
        s.period = Subscription::Period::Monthly;
        return s;
    }

    LifeStores stores;
    std::unique_ptr<LifeModel> model;
};

// Every notify signal of the model, by name.
std::map<std::string, std::unique_ptr<QSignalSpy>> spyAll(LifeModel &model)
{
    std::map<std::string, std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject *meta = model.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.hasNotifySignal())
            spies[p.name()] = std::make_unique<QSignalSpy>(&model, p.notifySignal());
    }
    return spies;
}

std::set<std::string> notified(const std::map<std::string, std::unique_ptr<QSignalSpy>> &spies)
{
    std::set<std::string> names;
    for (const auto &[name, spy] : spies)
        if (spy->count() > 0)
            names.insert(name);
    return names;
}

TEST_F(LifeModelTest, AFreshModelIsEmpty)
{
    EXPECT_TRUE(model->loading());
    EXPECT_EQ(model->perMonthCurrency(), "€");
    EXPECT_EQ(model->perMonth(), 0);
    EXPECT_TRUE(model->recentValue().isEmpty());
    EXPECT_EQ(model->tab(), "Money");
    EXPECT_EQ(model->part(), "money");
    EXPECT_EQ(model->focus(), "");
    EXPECT_FALSE(model->balanceValue().isValid());
    EXPECT_FALSE(model->readingValue().isValid());
}

TEST_F(LifeModelTest, AReloadFillsTheListsFromTheStores)
{
    QList<Expense> spending;
    for (int i = 0; i < 45; ++i)
        spending << spend(QStringLiteral("Shop %1").arg(i), -10 - i, stores.now.addDays(-i).addSecs(-60), "€",
                          ExpenseCategory::Shopping, std::nullopt, QStringLiteral("/tmp/march.csv"));
    ASSERT_TRUE(stores.ledger.add(spending).has_value());
    ASSERT_TRUE(stores.subscriptions.upsert(subscription("Stream", 10, "EUR")).has_value());
    ASSERT_TRUE(stores.subscriptions.upsert(subscription("Music", 10, "EUR")).has_value());
    ASSERT_TRUE(stores.subscriptions.upsert(subscription("Cloud", 30, "USD")).has_value());
    ASSERT_TRUE(stores.watch.setTypedBalance(1200, "EUR", stores.now).has_value());

    reloadAndWait();
    EXPECT_FALSE(model->loading());
    // The 30 newest of 45, newest first.
    ASSERT_EQ(model->data().recent.size(), 30);
    EXPECT_EQ(model->data().recent.front().merchant, "Shop 0");
    EXPECT_EQ(model->data().recent.back().merchant, "Shop 29");
    ASSERT_EQ(model->data().sources.size(), 1);
    EXPECT_EQ(model->data().sources.front().count, 45);
    // The currency with the largest monthly cost wins: USD 30 over EUR 20.
    EXPECT_EQ(model->perMonthCurrency(), "USD");
    EXPECT_DOUBLE_EQ(model->perMonth(), 30);
    EXPECT_EQ(model->data().subscriptions.size(), 3u);
    EXPECT_EQ(model->data().upcoming.size(), 3u);
    // The outgoing payments see the subscriptions; the month sums this month's spending only.
    EXPECT_GE(model->data().outgoing.size(), 3);
    double march = 0;
    for (const Expense &e : spending)
        if (e.date.date().month() == 3)
            march += -e.amount;
    EXPECT_NEAR(model->data().month.spent, march, 0.005);
    EXPECT_EQ(model->balanceValue().toMap().value("amount").toDouble(), 1200);
    // Views read the same values through the properties.
    EXPECT_EQ(model->recentValue().size(), 30);
    EXPECT_EQ(model->recentValue().front().toMap().value("categoryTitle").toString(), "Shopping");
    EXPECT_EQ(model->monthValue().value("spent").toDouble(), model->data().month.spent);
}

// The money views' subscription cards decode what the model hands them as a stored subscription
// (dates as seconds since 1970): every kept, upcoming and unsure entry comes back whole, so the
// Subscriptions part draws a card for each.
TEST_F(LifeModelTest, TheSubscriptionListsReachTheViewsInTheirStoredForm)
{
    Subscription kept = subscription("Stream", 9.99, "EUR");
    kept.brand = QStringLiteral("netflix");
    kept.note = QStringLiteral("Found in 3 charges");
    ASSERT_TRUE(stores.subscriptions.upsert(kept).has_value());
    Subscription yearly = subscription("Cloud", 30, "USD");
    yearly.period = Subscription::Period::Yearly;
    ASSERT_TRUE(stores.subscriptions.upsert(yearly).has_value());
    Subscription unsure = subscription("Gym Roma", 30, "EUR");
    unsure.amount.reset();
    ASSERT_TRUE(stores.subscriptions.store().update([&](SubscriptionsKept &k) { k.maybes.push_back(unsure); }).has_value());

    reloadAndWait();
    const auto decodedAll = [](const QVariantList &values) {
        std::vector<Subscription> out;
        for (const QVariant &v : values) {
            const json::Result<Subscription> s = json::fromValue<Subscription>(QJsonObject::fromVariantMap(v.toMap()));
            EXPECT_TRUE(s.has_value()) << (s ? "" : s.error().toStdString());
            if (s)
                out.push_back(*s);
        }
        return out;
    };
    ASSERT_EQ(model->data().subscriptions.size(), 2u);
    EXPECT_EQ(decodedAll(model->subscriptionsValue()), model->data().subscriptions);
    EXPECT_EQ(decodedAll(model->upcomingValue()), model->data().upcoming);
    ASSERT_EQ(model->data().maybes.size(), 1u);
    EXPECT_EQ(decodedAll(model->maybesValue()), model->data().maybes);
    // The amount stays written out for the rows that show it as text.
    EXPECT_EQ(model->subscriptionsValue().front().toMap().value("amountText").toString().isEmpty(), false);
}

// The days a service went unused reach the subscription cards keyed by the "id" each card's
// subscription carries, so the card of that subscription, and only it, says so.
TEST_F(LifeModelTest, UnusedDaysAreKeyedAsTheCardsSubscriptions)
{
    LifeSources sources = stores.sources();
    sources.unusedDays = [](const std::vector<Subscription> &kept, const QDateTime &) {
        QHash<QUuid, int> days;
        for (const Subscription &s : kept)
            if (s.name == QLatin1String("Stream"))
                days.insert(s.id, 75);
        return days;
    };
    model = std::make_unique<LifeModel>(sources);
    ASSERT_TRUE(stores.subscriptions.upsert(subscription("Stream", 9.99, "EUR")).has_value());
    ASSERT_TRUE(stores.subscriptions.upsert(subscription("Music", 4.99, "EUR")).has_value());

    reloadAndWait();
    const QVariantMap unused = model->unusedDaysValue();
    QMap<QString, QVariant> byName;
    for (const QVariant &v : model->subscriptionsValue()) {
        const QVariantMap sub = v.toMap();
        byName.insert(sub.value("name").toString(), unused.value(sub.value("id").toString()));
    }
    EXPECT_EQ(byName.value("Stream"), QVariant(75));
    EXPECT_FALSE(byName.value("Music").isValid());
    EXPECT_EQ(unused.size(), 1);
}

TEST_F(LifeModelTest, RecentPaymentsAreNewestFirstAndStable)
{
    // Payments of the same moment keep the ledger's order; a payment without a source sorts by
    // its date like the others.
    const QDateTime same = stores.now.addDays(-1);
    QList<Expense> list;
    for (const char *name : {"First", "Second", "Third"})
        list << spend(QString::fromLatin1(name), -1, same, "€", ExpenseCategory::Other, std::nullopt, "/tmp/a.csv");
    list << spend("Older", -1, same.addSecs(-1)) << spend("Newer", -1, same.addSecs(1));
    ASSERT_TRUE(stores.ledger.add(list).has_value());
    reloadAndWait();
    QStringList names;
    for (const Expense &e : model->data().recent)
        names << e.merchant;
    EXPECT_EQ(names, (QStringList{"Newer", "First", "Second", "Third", "Older"}));
}

TEST_F(LifeModelTest, AnUnchangedReloadTellsOnlyTheMonthAndTheSources)
{
    ASSERT_TRUE(stores.ledger.add({spend("Cafe", -4.5, stores.now.addDays(-1), "€", ExpenseCategory::EatingOut)}).has_value());
    ASSERT_TRUE(stores.subscriptions.upsert(subscription("Stream", 9.99, "EUR")).has_value());
    reloadAndWait();

    auto spies = spyAll(*model);
    reloadAndWait();
    EXPECT_EQ(notified(spies), (std::set<std::string>{"month", "sources"}));

    // A new payment changes the recent list (and what it feeds), nothing else.
    spies = spyAll(*model);
    ASSERT_TRUE(stores.ledger.add({spend("Bakery", -3, stores.now.addDays(-2), "€", ExpenseCategory::Groceries)}).has_value());
    reloadAndWait();
    const std::set<std::string> changed = notified(spies);
    EXPECT_TRUE(changed.contains("recent"));
    EXPECT_FALSE(changed.contains("subscriptions"));
    EXPECT_FALSE(changed.contains("perMonth"));
    EXPECT_FALSE(changed.contains("balance"));
    EXPECT_FALSE(changed.contains("loading"));
}

TEST_F(LifeModelTest, MoneyAlertsOffMeanNoFlags)
{
    // The same charge twice on one day is a flag while money alerts are on.
    const QDateTime day = stores.now.addDays(-1);
    ASSERT_TRUE(stores.ledger.add({spend("Gym Club", -49, day, "€", ExpenseCategory::Health, std::nullopt, "/tmp/a.csv"),
                                   spend("Gym Club", -49, day.addSecs(3600), "€", ExpenseCategory::Health, std::nullopt,
                                         "/tmp/b.csv")})
                    .has_value());
    reloadAndWait();
    ASSERT_FALSE(model->data().flags.isEmpty()) << "the ledger's double charge should be a flag";
    stores.life.setOn(LifeFeature::MoneyAlerts, false);
    QSignalSpy flags(model.get(), &LifeModel::flagsChanged);
    reloadAndWait();
    EXPECT_TRUE(model->data().flags.isEmpty());
    EXPECT_EQ(flags.count(), 1);
}

TEST_F(LifeModelTest, ReloadsCoalesceIntoOneMorePass)
{
    QList<Expense> many;
    for (int i = 0; i < 2000; ++i)
        many << spend(QStringLiteral("M%1").arg(i), -1 - i % 7, stores.now.addSecs(-600 * i));
    ASSERT_TRUE(stores.ledger.add(many).has_value());
    QSignalSpy passes(model.get(), &LifeModel::reloaded);
    for (int i = 0; i < 10; ++i)
        model->reload();
    ASSERT_TRUE(eventually([&] { return !model->reloading(); }));
    // The first pass, and one more for the nine asked while it ran.
    EXPECT_EQ(passes.count(), 2);
    // Asked again when idle: one pass.
    model->reload();
    ASSERT_TRUE(eventually([&] { return !model->reloading(); }));
    EXPECT_EQ(passes.count(), 3);
}

// A change told before anything loaded the lists reads nothing (the launch tells one, with no
// page to show it on); once they were loaded, a change brings them up to date.
TEST_F(LifeModelTest, AChangeReloadsOnlyListsThatWereLoaded)
{
    QSignalSpy passes(model.get(), &LifeModel::reloaded);
    ASSERT_TRUE(stores.subscriptions.upsert(subscription("Stream", 10, "EUR")).has_value());
    model->refresh();
    EXPECT_FALSE(model->reloading());
    QTest::qWait(50);
    EXPECT_EQ(passes.count(), 0);
    EXPECT_TRUE(model->loading());

    reloadAndWait();
    ASSERT_EQ(model->data().subscriptions.size(), 1u);
    ASSERT_TRUE(stores.subscriptions.upsert(subscription("Music", 10, "EUR")).has_value());
    model->refresh();
    ASSERT_TRUE(eventually([&] { return model->data().subscriptions.size() == 2u && !model->reloading(); }));
}

TEST_F(LifeModelTest, APassEndingAfterTheModelIsGoneWritesNothing)
{
    QList<Expense> many;
    for (int i = 0; i < 3000; ++i)
        many << spend(QStringLiteral("M%1").arg(i), -2, stores.now.addSecs(-900 * i));
    ASSERT_TRUE(stores.ledger.add(many).has_value());
    model->reload();
    model.reset(); // waits for the worker; its result goes nowhere
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST_F(LifeModelTest, SelectionSettersTellOnlyChanges)
{
    QSignalSpy tab(model.get(), &LifeModel::tabChanged);
    QSignalSpy part(model.get(), &LifeModel::partChanged);
    QSignalSpy focus(model.get(), &LifeModel::focusChanged);
    QSignalSpy busy(model.get(), &LifeModel::busyChanged);
    QSignalSpy message(model.get(), &LifeModel::messageChanged);
    struct Step {
        std::function<void()> act;
        int tabs, parts, focuses, busies, messages;
    };
    const Step steps[] = {
        {[&] { model->setTab(QStringLiteral("Money")); }, 0, 0, 0, 0, 0},
        {[&] { model->setTab(QStringLiteral("Documents")); }, 1, 0, 0, 0, 0},
        {[&] { model->setTab(QStringLiteral("documents")); }, 1, 0, 0, 0, 0}, // no such tab
        {[&] { model->setPart(QStringLiteral("money")); }, 1, 0, 0, 0, 0},
        {[&] { model->setPart(QStringLiteral("bills")); }, 1, 1, 0, 0, 0},
        {[&] { model->setPart(QStringLiteral("bills")); }, 1, 1, 0, 0, 0},
        {[&] { model->setFocus(QString()); }, 1, 1, 0, 0, 0}, // absent to absent
        {[&] { model->setFocus(QStringLiteral("money")); }, 1, 1, 1, 0, 0},
        {[&] { model->setFocus(QStringLiteral("money")); }, 1, 1, 1, 0, 0},
        {[&] { model->setFocus(QString()); }, 1, 1, 2, 0, 0},
        {[&] { model->setBusy(QStringLiteral("Looking…")); }, 1, 1, 2, 1, 0},
        {[&] { model->setBusy(QStringLiteral("Looking…")); }, 1, 1, 2, 1, 0},
        {[&] { model->setMessage(QString()); }, 1, 1, 2, 1, 0},
        {[&] { model->setMessage(QStringLiteral("Done.")); }, 1, 1, 2, 1, 1},
        // A link to a section selects its part and stores the key.
        {[&] { model->show(QString(), QStringLiteral("statements")); }, 1, 2, 3, 1, 1},
    };
    int i = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(i++);
        s.act();
        EXPECT_EQ(tab.count(), s.tabs);
        EXPECT_EQ(part.count(), s.parts);
        EXPECT_EQ(focus.count(), s.focuses);
        EXPECT_EQ(busy.count(), s.busies);
        EXPECT_EQ(message.count(), s.messages);
    }
    EXPECT_EQ(model->part(), "payments");
    EXPECT_EQ(model->focus(), "statements");
}

TEST_F(LifeModelTest, ShowingThePageAsksTheWindowWithItsFocusKey)
{
    QStringList asked;
    model->setShowPage([&](const QString &focus) { asked << focus; });
    model->show();
    EXPECT_EQ(model->tab(), "Money");
    model->show(LifeModel::Tab::Documents);
    EXPECT_EQ(model->tab(), "Documents");
    model->show();
    EXPECT_EQ(model->tab(), "Documents"); // no tab given: left as it was
    EXPECT_EQ(asked, (QStringList{"", "documents", ""}));
}

TEST_F(LifeModelTest, ThePartBarFollowsTheSwitches)
{
    const auto parts = [&] {
        QStringList out;
        for (const QVariant &v : model->partItems())
            out << v.toMap().value("part").toString();
        return out;
    };
    EXPECT_EQ(parts(), (QStringList{"money", "payments", "subscriptions", "bills"}));
    stores.life.setOn(LifeFeature::Bills, false);
    EXPECT_EQ(parts(), (QStringList{"money", "payments", "subscriptions"}));
    EXPECT_EQ(model->partForSection(QStringLiteral("latest")), "payments");
    EXPECT_EQ(model->scrollTarget(QStringLiteral("latest")), "top");
}

TEST_F(LifeModelTest, OneReadingsLandingLeavesAnothersCard)
{
    DropReading first;
    first.name = "a.csv";
    DropReading second;
    second.name = "b.csv";
    model->setReading(first);
    model->setReading(second);
    model->clearReading(first.id);
    ASSERT_TRUE(model->reading().has_value());
    EXPECT_EQ(model->reading()->name, "b.csv");
    model->clearReading(second.id);
    EXPECT_FALSE(model->reading().has_value());
}

} // namespace
