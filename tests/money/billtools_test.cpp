// The bill tools end to end over a real bills store: the card, the JSON answers (in the form jq
// writes), marking and adding bills, and their schemas checked by a JSON Schema validator.

#include "money/billtools.h"

#include "../agent/tooltestsupport.h"
#include "../computer/replytesting.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>

using namespace mivel;
using namespace mivel::test;

namespace {

QDateTime localAt(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

const QDateTime kNow = localAt(2026, 3, 1, 10);

struct Desk {
    TempFolder dir;
    Bills bills{dir.path(), [] { return kNow; }};
    std::vector<BillExpense> ledger;
    QStringList withdrawn;
    int changes = 0;
    BillToolServices services;

    Desk()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        bills.setNoticeWithdrawal([this](const QStringList &keys) { withdrawn += keys; });
        services.bills = &bills;
        services.expenses = [this] { return ledger; };
        services.homeCurrency = [] { return QStringLiteral("GBP"); };
        services.now = [] { return kNow; };
        services.changed = [this] { ++changes; };
    }
    std::expected<ToolReply, ToolError> call(const MivanTool &tool, ToolArguments arguments, FakeToolContext &context)
    {
        return await(tool.run(std::move(arguments), context));
    }
    Bill listed(const QString &payee, std::optional<double> amount, const QDateTime &due)
    {
        Bill b;
        b.id = QUuid::createUuid();
        b.payee = payee;
        b.amount = amount;
        if (amount)
            b.currency = QStringLiteral("EUR");
        b.due = due;
        b.status = Bill::Status::Due;
        bills.list().store().update([&](FoundKept<Bill> &k) { k.list.push_back(b); });
        return b;
    }
    bool isPaidNow(const QUuid &id) const
    {
        for (const Bill &b : bills.listed())
            if (b.id == id)
                return b.isPaid();
        return false;
    }
};

TEST(BillsTool, EmptyListShowsNoBillsCard)
{
    Desk desk;
    ListBills tool(desk.services);
    FakeToolContext context;
    const auto reply = desk.call(tool, {}, context);
    ASSERT_TRUE(reply) << reply.error().message.toStdString();
    EXPECT_EQ(reply->text, QStringLiteral(R"({"bills":[],"not_sure_ask_the_user":[]})"));
    ASSERT_EQ(context.shown.size(), 1);
    const auto *card = context.shown[0].as<Card::ListCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("No bills to pay"));
    EXPECT_EQ(card->subtitle, QStringLiteral("0"));
    EXPECT_EQ(card->symbol, QStringLiteral("bolt.fill"));
    EXPECT_TRUE(card->rows.isEmpty());
}

// While some mail couldn't be read, an empty list says so instead of "nothing to pay".
TEST(BillsTool, AnEmptyListWithMailNotReadSaysSo)
{
    Desk desk;
    const QString note = QStringLiteral("2 emails couldn't be read (your AI's answers couldn't be understood). "
                                        "Update tries them again.");
    desk.services.unreadMail = [note] { return std::optional<QString>(note); };
    ListBills tool(desk.services);
    FakeToolContext context;
    const auto reply = desk.call(tool, {}, context);
    ASSERT_TRUE(reply) << reply.error().message.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(reply->text.toUtf8()).object().value("mail_not_read").toString(), note);
    ASSERT_EQ(context.shown.size(), 1);
    const auto *card = context.shown[0].as<Card::ListCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, note);
}

TEST(BillsTool, ListsEveryUnpaidBillAndShowsTwelve)
{
    Desk desk;
    for (int i = 0; i < 15; ++i)
        desk.listed(QStringLiteral("Payee %1").arg(QChar(u'A' + i)), i == 0 ? std::nullopt : std::optional<double>(10 + i),
                    kNow.addDays(15 - i));
    Bill paid = desk.listed(QStringLiteral("Paid Co"), 5, kNow.addDays(1));
    desk.bills.markPaid(paid, kNow);
    Bill maybe;
    maybe.id = QUuid::createUuid();
    maybe.payee = QStringLiteral("Maybe/Co");
    maybe.evidence = QStringLiteral("why: a/b");
    desk.bills.list().store().update([&](FoundKept<Bill> &k) { k.maybes.push_back(maybe); });

    ListBills tool(desk.services);
    FakeToolContext context;
    const auto reply = desk.call(tool, {}, context);
    ASSERT_TRUE(reply);
    EXPECT_EQ(jqSorted(reply->text), reply->text) << "compact, sorted keys, \"/\" not escaped";
    const QJsonObject answer = replyObject(*reply);
    const QJsonArray rows = answer.value(QStringLiteral("bills")).toArray();
    ASSERT_EQ(rows.size(), 15);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("payee")).toString(), QStringLiteral("Payee O")) << "earliest due first";
    const QJsonObject noAmount = rows[14].toObject();
    EXPECT_EQ(noAmount.value(QStringLiteral("payee")).toString(), QStringLiteral("Payee A"));
    EXPECT_TRUE(noAmount.value(QStringLiteral("amount")).isNull());
    EXPECT_EQ(noAmount.value(QStringLiteral("currency")).toString(), QString());
    EXPECT_EQ(noAmount.value(QStringLiteral("status")).toString(), QStringLiteral("Due in 15 days"));
    EXPECT_EQ(noAmount.keys(), (QStringList{"amount", "currency", "direct_debit", "due", "invoice", "payee", "status"}));
    const QJsonArray maybes = answer.value(QStringLiteral("not_sure_ask_the_user")).toArray();
    ASSERT_EQ(maybes.size(), 1);
    EXPECT_EQ(maybes[0].toObject().value(QStringLiteral("why")).toString(), QStringLiteral("why: a/b"));

    const auto *card = context.shown.at(0).as<Card::ListCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("Bills"));
    EXPECT_EQ(card->subtitle, QStringLiteral("15"));
    ASSERT_EQ(card->rows.size(), 12);
    EXPECT_EQ(card->rows[0].trailing, QStringLiteral("€24"));
    EXPECT_EQ(card->rows[0].subtitle, QStringLiteral("Due tomorrow"));

    FakeToolContext all;
    const auto withPaid = desk.call(tool, {{QStringLiteral("include_paid"), true}}, all);
    const QJsonArray allRows = replyObject(*withPaid).value(QStringLiteral("bills")).toArray();
    ASSERT_EQ(allRows.size(), 16);
    bool sawPaid = false;
    for (const QJsonValue &row : allRows)
        if (row.toObject().value(QStringLiteral("payee")).toString() == QStringLiteral("Paid Co"))
            sawPaid = row.toObject().value(QStringLiteral("status")).toString() == QStringLiteral("Paid");
    EXPECT_TRUE(sawPaid);
}

TEST(BillsTool, PaymentsInTheLedgerShowAsPaid)
{
    Desk desk;
    Bill b = desk.listed(QStringLiteral("Acme Energia S.p.A."), 50, kNow.addDays(-2));
    desk.ledger = {{QUuid::createUuid(), -50, QStringLiteral("EUR"), kNow.addDays(-1), QStringLiteral("SEPA DD ACME ENERGIA"), {}}};
    ListBills tool(desk.services);
    FakeToolContext context;
    const auto reply = desk.call(tool, {}, context);
    EXPECT_TRUE(replyObject(*reply).value(QStringLiteral("bills")).toArray().isEmpty());
    EXPECT_EQ(desk.withdrawn, billNoticeKeys(b.key()));
}

TEST(MarkBillPaidTool, MarksTheEarliestUnpaidBillOfThePayee)
{
    Desk desk;
    Bill tenth = desk.listed(QStringLiteral("ACME Energia S.p.A."), 40, localAt(2026, 3, 10));
    Bill third = desk.listed(QStringLiteral("ACME Energia S.p.A."), 30, localAt(2026, 3, 3));
    Bill maybe = third;
    maybe.id = QUuid::createUuid();
    maybe.payee = QStringLiteral("Acme Energia");
    desk.bills.list().store().update([&](FoundKept<Bill> &k) { k.maybes.push_back(maybe); });
    MarkBillPaid tool(desk.services);
    FakeToolContext context;

    auto reply = desk.call(tool, {{QStringLiteral("payee"), QStringLiteral("acme")}}, context);
    ASSERT_TRUE(reply) << reply.error().message.toStdString();
    EXPECT_EQ(reply->text, QStringLiteral(R"({"amount":"€30","marked_paid":"ACME Energia S.p.A."})"));
    EXPECT_TRUE(desk.isPaidNow(third.id));
    EXPECT_EQ(desk.withdrawn, billNoticeKeys(third.key())) << "telling the agent stops the notices";
    EXPECT_EQ(desk.changes, 1);

    reply = desk.call(tool, {{QStringLiteral("payee"), QStringLiteral("Energia")}}, context);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(desk.isPaidNow(tenth.id));

    struct Failing {
        ToolArguments arguments;
        const char *message;
    };
    const Failing failing[] = {
        {{}, "Which bill?"},
        {{{QStringLiteral("payee"), QStringLiteral("  ")}}, "Which bill?"},
        {{{QStringLiteral("payee"), QStringLiteral("acme")}}, "There's no unpaid bill from acme."},
        {{{QStringLiteral("payee"), QStringLiteral("a")}}, "There's no unpaid bill from a."},
    };
    for (const Failing &f : failing) {
        const auto failed = desk.call(tool, f.arguments, context);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().message, QString::fromUtf8(f.message));
    }
    EXPECT_FALSE(desk.bills.maybes().front().isPaid()) << "maybes are never marked";
}

// Telling the agent a bill is paid when the bills file can't be written: the reply says so, the
// bill stays unpaid and its reminders go on.
TEST(MarkBillPaidTool, AMarkThatCannotBeSavedIsTold)
{
    Desk desk;
    Bill bill = desk.listed(QStringLiteral("ACME Energia S.p.A."), 40, localAt(2026, 3, 10));
    ASSERT_TRUE(QFile::remove(desk.dir.file(QStringLiteral("bills.json"))));
    ASSERT_TRUE(QDir().mkpath(desk.dir.file(QStringLiteral("bills.json/held"))));
    MarkBillPaid tool(desk.services);
    FakeToolContext context;
    const auto reply = desk.call(tool, {{QStringLiteral("payee"), QStringLiteral("acme")}}, context);
    ASSERT_FALSE(reply);
    EXPECT_TRUE(reply.error().message.startsWith(QStringLiteral("Couldn't save your bills, so ACME Energia S.p.A. isn't marked paid: ")))
        << reply.error().message.toStdString();
    EXPECT_FALSE(desk.isPaidNow(bill.id));
    EXPECT_TRUE(desk.withdrawn.isEmpty());
    EXPECT_EQ(desk.changes, 0);
}

TEST(AddBillTool, KeepsTheBillTheUserTells)
{
    Desk desk;
    AddBill tool(desk.services);
    FakeToolContext context;
    const auto missing = desk.call(tool, {{QStringLiteral("payee"), QStringLiteral("Acme")}}, context);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, QStringLiteral("Give the payee and the due date."));
    const auto unreadable = desk.call(tool, {{QStringLiteral("payee"), QStringLiteral("Acme")}, {QStringLiteral("due"), QStringLiteral("someday")}}, context);
    ASSERT_FALSE(unreadable);
    EXPECT_TRUE(desk.bills.listed().empty());

    struct Case {
        ToolArguments arguments;
        QString currency;
        std::optional<double> amount;
        std::optional<bool> autopay;
    };
    const Case cases[] = {
        {{{QStringLiteral("payee"), QStringLiteral("Water Co")}, {QStringLiteral("due"), QStringLiteral("2026-03-20")},
          {QStringLiteral("currency"), QStringLiteral("usd")}, {QStringLiteral("amount"), 12.5}},
         QStringLiteral("USD"), 12.5, std::nullopt},
        {{{QStringLiteral("payee"), QStringLiteral("Gas Co")}, {QStringLiteral("due"), QStringLiteral("2026-03-21")},
          {QStringLiteral("amount"), QJsonValue()}, {QStringLiteral("direct_debit"), true}},
         QStringLiteral("GBP"), std::nullopt, true},
        {{{QStringLiteral("payee"), QStringLiteral("Rent")}, {QStringLiteral("due"), QStringLiteral("2026-03-22")},
          {QStringLiteral("currency"), QStringLiteral("€")}},
         QStringLiteral("EUR"), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto reply = desk.call(tool, c.arguments, context);
        ASSERT_TRUE(reply) << reply.error().message.toStdString();
        const QString payee = c.arguments.value(QStringLiteral("payee")).toString();
        const std::vector<Bill> bills = desk.bills.listed();
        auto stored = std::find_if(bills.begin(), bills.end(), [&](const Bill &b) { return b.payee == payee; });
        ASSERT_NE(stored, bills.end());
        EXPECT_EQ(stored->currency, c.currency) << payee.toStdString();
        EXPECT_EQ(stored->amount, c.amount) << payee.toStdString();
        EXPECT_EQ(stored->autopay, c.autopay) << payee.toStdString();
        EXPECT_EQ(stored->source, QStringLiteral("you"));
        EXPECT_EQ(replyObject(*reply).value(QStringLiteral("saved")).toString(), payee);
    }
    // An amount that isn't a number is refused in words, and no bill is kept without it: "nan"
    // and "inf" can't be written to the file, and the largest doubles overflow when made cents.
    const QJsonValue badAmounts[] = {QStringLiteral("nan"), QStringLiteral("inf"), QStringLiteral("-Infinity"),
                                     QStringLiteral("12 euro"), QStringLiteral("0x10"), 1.7e308, true};
    for (const QJsonValue &amount : badAmounts) {
        const auto refused = desk.call(tool, {{QStringLiteral("payee"), QStringLiteral("Bad Co")}, {QStringLiteral("due"), QStringLiteral("2026-03-23")},
                                              {QStringLiteral("amount"), amount}}, context);
        ASSERT_FALSE(refused) << QJsonDocument(QJsonArray{amount}).toJson().toStdString();
        EXPECT_EQ(refused.error().message, QStringLiteral("The amount must be a number, like 42.50."));
    }
    EXPECT_EQ(desk.bills.listed().size(), 3u);
    const QUuid firstID = desk.bills.listed().front().id;
    ASSERT_TRUE(desk.call(tool, {{QStringLiteral("payee"), QStringLiteral("Water Co")}, {QStringLiteral("due"), QStringLiteral("2026-03-20")}}, context));
    EXPECT_EQ(desk.bills.listed().size(), 3u) << "the same payee and day is the same bill";
    EXPECT_EQ(desk.bills.listed().front().id, firstID);
    Bill debit = desk.bills.listed()[1];
    EXPECT_EQ(debit.dueState(kNow, {}).kind, BillDueState::Kind::DirectDebit);
}

// Telling the agent about a bill when the bills file can't be written: the reply says so, and
// the list stays what the file holds (a new bill isn't shown, a changed one keeps its old state).
TEST(AddBillTool, ABillThatCannotBeSavedIsTold)
{
    Desk desk;
    const Bill held = desk.listed(QStringLiteral("Water Co"), 40, localAt(2026, 3, 20));
    ASSERT_TRUE(QFile::remove(desk.dir.file(QStringLiteral("bills.json"))));
    ASSERT_TRUE(QDir().mkpath(desk.dir.file(QStringLiteral("bills.json/held"))));
    AddBill tool(desk.services);
    FakeToolContext context;
    const ToolArguments calls[] = {
        {{QStringLiteral("payee"), QStringLiteral("Gas Co")}, {QStringLiteral("due"), QStringLiteral("2026-03-21")},
         {QStringLiteral("amount"), 12.5}},
        {{QStringLiteral("payee"), QStringLiteral("Water Co")}, {QStringLiteral("due"), QStringLiteral("2026-03-20")},
         {QStringLiteral("amount"), 99}},
    };
    for (const ToolArguments &arguments : calls) {
        const QString payee = arguments.value(QStringLiteral("payee")).toString();
        SCOPED_TRACE(payee.toStdString());
        const auto reply = desk.call(tool, arguments, context);
        ASSERT_FALSE(reply);
        EXPECT_TRUE(reply.error().message.startsWith(QStringLiteral("Couldn't save your bills, so %1 isn't saved: ").arg(payee)))
            << reply.error().message.toStdString();
        ASSERT_EQ(desk.bills.listed().size(), 1u);
        EXPECT_EQ(desk.bills.listed().front(), held);
    }
    EXPECT_EQ(desk.changes, 0);
}

TEST(BillToolSchemas, AreValidJsonSchemasThatAcceptTheirCalls)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import jsonschema")});
    if (python.isEmpty() || !probe.waitForFinished(30000) || probe.exitCode() != 0)
        GTEST_FAIL() << "python3-jsonschema is not installed";
    Desk desk;
    struct Case {
        ToolPtr tool;
        QJsonObject good;
        QJsonObject bad;
    };
    const QList<ToolPtr> tools = billTools(desk.services);
    ASSERT_EQ(tools.size(), 3);
    const Case cases[] = {
        {tools[0], QJsonObject{{"include_paid", true}}, QJsonObject{{"include_paid", "yes"}}},
        {tools[1], QJsonObject{{"payee", "Acme"}}, QJsonObject{}},
        {tools[2], QJsonObject{{"payee", "Acme"}, {"due", "2026-03-01"}, {"amount", 3.5}, {"direct_debit", false}},
         QJsonObject{{"payee", "Acme"}}},
    };
    for (const Case &c : cases) {
        const QByteArray schema = QJsonDocument(c.tool->schema()).toJson(QJsonDocument::Compact);
        const QString script = QStringLiteral(
            "import json,sys,jsonschema\n"
            "s=json.loads(sys.argv[1]); jsonschema.Draft7Validator.check_schema(s)\n"
            "v=jsonschema.Draft7Validator(s)\n"
            "print(v.is_valid(json.loads(sys.argv[2])), v.is_valid(json.loads(sys.argv[3])))\n");
        QProcess run;
        run.start(python, {QStringLiteral("-c"), script, QString::fromUtf8(schema),
                           QString::fromUtf8(QJsonDocument(c.good).toJson(QJsonDocument::Compact)),
                           QString::fromUtf8(QJsonDocument(c.bad).toJson(QJsonDocument::Compact))});
        ASSERT_TRUE(run.waitForFinished(30000));
        EXPECT_EQ(run.readAllStandardOutput().trimmed(), QByteArray("True False"))
            << c.tool->name().toStdString() << run.readAllStandardError().toStdString();
    }
}

} // namespace

namespace {

// Codes come from ICU's table; Debian's iso-codes list of ISO 4217 is the oracle.
TEST(BillCurrencies, EveryIsoCodeIsKnownAndOthersAreNot)
{
    QFile file(QStringLiteral("/usr/share/iso-codes/json/iso_4217.json"));
    if (!file.open(QIODevice::ReadOnly))
        GTEST_FAIL() << "iso-codes is not installed";
    const QJsonArray codes = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("4217")).toArray();
    ASSERT_GT(codes.size(), 150);
    for (const QJsonValue &c : codes) {
        const QString code = c.toObject().value(QStringLiteral("alpha_3")).toString();
        EXPECT_TRUE(isCurrencyCode(code)) << code.toStdString();
    }
    for (const char *bad : {"XYZ", "ABC", "EU", "EURO", "eur", ""})
        EXPECT_FALSE(isCurrencyCode(QString::fromLatin1(bad))) << bad;

    Desk desk;
    AddBill tool(desk.services);
    FakeToolContext context;
    for (const char *bad : {"xyz", "dollars"}) {
        const auto reply = desk.call(tool, {{QStringLiteral("payee"), QStringLiteral("Acme")}, {QStringLiteral("due"), QStringLiteral("2026-03-20")},
                                            {QStringLiteral("currency"), QString::fromLatin1(bad)}}, context);
        ASSERT_FALSE(reply) << bad;
        EXPECT_TRUE(reply.error().message.contains(QStringLiteral("isn't a currency I know"))) << bad;
    }
    EXPECT_TRUE(desk.bills.listed().empty());
}

} // namespace
