// money_forecast end to end over real stores: the window from its "days" argument, the six keys
// as Python's json module writes them (sorted, slashes plain), the balance left and its source,
// acknowledged flags gone, the reply valid against its JSON Schema, and the catalogue's entry.

#include "money/forecast.h"

#include "agent/tools/toolcatalogue.h"
#include "money/bills.h"
#include "money/moneystore.h"

#include "../agent/tooltestsupport.h"
#include "moneytestsupport.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

struct Desk {
    TempFolder dir;
    MoneyStore ledger{dir.file("money.json")};
    Bills bills{dir.path()};
    MoneyWatch::Stores watch{dir.path()};
    QList<MoneyWatch::SubscriptionDue> subscriptions;
    QList<MoneyWatch::OrderState> orders;
    QDateTime now = at(2026, 2, 28, 9);

    ForecastSources sources()
    {
        ForecastSources s;
        s.ledger = &ledger;
        s.bills = &bills;
        s.watch = &watch;
        s.subscriptions = [this] { return subscriptions; };
        s.orders = [this] { return orders; };
        s.home = [] { return HomeRegion{"IT", std::nullopt}; };
        s.now = [this] { return now; };
        return s;
    }
    QString run(ToolArguments arguments = {})
    {
        MoneyForecast tool(sources());
        FakeToolContext context;
        const auto reply = await(tool.run(std::move(arguments), context));
        EXPECT_TRUE(reply.has_value());
        EXPECT_FALSE(reply->isError) << reply->text.toStdString();
        EXPECT_TRUE(context.shown.isEmpty());
        return reply->text;
    }
    void bill(const QString &payee, std::optional<double> amount, const QString &currency, const QDateTime &due)
    {
        Bill b;
        b.id = QUuid::createUuid();
        b.payee = payee;
        b.amount = amount;
        b.currency = currency;
        b.due = due;
        bills.list().store().modify([&](FoundKept<Bill> &kept) { kept.list.push_back(b); });
    }
};

QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString pythonJson(const QString &text)
{
    return python("import json,sys; print(json.dumps(json.loads(sys.stdin.read()), sort_keys=True, "
                  "separators=(',', ':'), ensure_ascii=False))",
                  text.toUtf8());
}

} // namespace

// The balance of 1000 EUR on 1 March less what goes out from then in euros: 975. An earlier
// payment and other money don't count; a payment without amount is listed with null.
TEST(MoneyForecast, FiguresAsPythonWritesThem)
{
    Desk desk;
    desk.watch.balanceStore().setValue(MoneyWatch::Balance{1000, "EUR", at(2026, 3, 1, 12), "statement"});
    desk.bill("Acme/Energia", 40, "EUR", at(2026, 2, 28, 12));
    desk.bill("Landlord", 25, "EUR", at(2026, 3, 3, 12));
    desk.bill("Cloud Storage Inc", 10, "USD", at(2026, 3, 5, 12));
    desk.bill("Water", std::nullopt, "GBP", at(2026, 3, 6, 12));
    desk.subscriptions << MoneyWatch::SubscriptionDue{QUuid::createUuid(), "Music Plus", 9.999, "€", at(2026, 3, 4, 12),
                                                      std::nullopt};
    const QString text = desk.run();
    EXPECT_EQ(text, pythonJson(text));
    EXPECT_TRUE(text.startsWith(R"({"balance_from":"statement on Mar 1, 2026",)")) << text.toStdString();
    EXPECT_TRUE(text.contains(R"("name":"Acme/Energia")"));

    const QJsonObject o = parsed(text);
    EXPECT_EQ(o.keys(), (QStringList{"balance_from", "going_out", "left_after", "note", "totals", "worth_a_look"}));
    EXPECT_EQ(o["left_after"].toDouble(), 965.0); // 1000 - 25 - 9.999, to cents
    const QJsonArray going = o["going_out"].toArray();
    ASSERT_EQ(going.size(), 5);
    EXPECT_EQ(going[0].toObject(), (QJsonObject{{"name", "Acme/Energia"}, {"amount", 40}, {"currency", "EUR"},
                                                {"date", "Feb 28, 2026"}, {"kind", "bill"}}));
    EXPECT_EQ(going[2].toObject()["amount"].toDouble(), 9.999); // as stored, not rounded
    EXPECT_EQ(going[2].toObject()["kind"].toString(), "subscription");
    EXPECT_EQ(going[2].toObject()["currency"].toString(), "EUR");
    EXPECT_TRUE(going[4].toObject()["amount"].isNull());
    const QJsonArray totals = o["totals"].toArray();
    ASSERT_EQ(totals.size(), 2); // no GBP entry: its only payment has no amount
    EXPECT_EQ(totals[0].toObject(), (QJsonObject{{"currency", "EUR"}, {"total", 75}}));
    EXPECT_EQ(totals[1].toObject(), (QJsonObject{{"currency", "USD"}, {"total", 10}}));
    EXPECT_EQ(o["worth_a_look"].toArray().size(), 0);
    EXPECT_EQ(o["note"].toString(), "Expected bills are estimates from past statements, not bills that arrived — say so.");

    const QString schema = R"({"type":"object","additionalProperties":false,
      "required":["going_out","totals","left_after","balance_from","worth_a_look","note"],
      "properties":{
        "going_out":{"type":"array","items":{"type":"object","additionalProperties":false,
          "required":["name","amount","currency","date","kind"],
          "properties":{"name":{"type":"string"},"amount":{"type":["number","null"]},"currency":{"type":"string"},
                        "date":{"type":"string"},"kind":{"enum":["subscription","bill","expected"]}}}},
        "totals":{"type":"array","items":{"type":"object","required":["currency","total"],"additionalProperties":false,
          "properties":{"currency":{"type":"string"},"total":{"type":"number"}}}},
        "left_after":{"type":["number","null"]},"balance_from":{"type":"string"},
        "worth_a_look":{"type":"array","items":{"type":"object","required":["what","detail"],"additionalProperties":false,
          "properties":{"what":{"type":"string"},"detail":{"type":"string"}}}},
        "note":{"type":"string"}}})";
    EXPECT_EQ(python("import json,sys,jsonschema\njsonschema.validate(json.loads(sys.stdin.read()), json.loads('''"
                     + schema + "'''))\nprint('ok')",
                     text.toUtf8()),
              "ok");
}

// The window from "days": a number, a whole number in text, anything else 30, fractions cut,
// huge values held, none or fewer days nothing ahead.
TEST(MoneyForecast, DaysArgument)
{
    Desk desk;
    const QDateTime today = QDateTime(QDate(2026, 2, 28), QTime(0, 0));
    for (int d : {0, 7, 8, 14, 15, 30, 31, 400})
        desk.subscriptions << MoneyWatch::SubscriptionDue{QUuid::createUuid(), QStringLiteral("In %1").arg(d), 1, "EUR",
                                                          today.addDays(d), std::nullopt};
    struct Case {
        const char *name;
        ToolArguments arguments;
        int listed;
    };
    const Case cases[] = {
        {"no arguments", {}, 6},
        {"14 as text", {{"days", "14"}}, 4},
        {"soon", {{"days", "soon"}}, 6},
        {"7.9", {{"days", 7.9}}, 2},
        {"nan as text", {{"days", "nan"}}, 6},
        {"zero", {{"days", 0}}, 1},
        {"negative", {{"days", -5}}, 0},
        {"beyond 64 bits", {{"days", 1e300}}, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject o = parsed(desk.run(c.arguments));
        EXPECT_EQ(o["going_out"].toArray().size(), c.listed);
    }
}

// No balance: null and "unknown"; a flag waved through with "It's fine" leaves the tool too.
TEST(MoneyForecast, NoBalanceAndAcknowledgedFlags)
{
    Desk desk;
    const Expense a = spend("Gym Club", -45, at(2026, 2, 20, 8), "€", ExpenseCategory::Health);
    const Expense b = spend("Gym Club", -45, at(2026, 2, 21, 8), "€", ExpenseCategory::Health);
    ASSERT_TRUE(desk.ledger.add({a, b}).has_value());
    QJsonObject o = parsed(desk.run());
    EXPECT_TRUE(o["left_after"].isNull());
    EXPECT_EQ(o["balance_from"].toString(), "unknown");
    EXPECT_EQ(o["going_out"].toArray().size(), 0);
    EXPECT_EQ(o["totals"].toArray().size(), 0);
    const QJsonArray worth = o["worth_a_look"].toArray();
    ASSERT_EQ(worth.size(), 1);
    EXPECT_EQ(worth[0].toObject()["what"].toString(), "Gym Club charged twice?");
    EXPECT_EQ(worth[0].toObject()["detail"].toString(), "€45 on Feb 20, 2026 and again Feb 21, 2026.");

    const QList<MoneyWatch::Flag> flags =
        MoneyWatch::flags(desk.ledger.all(), {}, desk.now, desk.watch.acknowledged());
    ASSERT_EQ(flags.size(), 1);
    ASSERT_TRUE(desk.watch.acknowledge(flags[0].id).has_value());
    o = parsed(desk.run());
    EXPECT_EQ(o["worth_a_look"].toArray().size(), 0);
}

TEST(MoneyForecast, CatalogueEntry)
{
    Desk desk;
    const MoneyForecast tool(desk.sources());
    EXPECT_TRUE(ToolCatalogue::check(tool).has_value());
    EXPECT_EQ(tool.schema(), (QJsonObject{{"type", "object"},
                                          {"properties", QJsonObject{{"days", QJsonObject{{"type", "integer"}}}}}}));
    EXPECT_TRUE(tool.readOnly());
    EXPECT_EQ(tool.risk(), Risk::Safe);
}
