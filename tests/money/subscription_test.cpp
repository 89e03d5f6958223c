// The subscription record and store over real files: rolling next charges forward by calendar
// steps, the upcoming window, matching on upsert, removal, dismissing and keeping maybes, monthly
// totals, the short amount text, the JSON file (read back by Python's json), setting aside a
// file that doesn't decode, and moving the older settings list in once.

#include "money/subscription.h"
#include "money/subscriptioncard.h"

#include "app/settingsstore.h"
#include "moneytestsupport.h"
#include "support/testenv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>

#include <gtest/gtest.h>

#include <limits>

using namespace mivel;
using namespace mivel::test;

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

QTimeZone rome() { return QTimeZone("Europe/Rome"); }

QDateTime romeAt(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), rome());
}

Subscription sub(const QString &name, Subscription::Period period, const QDateTime &next,
                 std::optional<double> amount = std::nullopt, const QString &currency = QStringLiteral("€"))
{
    Subscription s;
    s.name = name;
    s.period = period;
    s.next = next;
    s.amount = amount;
    s.currency = currency;
    return s;
}

TEST(SubscriptionRoll, MovesByCalendarStepsFromTheStoredDate)
{
    using P = Subscription::Period;
    struct Case {
        const char *what;
        P period;
        QDateTime next;
        QDateTime now;
        QDateTime expected;
    } cases[] = {
        {"31 January read on 15 March keeps the day of the month", P::Monthly, romeAt(2026, 1, 31, 9), romeAt(2026, 3, 15, 12),
         romeAt(2026, 3, 31, 9)},
        {"31 January read on 10 February clamps to 28 February", P::Monthly, romeAt(2026, 1, 31, 9), romeAt(2026, 2, 10),
         romeAt(2026, 2, 28, 9)},
        {"weekly exactly three weeks before today's start lands on today's start", P::Weekly, romeAt(2026, 3, 1, 0),
         romeAt(2026, 3, 22, 18), romeAt(2026, 3, 22, 0)},
        {"due at 07:00 today, read at 18:00, stays", P::Monthly, romeAt(2026, 3, 22, 7), romeAt(2026, 3, 22, 18),
         romeAt(2026, 3, 22, 7)},
        {"once stays in the past", P::Once, romeAt(2026, 3, 10), romeAt(2026, 3, 22), romeAt(2026, 3, 10)},
        {"yearly on 29 February goes to 28 February", P::Yearly, romeAt(2024, 2, 29, 8), romeAt(2026, 1, 1),
         romeAt(2026, 2, 28, 8)},
        {"across the spring clock change the time of day is kept", P::Weekly, romeAt(2026, 3, 20, 9), romeAt(2026, 3, 30, 12),
         romeAt(2026, 4, 3, 9)},
        {"further back than 5000 weeks stays in the past at the last try", P::Weekly, romeAt(1900, 1, 1, 12),
         romeAt(2026, 3, 22), romeAt(1900, 1, 1, 12).addDays(7 * 5000)},
    };
    for (const Case &c : cases) {
        const Subscription rolled = sub("X", c.period, c.next).rolledForward(c.now, rome());
        EXPECT_EQ(rolled.next, c.expected) << c.what << ": " << rolled.next.toString(Qt::ISODate).toStdString();
    }
}

TEST(SubscriptionRoll, AChargeOnTheThirtiethOrThirtyFirstKeepsItsDay)
{
    using P = Subscription::Period;
    struct Case {
        const char *what;
        QDateTime next;
        std::optional<int> day;
        QDateTime now;
        QDateTime expected;
    } cases[] = {
        {"a stored 28 February of a charge on the 31st goes on to 31 March", romeAt(2026, 2, 28, 9), 31, romeAt(2026, 3, 5),
         romeAt(2026, 3, 31, 9)},
        {"a stored 30 April of a charge on the 31st goes on to 31 May", romeAt(2026, 4, 30, 9), 31, romeAt(2026, 5, 2),
         romeAt(2026, 5, 31, 9)},
        {"a stored 28 February of a charge on the 30th goes on to 30 March", romeAt(2026, 2, 28, 9), 30, romeAt(2026, 3, 5),
         romeAt(2026, 3, 30, 9)},
        {"and to 30 April a month later", romeAt(2026, 2, 28, 9), 31, romeAt(2026, 4, 2), romeAt(2026, 4, 30, 9)},
        {"a charge on the 28th stays on the 28th", romeAt(2026, 2, 28, 9), std::nullopt, romeAt(2026, 3, 5),
         romeAt(2026, 3, 28, 9)},
    };
    for (const Case &c : cases) {
        Subscription s = sub("X", P::Monthly, c.next);
        s.chargeDay = c.day;
        const Subscription rolled = s.rolledForward(c.now, rome());
        EXPECT_EQ(rolled.next, c.expected) << c.what << ": " << rolled.next.toString(Qt::ISODate).toStdString();
    }
}

TEST(SubscriptionRoll, TheChargeDayIsKeptInTheFile)
{
    Subscription s = sub("X", Subscription::Period::Monthly, romeAt(2026, 2, 28, 9));
    s.chargeDay = 31;
    const auto json = json::toValue(s);
    ASSERT_TRUE(json);
    const auto back = json::fromValue<Subscription>(*json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->chargeDay, 31);
    EXPECT_EQ(back->rolledForward(romeAt(2026, 3, 5), rome()).next, romeAt(2026, 3, 31, 9));
}

struct StoreDesk {
    TempFolder dir;
    QDateTime now = romeAt(2026, 3, 15, 10);
    QString file = dir.file("subscriptions.json");
    std::unique_ptr<Subscriptions> subs = make();

    std::unique_ptr<Subscriptions> make(SettingsStore *settings = nullptr)
    {
        return std::make_unique<Subscriptions>(file, settings, [this] { return now; }, rome());
    }
    QJsonObject onDisk() const
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object();
    }
};

TEST(SubscriptionStore, CurrentRollsWithoutRewritingTheFile)
{
    StoreDesk d;
    d.subs->upsert(sub("Netflix", Subscription::Period::Monthly, romeAt(2026, 1, 31, 9), 15.99));
    const std::vector<Subscription> current = d.subs->current();
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0].next, romeAt(2026, 3, 31, 9));
    const QJsonObject file = d.onDisk();
    EXPECT_EQ(file.value("list").toArray()[0].toObject().value("next").toDouble(),
              double(romeAt(2026, 1, 31, 9).toSecsSinceEpoch()))
        << "the file keeps the date it was given";
    // Python's json reads the file: three keys, the required fields, the optional ones left out.
    QFile f(d.file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString out = python(QStringLiteral(
        "import json,sys\nd=json.loads(sys.stdin.buffer.read())\ne=d['list'][0]\n"
        "print(sorted(d.keys()), sorted(e.keys()), e['period'], e['currency'])"), f.readAll());
    EXPECT_EQ(out.trimmed(), QStringLiteral("['dismissed', 'list', 'maybes'] ['amount', 'currency', 'id', 'name', 'next', "
                                            "'note', 'period'] monthly €"));
}

TEST(SubscriptionStore, UpcomingWindowIncludesBothEnds)
{
    StoreDesk d;
    const QDateTime from = romeAt(2026, 3, 15, 10);
    d.subs->upsert(sub("Early today", Subscription::Period::Once, romeAt(2026, 3, 15, 1)));
    d.subs->upsert(sub("Late today", Subscription::Period::Once, romeAt(2026, 3, 15, 23)));
    d.subs->upsert(sub("Seven days on the dot", Subscription::Period::Once, from.addSecs(7 * 86400)));
    d.subs->upsert(sub("A second later", Subscription::Period::Once, from.addSecs(7 * 86400 + 1)));
    d.subs->upsert(sub("Last week", Subscription::Period::Once, romeAt(2026, 3, 8)));
    auto names = [](const std::vector<Subscription> &list) {
        QStringList n;
        for (const Subscription &s : list)
            n << s.name;
        return n;
    };
    EXPECT_EQ(names(d.subs->upcoming(0, from)), QStringList{"Early today"});
    EXPECT_EQ(names(d.subs->upcoming(7, from)), (QStringList{"Early today", "Late today", "Seven days on the dot"}));
    // Days are held to 0–3660: a huge count never overflows into a window that ends in the past.
    EXPECT_EQ(names(d.subs->upcoming(std::numeric_limits<int>::max(), from)), names(d.subs->upcoming(3660, from)));
    EXPECT_EQ(names(d.subs->upcoming(std::numeric_limits<int>::min(), from)), QStringList{"Early today"});
}

TEST(SubscriptionStore, UpsertMatchesByIdNameIgnoringCaseOrBrand)
{
    StoreDesk d;
    Subscription netflix = sub("Netflix", Subscription::Period::Monthly, romeAt(2026, 4, 1), 15.99);
    d.subs->upsert(netflix);
    d.subs->upsert(sub("NETFLIX", Subscription::Period::Yearly, romeAt(2026, 5, 1), 150));
    Subscription branded = sub("Spotify Premium", Subscription::Period::Monthly, romeAt(2026, 4, 2), 10.99);
    branded.brand = "spotify";
    d.subs->upsert(branded);
    Subscription sameBrand = sub("Spotify Family", Subscription::Period::Monthly, romeAt(2026, 4, 3), 17.99);
    sameBrand.brand = "spotify";
    d.subs->upsert(sameBrand);
    Subscription unbranded = sub("Spotify", Subscription::Period::Monthly, romeAt(2026, 4, 3), 5);
    d.subs->upsert(unbranded);

    const std::vector<Subscription> list = d.subs->store().value().list;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, netflix.id) << "the stored id is kept";
    EXPECT_EQ(list[0].name, "NETFLIX") << "every other field is the new entry's";
    EXPECT_EQ(list[0].period, Subscription::Period::Yearly);
    EXPECT_EQ(list[1].name, "Spotify Family");
    EXPECT_EQ(list[1].id, branded.id);
    EXPECT_EQ(list[2].name, "Spotify") << "a brand does not match an entry without one";
}

TEST(SubscriptionStore, RemoveNamedDismissAndKeepMaybe)
{
    StoreDesk d;
    d.subs->upsert(sub("Netflix", Subscription::Period::Monthly, romeAt(2026, 4, 1)));
    d.subs->store().modify([&](SubscriptionsKept &k) {
        k.list.push_back(sub("NETFLIX", Subscription::Period::Monthly, romeAt(2026, 4, 1)));
    });
    EXPECT_TRUE(d.subs->removeNamed("netflix"));
    EXPECT_TRUE(d.subs->store().value().list.empty());
    QFile::remove(d.file);
    EXPECT_FALSE(d.subs->removeNamed("netflix"));
    EXPECT_TRUE(QFile::exists(d.file)) << "rewritten also when nothing matched";

    Subscription maybe = sub("Gym Roma", Subscription::Period::Monthly, romeAt(2026, 4, 5), 30);
    Subscription again = maybe;
    again.id = QUuid::createUuid();
    d.subs->store().modify([&](SubscriptionsKept &k) { k.maybes = {maybe, again}; });
    d.subs->dismissMaybe(maybe);
    d.subs->dismissMaybe(maybe);
    EXPECT_TRUE(d.subs->store().value().maybes.empty());
    EXPECT_EQ(d.subs->store().value().dismissed, QStringList{"gym roma"});

    d.subs->store().modify([&](SubscriptionsKept &k) { k.maybes = {maybe, again}; });
    d.subs->keepMaybe(maybe);
    const SubscriptionsKept kept = d.subs->store().value();
    EXPECT_TRUE(kept.maybes.empty());
    ASSERT_EQ(kept.list.size(), 1u);
    EXPECT_EQ(kept.list[0].source, Subscription::Source::You);
}

// Removing a subscription from its card when the file can't be written: the card is told why
// and the entry, its maybes and the dismissed keys stay as the file holds them.
TEST(SubscriptionStore, AForgetThatCannotBeSavedIsToldAndChangesNothing)
{
    for (const bool notASubscription : {false, true}) {
        SCOPED_TRACE(notASubscription ? "not a subscription" : "cancelled");
        StoreDesk d;
        const Subscription gym = sub("Gym Roma", Subscription::Period::Monthly, romeAt(2026, 4, 5), 30);
        ASSERT_TRUE(d.subs->upsert(gym));
        Subscription maybe = gym;
        maybe.id = QUuid::createUuid();
        ASSERT_TRUE(d.subs->store().update([&](SubscriptionsKept &k) { k.maybes = {maybe}; }));
        const SubscriptionsKept before = d.subs->store().value();
        ASSERT_TRUE(QFile::remove(d.file));
        ASSERT_TRUE(QDir().mkpath(d.file + "/held"));

        const auto forgotten = forgetSubscription(*d.subs, gym, notASubscription);
        ASSERT_FALSE(forgotten);
        EXPECT_TRUE(forgotten.error().startsWith("Couldn't save your subscriptions, so Gym Roma is still kept: "))
            << forgotten.error().toStdString();
        EXPECT_EQ(d.subs->store().value(), before);

        // Once the file can be written again the same removal goes through.
        ASSERT_TRUE(QDir(d.file).removeRecursively());
        ASSERT_TRUE(forgetSubscription(*d.subs, gym, notASubscription));
        EXPECT_TRUE(d.subs->store().value().list.empty());
        EXPECT_EQ(d.subs->store().value().dismissed, notASubscription ? QStringList{"gym roma"} : QStringList{});
        EXPECT_EQ(d.subs->store().value().maybes.empty(), notASubscription);
    }
}

TEST(SubscriptionStore, MonthlyTotalsPerCurrency)
{
    using P = Subscription::Period;
    const std::vector<Subscription> list{sub("A", P::Weekly, {}, 10), sub("B", P::Yearly, {}, 120),
                                         sub("C", P::Once, {}, 99),   sub("D", P::Monthly, {}),
                                         sub("E", P::Monthly, {}, 5, "EUR")};
    const QMap<QString, MonthlyTotal> totals = Subscriptions::monthlyTotals(list);
    // "€" and "EUR" are one currency: one total, under its ISO code.
    ASSERT_EQ(totals.size(), 1);
    EXPECT_NEAR(totals["EUR"].total, 10.0 * 52 / 12 + 10 + 5, 1e-9);
    EXPECT_EQ(totals["EUR"].count, 3);
    EXPECT_EQ(centsRounded(totals["EUR"].total), 58.33);
    const QMap<QString, MonthlyTotal> two =
        Subscriptions::monthlyTotals({sub("F", P::Monthly, {}, 7, "£"), sub("G", P::Monthly, {}, 3, "GBP"), sub("H", P::Monthly, {}, 1, "coins")});
    EXPECT_EQ(two.value("GBP"), (MonthlyTotal{10, 2}));
    EXPECT_EQ(two.value("coins"), (MonthlyTotal{1, 1})) << "a text that names no known currency keeps its own total";
}

TEST(SubscriptionStore, BadFileIsSetAsideAndTheStoreStartsEmpty)
{
    struct Case {
        const char *what;
        QByteArray content;
    } cases[] = {
        {"no maybes key", R"({"list":[],"dismissed":[]})"},
        {"an unknown period", R"({"list":[{"id":"6f1c9a52-2d7e-4f54-9c43-111111111111","name":"A","currency":"€","next":1,"period":"daily","note":""}],"maybes":[],"dismissed":[]})"},
        {"a missing note", R"({"list":[{"id":"6f1c9a52-2d7e-4f54-9c43-111111111111","name":"A","currency":"€","next":1,"period":"weekly"}],"maybes":[],"dismissed":[]})"},
        {"an unknown source", R"({"list":[{"id":"6f1c9a52-2d7e-4f54-9c43-111111111111","name":"A","currency":"€","next":1,"period":"weekly","note":"","source":"bank"}],"maybes":[],"dismissed":[]})"},
    };
    for (const Case &c : cases) {
        TempFolder dir;
        const QString file = dir.write("subscriptions.json", c.content);
        Subscriptions subs(file, nullptr, {}, rome());
        EXPECT_EQ(subs.store().value(), SubscriptionsKept{}) << c.what;
        const QStringList aside = QDir(dir.path()).entryList(QStringList{"*unreadable*"}, QDir::Files);
        EXPECT_EQ(aside.size(), 1) << c.what << " is kept aside, not overwritten";
    }
}

// One entry this build can't read (a newer build's period, a missing field) costs only itself:
// the other entries and every dismissed key stay, and the file as it was is kept aside.
TEST(SubscriptionStore, AnEntryThatDoesNotReadCostsNothingElse)
{
    const QByteArray content = R"({"list":[
        {"id":"6f1c9a52-2d7e-4f54-9c43-111111111111","name":"Netflix","currency":"€","next":1,"period":"monthly","note":""},
        {"id":"6f1c9a52-2d7e-4f54-9c43-222222222222","name":"Gym","currency":"€","next":1,"period":"fortnightly","note":""},
        {"id":"6f1c9a52-2d7e-4f54-9c43-333333333333","name":"Spotify","amount":10.99,"currency":"€","next":1,"period":"monthly","note":"x"}],
      "maybes":[{"id":"6f1c9a52-2d7e-4f54-9c43-444444444444","name":"Kiosk","currency":"€","next":1,"period":"weekly"},
                {"id":"6f1c9a52-2d7e-4f54-9c43-555555555555","name":"Cloud","currency":"€","next":1,"period":"yearly","note":""}],
      "dismissed":["palestra roma","disneyplus"]})";
    TempFolder dir;
    const QString file = dir.write("subscriptions.json", content);
    {
        Subscriptions subs(file, nullptr, {}, rome());
        const SubscriptionsKept kept = subs.store().value();
        QStringList names, maybes;
        for (const Subscription &s : kept.list)
            names << s.name;
        for (const Subscription &s : kept.maybes)
            maybes << s.name;
        EXPECT_EQ(names, (QStringList{"Netflix", "Spotify"}));
        EXPECT_EQ(maybes, QStringList{"Cloud"});
        EXPECT_EQ(kept.dismissed, (QStringList{"palestra roma", "disneyplus"})) << "turned-down findings stay turned down";
        const QStringList aside = QDir(dir.path()).entryList(QStringList{"*unreadable*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        QFile copy(QDir(dir.path()).filePath(aside.front()));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), content) << "the entries that didn't read are still on disk";
        EXPECT_EQ(copy.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions{});
    }
    // The file now reads whole: the next start keeps it as it is and sets nothing more aside.
    Subscriptions again(file, nullptr, {}, rome());
    EXPECT_EQ(again.store().value().list.size(), 2u);
    EXPECT_EQ(QDir(dir.path()).entryList(QStringList{"*unreadable*"}, QDir::Files).size(), 1);
}

TEST(SubscriptionStore, OlderSettingsListMovesInOnce)
{
    // Two entries in the older form: dates in seconds since 2001.
    const QByteArray older = R"([{"id":"6f1c9a52-2d7e-4f54-9c43-111111111111","name":"Netflix","currency":"€","next":800000000,"period":"monthly","note":""},
        {"id":"6f1c9a52-2d7e-4f54-9c43-222222222222","name":"Gym","amount":30,"currency":"€","next":800000000,"period":"monthly","note":"x"}])";
    TempFolder settingsDir;
    SettingsStore settings(settingsDir.path(), QStringLiteral("test"));
    settings.setValue("subscriptions", older);
    {
        StoreDesk d;
        auto subs = d.make(&settings);
        const std::vector<Subscription> list = subs->store().value().list;
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].next, QDateTime::fromSecsSinceEpoch(978307200 + 800000000, Qt::UTC));
        EXPECT_TRUE(QFile::exists(d.file));
        EXPECT_FALSE(settings.contains("subscriptions"));
    }
    {
        // With the file there, the key is never read.
        settings.setValue("subscriptions", older);
        StoreDesk d;
        d.subs->upsert(sub("Other", Subscription::Period::Monthly, romeAt(2026, 4, 1)));
        auto subs = d.make(&settings);
        EXPECT_EQ(subs->store().value().list.size(), 1u);
        EXPECT_TRUE(settings.contains("subscriptions"));
    }
    {
        settings.setValue("subscriptions", QByteArray("[]"));
        StoreDesk d;
        QFile::remove(d.file);
        auto subs = d.make(&settings);
        EXPECT_TRUE(subs->store().value().list.empty());
        EXPECT_TRUE(settings.contains("subscriptions")) << "an empty list leaves the key alone";
    }
}

} // namespace

#include "money/subscriptioncard.h"

namespace {

TEST(SubscriptionCardTexts, RelativeDaysByCalendarDay)
{
    const QDateTime now = romeAt(2026, 3, 15, 10);
    const std::pair<int, const char *> cases[] = {{-1, "1 day ago"},   {-3, "3 days ago"},  {0, "today"},
                                                  {1, "tomorrow"},     {13, "in 13 days"}, {14, "in 2 weeks"},
                                                  {59, "in 8 weeks"},  {60, "in 2 months"}, {365, "in 12 months"}};
    for (const auto &[days, text] : cases)
        EXPECT_EQ(relativeDaysText(now.addDays(days), now, rome()), QString::fromUtf8(text)) << days;
    EXPECT_EQ(relativeDaysText(romeAt(2026, 3, 15, 23), now, rome()), QStringLiteral("today")) << "hours away, same day";
    EXPECT_EQ(relativeDaysText(romeAt(2026, 3, 16, 0), romeAt(2026, 3, 15, 23), rome()), QStringLiteral("tomorrow"));
}

TEST(SubscriptionCardTexts, OriginAndProgress)
{
    Subscription s = sub("X", Subscription::Period::Monthly, romeAt(2026, 4, 1));
    struct Case {
        std::optional<Subscription::Source> source;
        int charges;
        QString note;
        std::optional<QString> origin;
    } cases[] = {
        {Subscription::Source::Statement, 3, {}, QStringLiteral("3 charges on your statement")},
        {Subscription::Source::ApplePay, 2, {}, QStringLiteral("2 charges with Apple Pay")},
        {Subscription::Source::Statement, 1, {}, QStringLiteral("From your payments")},
        {Subscription::Source::You, 0, QStringLiteral("Found in x."), QStringLiteral("Added by you")},
        {Subscription::Source::Mail, 0, QStringLiteral("Found in Netflix, Mar 1, 2026 — Renewal."),
         QStringLiteral("From Netflix, Mar 1, 2026 — Renewal")},
        {std::nullopt, 0, QStringLiteral(" .. "), std::nullopt},
    };
    for (const Case &c : cases) {
        s.source = c.source;
        s.note = c.note;
        s.charges.reset();
        if (c.charges)
            s.charges = QList<QDateTime>(c.charges, romeAt(2026, 1, 1));
        EXPECT_EQ(subscriptionOrigin(s), c.origin) << c.note.toStdString();
    }
    const QDateTime now = romeAt(2026, 3, 15, 10);
    EXPECT_NEAR(*renewalProgress(sub("Y", Subscription::Period::Yearly, now.addSecs(91 * 86400)), now), 1 - 91.0 * 86400 / 31557600, 1e-9);
    EXPECT_EQ(renewalProgress(sub("Y", Subscription::Period::Monthly, now.addDays(-2)), now), 1.0);
    EXPECT_EQ(renewalProgress(sub("Y", Subscription::Period::Weekly, now.addDays(30)), now), 0.0);
    EXPECT_EQ(renewalProgress(sub("Y", Subscription::Period::Once, now.addDays(3)), now), std::nullopt);

    Subscription rise = sub("Z", Subscription::Period::Monthly, now.addDays(3), 10.21);
    rise.previousAmount = 10;
    EXPECT_EQ(subscriptionBadges(rise, std::nullopt, now, rome()).at(0).text, QStringLiteral("Up 2%"));
    rise.amount = 10.20;
    EXPECT_TRUE(subscriptionBadges(rise, std::nullopt, now, rome()).empty());
    rise.previousAmount = 0;
    rise.amount = 12;
    rise.trialEnds = now.addDays(-1);
    EXPECT_TRUE(subscriptionBadges(rise, std::nullopt, now, rome()).empty()) << "no rise from 0, no ended trial";
    EXPECT_EQ(subscriptionAccent(sub("Acme Widgets", Subscription::Period::Monthly, now)),
              subscriptionAccent(sub("ACME WIDGETS", Subscription::Period::Monthly, now)));
}

} // namespace
