// The money tools' replies end to end: the official MCP SDK client runs the real executable's
// "--mcp-bridge" into a tool socket whose registry holds the money and subscription tools over
// a small ledger, calls them with the arguments a model would send, and reads their replies.
#include "agent/chat/runregistry.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "mcp/apptoolsocket.h"
#include "mcp/fakemcphandler.h"
#include "mcp/mcptestsupport.h"
#include "mcp/sdkclient.h"
#include "mcp/socketserver.h"
#include "money/moneystore.h"
#include "money/moneytools.h"
#include "money/subscriptiontools.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

Expense payment(const QString &merchant, double amount, const QString &currency, const QDateTime &date,
                ExpenseCategory category)
{
    Expense e;
    e.merchant = merchant;
    e.amount = amount;
    e.currency = currency;
    e.date = date;
    e.category = category;
    e.source = QStringLiteral("statement.csv");
    return e;
}

TEST(MoneyToolsOverMcp, TheSdkClientReadsSpendingAndSubscriptions)
{
    if (!sdkAvailable())
        GTEST_FAIL() << "node or the MCP SDK is missing";
    TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    UndoJournal journal(std::nullopt);
    RunRegistry runs;
    const QString token = RunRegistry::newRunToken();
    runs.add(token, std::make_shared<FakeContext>(QStringLiteral("the turn")));

    // Three payments of this month: 42.50 + 7.25 at the supermarket and 12.99 for Netflix, at
    // the month's very start (so that none lies after now in its first hours).
    MoneyStore ledger(folder.file("money.json"));
    const QDate today = QDate::currentDate();
    const QDateTime early = QDate(today.year(), today.month(), 1).startOfDay();
    ASSERT_TRUE(ledger
                    .add({payment("COOP ROMA", -42.5, "€", early, ExpenseCategory::Groceries),
                          payment("COOP ROMA", -7.25, "€", early.addMSecs(1), ExpenseCategory::Groceries),
                          payment("NETFLIX.COM", -12.99, "€", early.addMSecs(2), ExpenseCategory::Subscriptions)})
                    .has_value());
    Subscriptions subscriptions(folder.file("subscriptions.json"));
    Subscription netflix;
    netflix.name = QStringLiteral("Netflix");
    netflix.amount = 12.99;
    netflix.currency = QStringLiteral("€");
    netflix.next = QDateTime::currentDateTime().addDays(9);
    subscriptions.upsert(netflix);
    SubscriptionFinder finder(SubscriptionFinder::Services{&subscriptions, [&ledger] { return ledger.all(); }});

    MoneyToolEnv env;
    env.ledger = &ledger;
    SubscriptionToolServices services;
    services.subscriptions = &subscriptions;
    services.finder = &finder;
    services.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    const ToolRegistry registry(moneyTools(env) + subscriptionTools(services), ToolRegistry::Connection::Local);
    auto socketServices = std::make_shared<AppToolSocketServices>(
        [registry] { return registry; }, settings, journal, std::make_shared<FakeApprovals>(),
        [&runs](const QString &runToken) { return runs.context(runToken); });
    auto socket = makeToolSocket(folder.file(QStringLiteral("mcp.sock")), socketServices, settings);
    ASSERT_TRUE(socket->start());
    const QStringList bridge{QStringLiteral("--mcp-bridge"), socket->path(), token};

    const QJsonObject spent = sdkClient(bridge, QStringLiteral("spending"), QJsonObject{{"period", "this_month"}});
    ASSERT_FALSE(spent.contains("error")) << spent.value("error").toString().toStdString();
    for (const char *name : {"import_statement", "spending", "add_subscription", "subscriptions", "find_subscriptions"})
        EXPECT_TRUE(toolNames(spent).contains(QString::fromLatin1(name))) << name;
    const QJsonObject spending = QJsonDocument::fromJson(callText(spent).toUtf8()).object();
    EXPECT_DOUBLE_EQ(spending.value("spent").toDouble(), 62.74) << callText(spent).toStdString();
    EXPECT_EQ(spending.value("currency").toString(), QStringLiteral("€"));

    const QJsonObject groceries =
        sdkClient(bridge, QStringLiteral("spending"), QJsonObject{{"period", "this_month"}, {"category", "groceries"}});
    EXPECT_DOUBLE_EQ(QJsonDocument::fromJson(callText(groceries).toUtf8()).object().value("spent").toDouble(), 49.75)
        << callText(groceries).toStdString();

    const QJsonObject listed = sdkClient(bridge, QStringLiteral("subscriptions"), QJsonObject{});
    ASSERT_FALSE(listed.contains("error")) << listed.value("error").toString().toStdString();
    const QString text = callText(listed);
    EXPECT_TRUE(text.contains(QStringLiteral("Netflix")) && text.contains(QStringLiteral("12.99"))) << text.toStdString();

    // A bad argument comes back as the tool's own error, not as a success.
    const QJsonObject bad = sdkClient(bridge, QStringLiteral("add_subscription"), QJsonObject{{"name", ""}});
    EXPECT_TRUE(bad.value("call").toObject().value("isError").toBool()) << QJsonDocument(bad).toJson().toStdString();
    EXPECT_EQ(subscriptions.current().size(), 1u);
}

} // namespace
