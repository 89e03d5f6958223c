// The subscription tools over a real store: adding (rolling a past date forward, the card, the
// errors), listing (the card, totals per currency, price rises above 2 %, unused days from a usage
// map), removing by name ignoring case, and a finder pass through find_subscriptions. Replies are
// compared with jq's sorted compact form.

#include "money/subscriptiontools.h"

#include "agent/tools/toolcatalogue.h"
#include "app/undoer.h"
#include "app/undoservices.h"
#include "money/moneytext.h"
#include "money/subscriptioncard.h"

#include "../agent/tooltestsupport.h"
#include "../computer/replytesting.h"
#include "moneytestsupport.h"
#include "money/bills.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

QTimeZone rome() { return QTimeZone("Europe/Rome"); }
QDateTime romeAt(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0), rome()); }
const QLocale kUS(QLocale::English, QLocale::UnitedStates);

struct ToolDesk {
    TempFolder dir;
    QDateTime now = romeAt(2026, 3, 15, 10);
    Subscriptions subs{dir.file("subscriptions.json"), nullptr, [this] { return now; }, rome()};
    QList<Expense> ledger;
    std::optional<UsageMap> usage;
    bool mail = true;
    int changes = 0;
    SubscriptionFinder finder{SubscriptionFinder::Services{&subs, [this] { return ledger; }, [](const QString &) {}, {}, rome(), kUS}};
    SubscriptionToolServices services;

    ToolDesk()
    {
        services.subscriptions = &subs;
        services.finder = &finder;
        services.now = [this] { return now; };
        services.changed = [this] { ++changes; };
        services.usage = [this] { return usage; };
        services.mailRead = [this] { return mail; };
        services.locale = kUS;
    }
    std::expected<ToolReply, ToolError> call(const MivanTool &tool, ToolArguments arguments, FakeToolContext &context)
    {
        return await(tool.run(std::move(arguments), context));
    }
    Subscription stored(const QString &name, Subscription::Period period, std::optional<double> amount,
                        std::optional<double> previous = std::nullopt)
    {
        Subscription s;
        s.name = name;
        s.period = period;
        s.amount = amount;
        s.previousAmount = previous;
        s.currency = "€";
        s.next = romeAt(2026, 3, 20);
        subs.upsert(s);
        return s;
    }
};

TEST(SubscriptionTools, AddRollsAPastDateForwardAndShowsACard)
{
    ToolDesk d;
    AddSubscription tool(d.services);
    FakeToolContext context;
    const auto reply = d.call(tool,
                              {{"name", "Netflix"}, {"amount", 15.99}, {"next", "2026-03-12"}, {"period", "monthly"}},
                              context);
    ASSERT_TRUE(reply) << reply.error().message.toStdString();
    const std::vector<Subscription> list = d.subs.store().value().list;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].currency, "€");
    EXPECT_EQ(list[0].next.toTimeZone(rome()).date(), QDate(2026, 4, 12));
    EXPECT_FALSE(list[0].source);
    const QString date = mediumDateText(list[0].next, kUS);
    EXPECT_EQ(date, QStringLiteral("Apr 12, 2026"));
    EXPECT_EQ(reply->text, QStringLiteral(R"({"next":"Apr 12, 2026","saved":"Netflix"})"));
    ASSERT_EQ(context.shown.size(), 1);
    const auto *card = context.shown[0].as<Card::Done>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("Netflix saved"));
    EXPECT_EQ(card->detail, QStringLiteral("€15.99 · next Apr 12, 2026 · monthly"));
    EXPECT_EQ(d.changes, 1);

    // No currency given: the user's home currency, not always the euro.
    const struct {
        const char *home;
        const char *stored;
    } homes[] = {{"USD", "$"}, {"GBP", "£"}, {"EUR", "€"}, {"CHF", "CHF"}, {"", "€"}};
    for (const auto &h : homes) {
        ToolDesk other;
        other.services.homeCurrency = [&h] { return QString::fromLatin1(h.home); };
        AddSubscription homeTool(other.services);
        FakeToolContext quiet;
        ASSERT_TRUE(other.call(homeTool, {{"name", "Gym"}, {"amount", 30}, {"next", "2026-04-01"}}, quiet));
        EXPECT_EQ(other.subs.store().value().list.at(0).currency, QString::fromUtf8(h.stored)) << h.home;
        ASSERT_TRUE(other.call(homeTool, {{"name", "Club"}, {"amount", 30}, {"currency", "€"}, {"next", "2026-04-01"}}, quiet));
        EXPECT_EQ(other.subs.store().value().list.at(1).currency, QStringLiteral("€")) << "a currency given stays";
    }

    FakeToolContext second;
    ASSERT_TRUE(d.call(tool, {{"name", "NETFLIX"}, {"next", "2026-04-20"}, {"period", "Monthly"}}, second));
    const std::vector<Subscription> after = d.subs.store().value().list;
    ASSERT_EQ(after.size(), 1u) << "one entry: names compared ignoring case";
    EXPECT_EQ(after[0].id, list[0].id);
    EXPECT_EQ(after[0].name, "NETFLIX");
    EXPECT_FALSE(after[0].amount);
    EXPECT_EQ(after[0].period, Subscription::Period::Monthly) << "an unknown period text is monthly";
    EXPECT_EQ(second.shown[0].as<Card::Done>()->title, QStringLiteral("Netflix changed"));
    EXPECT_EQ(second.shown[0].as<Card::Done>()->detail,
              QStringLiteral("Now next Apr 20, 2026 · monthly (was €15.99 · next Apr 12, 2026 · monthly)"));
}

TEST(SubscriptionTools, AChargeOnTheThirtyFirstAddedInFebruaryStaysOnTheThirtyFirst)
{
    // Added on 10 February for "31 January": stored as 28 February, it still comes on 31 March.
    ToolDesk d;
    d.now = romeAt(2026, 2, 10, 10);
    AddSubscription tool(d.services);
    FakeToolContext context;
    ASSERT_TRUE(d.call(tool, {{"name", "Gym"}, {"amount", 30}, {"next", "2026-01-31"}}, context));
    EXPECT_EQ(d.subs.store().value().list.at(0).next.toTimeZone(rome()).date(), QDate(2026, 2, 28));
    d.now = romeAt(2026, 3, 5, 10);
    EXPECT_EQ(d.subs.current().at(0).next.toTimeZone(rome()).date(), QDate(2026, 3, 31));
    d.now = romeAt(2026, 4, 5, 10);
    EXPECT_EQ(d.subs.current().at(0).next.toTimeZone(rome()).date(), QDate(2026, 4, 30));
}

// Adding a subscription whose name is taken changes that one: the reply says what it was, and
// the change (like an addition) is an undo-journal entry that puts the earlier one back.
TEST(SubscriptionTools, AChangeToAnExistingOneIsToldAndUndone)
{
    ToolDesk d;
    AddSubscription tool(d.services);
    UndoJournal journal(d.dir.file("undo.json"));
    RecordRestorers records;
    records.add(QString::fromLatin1(Subscriptions::kUndoStore),
                [&d](const UndoJournal::Record &r) { return d.subs.restore(r.id, r.before); });
    Undoer undoer(journal, Undoer::Services{nullptr, nullptr, nullptr, nullptr, nullptr, &records});

    FakeToolContext first(&journal);
    ASSERT_TRUE(d.call(tool, {{"name", "Gym Roma"}, {"amount", 30}, {"next", "2026-04-01"}}, first));
    const Subscription original = d.subs.store().value().list.at(0);
    ASSERT_EQ(first.named.size(), 1);
    EXPECT_EQ(journal.entry(first.named[0])->title, QStringLiteral("Added subscription Gym Roma"));

    FakeToolContext second(&journal);
    const auto changed = d.call(tool, {{"name", "GYM ROMA"}, {"amount", 45}, {"next", "2026-04-10"}, {"period", "yearly"}}, second);
    ASSERT_TRUE(changed) << changed.error().message.toStdString();
    EXPECT_EQ(jqSorted(changed->text), changed->text);
    const QJsonObject was = replyObject(*changed).value("changed_existing").toObject();
    EXPECT_EQ(was, (QJsonObject{{"name", "Gym Roma"}, {"amount", 30}, {"currency", "€"}, {"next", "Apr 1, 2026"}, {"period", "monthly"}}));
    ASSERT_EQ(second.named.size(), 1);
    const std::optional<UndoJournal::Entry> entry = journal.entry(second.named[0]);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title, QStringLiteral("Changed subscription GYM ROMA"));
    ASSERT_EQ(d.subs.store().value().list.size(), 1u);
    EXPECT_EQ(d.subs.store().value().list.at(0).amount, 45);

    // Undoing the change brings the earlier entry back as it was, id and all, in the file too.
    const auto undone = await(undoer.undo(second.named[0]));
    ASSERT_TRUE(undone) << undone.error().message.toStdString();
    EXPECT_EQ(undone->restored, 1);
    ASSERT_EQ(d.subs.store().value().list.size(), 1u);
    EXPECT_EQ(d.subs.store().value().list.at(0), original);
    Subscriptions reopened(d.dir.file("subscriptions.json"), nullptr, [&d] { return d.now; }, rome());
    EXPECT_EQ(reopened.store().value().list, std::vector<Subscription>{original});

    // Undoing the addition takes it out.
    ASSERT_TRUE(await(undoer.undo(first.named[0])));
    EXPECT_TRUE(d.subs.store().value().list.empty());

    // Without the store to put it back, the undo says so and stays to be retried.
    FakeToolContext third(&journal);
    ASSERT_TRUE(d.call(tool, {{"name", "Gym Roma"}, {"amount", 31}, {"next", "2026-04-01"}}, third));
    Undoer unwired(journal, Undoer::Services{});
    const auto refused = await(unwired.undo(third.named[0]));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, QStringLiteral("Couldn't undo: the subscriptions can't be reached."));
    EXPECT_FALSE(journal.entry(third.named[0])->undone);
    ASSERT_TRUE(await(undoer.undo(third.named[0])));
    EXPECT_TRUE(d.subs.store().value().list.empty());
}

TEST(SubscriptionTools, AddRefusesWithoutNameOrDate)
{
    const std::vector<ToolArguments> bad{{{"next", "2026-04-01"}}, {{"name", "Gym"}}, {{"name", "Gym"}, {"next", "someday maybe"}},
                                         {{"name", "  "}, {"next", "2026-04-01"}}};
    for (const ToolArguments &arguments : bad) {
        ToolDesk d;
        AddSubscription tool(d.services);
        FakeToolContext context;
        const auto reply = d.call(tool, arguments, context);
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error().message, QStringLiteral("Give a name and the next payment date."));
        EXPECT_TRUE(d.subs.store().value().list.empty());
        EXPECT_TRUE(context.shown.isEmpty());
    }
}

TEST(SubscriptionTools, ListWhenEmpty)
{
    ToolDesk d;
    ListSubscriptions tool(d.services);
    FakeToolContext context;
    const auto reply = d.call(tool, {}, context);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->text, QStringLiteral(R"({"about_per_month_by_currency":{},"not_sure_ask_the_user":[],"subscriptions":[]})"));
    const auto *card = context.shown.at(0).as<Card::ListCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("No subscriptions yet"));
    EXPECT_EQ(card->subtitle, QStringLiteral("0"));
    EXPECT_TRUE(card->rows.isEmpty());
}

TEST(SubscriptionTools, ListGivesTotalsRisesAndUnusedDays)
{
    ToolDesk d;
    d.stored("Yearly Thing", Subscription::Period::Yearly, 120);
    d.stored("Weekly Thing", Subscription::Period::Weekly, 10);
    d.stored("Risen", Subscription::Period::Once, 10.21, 10);
    d.stored("Barely", Subscription::Period::Once, 10.20, 10);
    Subscription netflix = d.stored("Netflix", Subscription::Period::Monthly, 15.99);
    netflix.charges = QList<QDateTime>{d.now.addDays(-100)};
    netflix.brand = "netflix";
    d.subs.upsert(netflix);
    Subscription icloud = d.stored("iCloud+", Subscription::Period::Monthly, 2.99);
    icloud.charges = QList<QDateTime>{d.now.addDays(-300)};
    icloud.source = Subscription::Source::Statement;
    d.subs.upsert(icloud);
    Subscription maybe;
    maybe.name = "Gym";
    maybe.currency = "€";
    maybe.next = romeAt(2026, 3, 18);
    maybe.note = "Found in 3 charges.";
    d.subs.store().modify([&](SubscriptionsKept &k) { k.maybes.push_back(maybe); });

    d.usage = UsageMap{{"netflix", d.now.addDays(-75)}};
    ListSubscriptions tool(d.services);
    FakeToolContext context;
    const auto reply = d.call(tool, {}, context);
    ASSERT_TRUE(reply);
    EXPECT_EQ(jqSorted(reply->text), reply->text) << "compact, sorted keys, \"/\" not escaped";
    const QJsonObject answer = replyObject(*reply);
    EXPECT_EQ(answer.value("about_per_month_by_currency").toObject().value("EUR").toDouble(), 72.31);
    QHash<QString, QJsonObject> byName;
    for (const QJsonValue &v : answer.value("subscriptions").toArray())
        byName.insert(v.toObject().value("name").toString(), v.toObject());
    EXPECT_EQ(byName["Risen"].value("price_went_up_percent").toInt(-1), 2);
    EXPECT_FALSE(byName["Barely"].contains("price_went_up_percent")) << "a rise of 2 % or less is never reported";
    EXPECT_EQ(byName["Netflix"].value("not_used_for_days").toInt(), 75);
    EXPECT_FALSE(byName["iCloud+"].contains("not_used_for_days")) << "cloud storage is not seen in use";
    EXPECT_EQ(byName["Yearly Thing"].value("found_in").toString(), QString());
    EXPECT_EQ(byName["iCloud+"].value("found_in").toString(), QStringLiteral("statement"));
    const QJsonArray maybes = answer.value("not_sure_ask_the_user").toArray();
    ASSERT_EQ(maybes.size(), 1);
    EXPECT_EQ(maybes[0].toObject().value("why").toString(), QStringLiteral("Found in 3 charges."));
    EXPECT_TRUE(maybes[0].toObject().value("amount").isNull());

    d.usage = UsageMap{};
    const QJsonObject never = replyObject(*d.call(tool, {}, context));
    for (const QJsonValue &v : never.value("subscriptions").toArray())
        if (v.toObject().value("name") == QStringLiteral("Netflix"))
            EXPECT_EQ(v.toObject().value("not_used_for_days").toInt(), 100) << "never seen: since its first charge";
    d.usage.reset();
    const QJsonObject noMap = replyObject(*d.call(tool, {}, context));
    for (const QJsonValue &v : noMap.value("subscriptions").toArray())
        EXPECT_FALSE(v.toObject().contains("not_used_for_days"));

    const auto *card = context.shown.at(0).as<Card::ListCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("Subscriptions"));
    EXPECT_EQ(card->subtitle, QStringLiteral("6"));
}

TEST(SubscriptionTools, UnusedDaysEdges)
{
    const QDateTime now = romeAt(2026, 6, 1);
    Subscription s;
    s.name = "Netflix";
    s.brand = "netflix";
    s.charges = QList<QDateTime>{now.addDays(-200)};
    const std::pair<int, std::optional<int>> seen[] = {{59, std::nullopt}, {60, 60}, {1500, 999}};
    for (const auto &[daysAgo, expected] : seen)
        EXPECT_EQ(unusedDays(s, UsageMap{{"netflix", now.addDays(-daysAgo)}}, now), expected) << daysAgo;
    // Never seen: unused since it began at most, never more than 999.
    const std::pair<int, std::optional<int>> neverSeen[] = {{61, 61}, {200, 200}, {5000, 999}};
    for (const auto &[startedDaysAgo, expected] : neverSeen) {
        Subscription started = s;
        started.charges = QList<QDateTime>{now.addSecs(-qint64(startedDaysAgo) * 86400)};
        EXPECT_EQ(unusedDays(started, UsageMap{{"spotify", now}}, now), expected) << startedDaysAgo;
    }
    Subscription confirmed;
    confirmed.name = "Netflix";
    confirmed.source = Subscription::Source::You;
    confirmed.period = Subscription::Period::Monthly;
    confirmed.next = now.addDays(10);
    EXPECT_EQ(unusedDays(confirmed, UsageMap{}, now), std::nullopt) << "started 20.44 days ago by that count";
    confirmed.source.reset();
    confirmed.next = now.addDays(-300);
    EXPECT_EQ(unusedDays(confirmed, UsageMap{}, now), std::nullopt) << "no charges and no source";
}

TEST(SubscriptionTools, UsageMapNeedsTwoMonthsOfMostDays)
{
    const QDateTime now = romeAt(2026, 6, 1, 20);
    auto session = [](const QString &app, std::optional<QString> url, const QDateTime &start) {
        MemorySession s;
        s.app = app;
        s.url = std::move(url);
        s.start = start;
        s.end = start.addSecs(600);
        return s;
    };
    auto history = [&](int days) {
        QList<MemorySession> list;
        for (int d = days; d >= 1; --d)
            list << session("Terminal", std::nullopt, now.addDays(-d));
        return list;
    };
    QList<MemorySession> enough = history(56);
    enough << session("Firefox", QStringLiteral("https://www.netflix.com/browse"), now.addDays(-75))
           << session("Firefox", QStringLiteral("https://www.netflix.com/watch/1"), now.addDays(-20))
           << session("Spotify", std::nullopt, now.addDays(-3));
    const std::optional<UsageMap> map = usageMap(enough, now, rome());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->value("netflix"), now.addDays(-20).addSecs(600)) << "the latest end wins";
    EXPECT_EQ(map->value("spotify"), now.addDays(-3).addSecs(600));
    EXPECT_FALSE(map->contains("disneyplus"));
    EXPECT_FALSE(usageMap(history(50), now, rome())) << "recording for 50 days is not enough";
    QList<MemorySession> sparse;
    for (int d = 60; d >= 1; d -= 2)
        sparse << session("Terminal", std::nullopt, now.addDays(-d));
    EXPECT_FALSE(usageMap(sparse, now, rome())) << "sessions on 39 days or fewer";
}

TEST(SubscriptionTools, RemoveByNameIgnoringCase)
{
    ToolDesk d;
    d.stored("Netflix", Subscription::Period::Monthly, 15.99);
    RemoveSubscription tool(d.services);
    FakeToolContext context;
    const std::vector<Subscription> before = d.subs.store().value().list;
    const auto reply = d.call(tool, {{"name", "NETFLIX"}}, context);
    ASSERT_TRUE(reply);
    const QJsonObject answer = QJsonDocument::fromJson(reply->text.toUtf8()).object();
    EXPECT_EQ(answer.value("removed").toString(), QStringLiteral("NETFLIX"));
    EXPECT_TRUE(d.subs.store().value().list.empty());
    // The reply names the undo entry that puts it back as it was.
    const std::optional<UndoJournal::Entry> undo = context.journal().entry(QUuid::fromString(answer.value("undo").toString()));
    ASSERT_TRUE(undo && undo->records && undo->records->size() == 1);
    EXPECT_EQ(context.named, QList<QUuid>{undo->id});
    const UndoJournal::Record &record = undo->records->first();
    ASSERT_TRUE(d.subs.restore(record.id, record.before));
    EXPECT_EQ(d.subs.store().value().list, before);
    ASSERT_TRUE(d.subs.removeNamed(QStringLiteral("Netflix")));
    for (const ToolArguments &arguments : std::vector<ToolArguments>{{{"name", "Netflix"}}, {}}) {
        const auto again = d.call(tool, arguments, context);
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().message, QStringLiteral("There's no subscription called that."));
    }
    EXPECT_TRUE(context.shown.isEmpty());
}

// The name may come from text the model read, so the user is asked first, with what would go,
// and no automatic approval may answer for them.
TEST(SubscriptionTools, RemoveAsksFirstWithWhatWouldGo)
{
    ToolDesk d;
    d.stored("Netflix", Subscription::Period::Monthly, 15.99);
    RemoveSubscription tool(d.services);
    const auto asked = tool.confirmation({{"name", "netflix"}});
    ASSERT_TRUE(asked);
    ASSERT_TRUE(*asked);
    const ConfirmRequest &request = **asked;
    EXPECT_EQ(request.title, QStringLiteral("Stop tracking netflix?"));
    EXPECT_EQ(request.items, QStringList{QStringLiteral("Netflix · €15.99 · monthly")});
    EXPECT_TRUE(request.destructive);
    EXPECT_FALSE(request.confirmLabel.isEmpty());
    EXPECT_EQ(d.subs.store().value().list.size(), 1u) << "asking changes nothing";
    for (const ToolArguments &arguments : std::vector<ToolArguments>{{{"name", "Spotify"}}, {}}) {
        const auto nothing = tool.confirmation(arguments);
        ASSERT_TRUE(nothing);
        EXPECT_FALSE(*nothing) << "nothing of that name: the call itself says so";
    }
    EXPECT_TRUE(ToolCatalogue::mustAskReason(QStringLiteral("remove_subscription"), {{"name", "Netflix"}}));
}

// Where the file should be, a folder: a change that can't be saved is told, never shown as done.
TEST(SubscriptionTools, ChangesThatCannotBeSavedAreTold)
{
    ToolDesk d;
    d.stored("Netflix", Subscription::Period::Monthly, 15.99);
    QFile::remove(d.dir.file("subscriptions.json"));
    ASSERT_TRUE(QDir().mkpath(d.dir.file("subscriptions.json") + "/held"));
    FakeToolContext context;
    AddSubscription add(d.services);
    const auto added = d.call(add, {{"name", "Gym"}, {"next", "2026-04-01"}, {"amount", 30}}, context);
    ASSERT_FALSE(added);
    EXPECT_TRUE(added.error().message.startsWith("Couldn't save your subscriptions, so Gym may be gone after a restart: "))
        << added.error().message.toStdString();
    RemoveSubscription remove(d.services);
    const auto removed = d.call(remove, {{"name", "Netflix"}}, context);
    ASSERT_FALSE(removed);
    EXPECT_TRUE(removed.error().message.startsWith("Couldn't save your subscriptions, so Netflix may come back after a restart: "))
        << removed.error().message.toStdString();
    EXPECT_TRUE(context.shown.isEmpty()) << "no done card for a change that isn't saved";
    EXPECT_EQ(d.changes, 0);
}

TEST(SubscriptionTools, AddRefusesAnAmountThatIsNotANumber)
{
    const QJsonValue amounts[] = {QStringLiteral("nan"), QStringLiteral("inf"), QStringLiteral("9,99 €"), QStringLiteral("0x10"), false};
    for (const QJsonValue &amount : amounts) {
        ToolDesk d;
        AddSubscription tool(d.services);
        FakeToolContext context;
        const auto reply = d.call(tool, {{"name", "Gym"}, {"next", "2026-04-01"}, {"amount", amount}}, context);
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error().message, QStringLiteral("The amount must be a number, like 9.99."));
        EXPECT_TRUE(d.subs.store().value().list.empty());
    }
    ToolDesk d;
    AddSubscription tool(d.services);
    FakeToolContext context;
    ASSERT_TRUE(d.call(tool, {{"name", "Gym"}, {"next", "2026-04-01"}, {"amount", QJsonValue()}}, context));
    EXPECT_FALSE(d.subs.store().value().list.at(0).amount) << "no amount given is no amount";
}

// Amounts no subscription has are refused before anything is worked out from them; one already
// stored that large (a hand-edited file) still lists without overflowing.
TEST(SubscriptionTools, AHugeAmountIsRefusedAndAStoredOneListsSafely)
{
    for (const double amount : {1e300, -1e300, 1.7e308, 1e13}) {
        ToolDesk d;
        AddSubscription tool(d.services);
        FakeToolContext context;
        const auto reply = d.call(tool, {{"name", "Gym"}, {"next", "2026-04-01"}, {"amount", amount}}, context);
        ASSERT_FALSE(reply) << amount;
        EXPECT_EQ(reply.error().message, QStringLiteral("That amount is too large for a subscription."));
        EXPECT_TRUE(d.subs.store().value().list.empty());
    }
    ToolDesk d;
    d.stored("Gym", Subscription::Period::Monthly, 1e300, 1);
    const QJsonObject entry = ListSubscriptions::entry(d.subs.current().at(0), std::nullopt, d.now, kUS);
    EXPECT_EQ(entry.value("price_went_up_percent").toInteger(), qint64(1) << 62);
    const auto badges = subscriptionBadges(d.subs.current().at(0), std::nullopt, d.now, rome());
    ASSERT_FALSE(badges.empty());
    EXPECT_EQ(badges.front().text, QStringLiteral("Up 4611686018427387904%"));
}

TEST(SubscriptionTools, FindRunsAPassAndSaysWhatWasLookedAt)
{
    ToolDesk d;
    for (int i = 0; i < 3; ++i)
        d.ledger << spend("Netflix", -15.99, romeAt(2026, 1, 5).addMonths(i), "€", ExpenseCategory::Subscriptions, std::nullopt,
                          QStringLiteral("Apple Pay"));
    d.mail = false;
    FindSubscriptions tool(d.services);
    FakeToolContext context;
    const auto reply = d.call(tool, {}, context);
    ASSERT_TRUE(reply);
    const QJsonObject answer = replyObject(*reply);
    EXPECT_EQ(answer.keys(), (QStringList{"added", "ask_the_user", "kept_now", "note", "updated"}));
    ASSERT_EQ(answer.value("added").toArray().size(), 1);
    const QJsonObject added = answer.value("added").toArray()[0].toObject();
    EXPECT_EQ(added.value("found_in").toString(), QStringLiteral("applePay"));
    EXPECT_EQ(added.value("amount").toDouble(), 15.99);
    EXPECT_EQ(answer.value("kept_now").toInt(), 1);
    // Mail reading being off (no consent, or paused) is all the tool knows: it never tells the
    // model that no mail account is set up, which a user with one would be told as a fact.
    EXPECT_EQ(answer.value("note").toString(), QStringLiteral("Mail isn't being read, so only statements were looked at."));
    EXPECT_TRUE(context.shown.isEmpty());

    d.mail = true;
    const QJsonObject again = replyObject(*d.call(tool, {}, context));
    EXPECT_TRUE(again.value("added").toArray().isEmpty());
    EXPECT_EQ(again.value("note").toString(), QString());
    EXPECT_EQ(again.value("kept_now").toInt(), 1);
}

// The section's line after a pass it started: the counts that are not zero joined and closed with
// a full stop, "Nothing new found." without any, the hint only while mail isn't being read (it
// names where reading is turned on, never a missing account), and a pass refused because another
// is running says so rather than "Nothing new found.".
TEST(SubscriptionTools, FindResultLineSaysWhatThePassDidAndWhatWasLeftOut)
{
    const QString hint = QStringLiteral(" Turn on mail reading in Settings › AI to include receipts.");
    const struct {
        std::size_t added, updated, toAsk;
        bool busy, mailRead;
        QString line;
    } cases[] = {
        {2, 0, 1, false, true, QStringLiteral("2 added, 1 to check.")},
        {1, 3, 2, false, true, QStringLiteral("1 added, 3 updated, 2 to check.")},
        {0, 0, 0, false, true, QStringLiteral("Nothing new found.")},
        {0, 0, 0, false, false, QStringLiteral("Nothing new found.") + hint},
        {0, 4, 0, false, false, QStringLiteral("4 updated.") + hint},
        {0, 0, 0, true, true, QStringLiteral("A search is already under way; its results show here when it ends.")},
        {0, 0, 0, true, false, QStringLiteral("A search is already under way; its results show here when it ends.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(findResultLine(c.added, c.updated, c.toAsk, c.busy, c.mailRead), c.line)
            << c.added << "/" << c.updated << "/" << c.toAsk << " busy " << c.busy << " mail " << c.mailRead;
}

} // namespace
