// The life tools: money_dashboard as the catalogue lists it and as it answers, and the bill tools
// that change the bills putting the change to the user first (a mail the model read could ask
// for them).

#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "life/lifetools.h"
#include "money/billtools.h"
#include "money/moneytext.h"

#include "../agent/tooltestsupport.h"
#include "lifetestsupport.h"
#include "support/coro.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const auto registered = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

TEST(MoneyDashboard, OpensTheLifePageOnMoney)
{
    QList<bool> shown;
    const LifeToolServices services{[&](bool documents) { shown << documents; }, false};
    const QList<ToolPtr> tools = lifeTools(services);
    ASSERT_EQ(tools.size(), 1);
    const ToolPtr tool = tools.front();
    EXPECT_EQ(tool->name(), "money_dashboard");
    EXPECT_TRUE(ToolCatalogue::check(*tool).has_value()) << ToolCatalogue::check(*tool).error().toStdString();
    // Until documents are kept the tool offers and opens only the money part.
    EXPECT_EQ(tool->schema().value("properties").toObject().value("tab").toObject().value("enum").toArray(),
              QJsonArray{"money"});
    EXPECT_FALSE(tool->description().contains(QStringLiteral("documents")));
    FakeToolContext context;
    const struct {
        QJsonObject arguments;
        const char *opened;
    } cases[] = {{{}, "Money"}, {{{"tab", "money"}}, "Money"}, {{{"tab", "documents"}}, "Money"}};
    for (const auto &c : cases) {
        const auto reply = await(tool->run(c.arguments, context));
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->text, QStringLiteral("{\"opened\":\"%1\"}").arg(QLatin1String(c.opened)));
    }
    EXPECT_EQ(shown, (QList<bool>{false, false, false}));
}

TEST(MoneyDashboard, TheDocumentsTabOnceDocumentsAreKept)
{
    QList<bool> shown;
    const ToolPtr tool = lifeTools(LifeToolServices{[&](bool documents) { shown << documents; }, true}).front();
    FakeToolContext context;
    const auto reply = await(tool->run(QJsonObject{{"tab", "documents"}}, context));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(parsed(reply->text).value("opened").toString(), "Documents");
    const auto other = await(tool->run(QJsonObject{{"tab", "Documents"}}, context));
    EXPECT_EQ(parsed(other->text).value("opened").toString(), "Money"); // exactly "documents" only
    EXPECT_EQ(shown, (QList<bool>{true, false}));
    // Without a window to show it says so.
    const ToolPtr alone = lifeTools(LifeToolServices{}).front();
    EXPECT_FALSE(await(alone->run(QJsonObject{}, context)).has_value());
}

TEST(BillTools, MarkingPaidAndKeepingABillAskFirst)
{
    LifeStores stores;
    Bill bill;
    bill.id = QUuid::createUuid();
    bill.payee = QStringLiteral("Acme Energia");
    bill.amount = 50;
    bill.currency = QStringLiteral("EUR");
    bill.due = stores.now.addDays(3);
    bill.status = Bill::Status::Due;
    stores.bills.list().store().modify([&](FoundKept<Bill> &k) { k.list = {bill}; });
    stores.bills.list().store().save();
    BillToolServices services;
    services.bills = &stores.bills;
    services.homeCurrency = [] { return QStringLiteral("EUR"); };
    services.now = [&] { return stores.now; };
    ToolCatalogue catalogue;
    catalogue.addTools([services] { return billTools(services); });
    const ToolRegistry registry = catalogue.build();

    // Declined: nothing changes.
    auto declining = std::make_shared<FakeToolContext>();
    declining->approve = false;
    const ToolReply no = await(registry.run("mark_bill_paid", QJsonObject{{"payee", "Acme Energia"}}, declining));
    EXPECT_TRUE(no.isError);
    ASSERT_EQ(declining->asked.size(), 1);
    EXPECT_EQ(declining->asked.front().title, "Mark the bill from Acme Energia paid?");
    EXPECT_FALSE(stores.bills.listed().front().isPaid());
    const ToolReply notKept = await(registry.run("add_bill", QJsonObject{{"payee", "Water Co"}, {"due", "2026-04-01"}}, declining));
    EXPECT_TRUE(notKept.isError);
    EXPECT_EQ(stores.bills.listed().size(), 1u);

    // Approved: done.
    auto approving = std::make_shared<FakeToolContext>();
    const ToolReply yes = await(registry.run("mark_bill_paid", QJsonObject{{"payee", "Acme Energia"}}, approving));
    EXPECT_FALSE(yes.isError) << yes.text.toStdString();
    EXPECT_EQ(approving->asked.size(), 1);
    EXPECT_TRUE(stores.bills.listed().front().isPaid());
    // Listing asks nothing.
    const ToolReply list = await(registry.run("bills", QJsonObject{}, approving));
    EXPECT_FALSE(list.isError);
    EXPECT_EQ(approving->asked.size(), 1);
}

// The question before a bill is kept names what would be kept: its payee, its amount in the
// currency given (else the home one) and its due day; without an amount, only the day.
TEST(BillTools, KeepingABillAsksWithItsAmount)
{
    LifeStores stores;
    BillToolServices services;
    services.bills = &stores.bills;
    services.homeCurrency = [] { return QStringLiteral("EUR"); };
    services.now = [&] { return stores.now; };
    ToolCatalogue catalogue;
    catalogue.addTools([services] { return billTools(services); });
    const ToolRegistry registry = catalogue.build();
    const QString due = mediumDateText(QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    const struct {
        QJsonObject arguments;
        QString detail;
    } cases[] = {
        {{{"payee", "Water Co"}, {"due", "2026-04-01"}, {"amount", 84.2}},
         billAmountText(84.2, "EUR") + ", due " + due + "; Mivel reminds you before then."},
        {{{"payee", "Water Co"}, {"due", "2026-04-01"}, {"amount", 19.999}, {"currency", "usd"}},
         billAmountText(20, "USD") + ", due " + due + "; Mivel reminds you before then."},
        {{{"payee", "Water Co"}, {"due", "2026-04-01"}}, "Due " + due + "; Mivel reminds you before then."},
    };
    for (const auto &c : cases) {
        auto declining = std::make_shared<FakeToolContext>();
        declining->approve = false;
        const ToolReply reply = await(registry.run("add_bill", c.arguments, declining));
        EXPECT_TRUE(reply.isError);
        ASSERT_EQ(declining->asked.size(), 1);
        EXPECT_EQ(declining->asked.front().title, "Keep a bill from Water Co?");
        EXPECT_EQ(declining->asked.front().detail, c.detail);
    }
    EXPECT_TRUE(stores.bills.listed().empty());
}

} // namespace
