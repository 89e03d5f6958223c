// The tracked subscriptions' notices: a trial ending within three days, a price that went up by
// more than 2%, a service not used for 60 days; their keys, texts and kinds, and the keys the
// settings list blocks.

#include "money/subscriptionnotices.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

using namespace mivel;

namespace {

const QLocale kUS(QLocale::English, QLocale::UnitedStates);
// 1,773,144,000 s since 1970: day 20,522, 30-day period 684.
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

using K = SubscriptionNotice::Kind;

Subscription monthly(const QString &name, std::optional<double> amount)
{
    Subscription s;
    s.name = name;
    s.amount = amount;
    s.currency = QStringLiteral("€");
    s.next = kNow.addDays(10);
    s.period = Subscription::Period::Monthly;
    return s;
}

// A streaming service charged since 200 days ago.
Subscription netflix(double amount, Subscription::Period period)
{
    Subscription s = monthly(QStringLiteral("Netflix"), amount);
    s.brand = QStringLiteral("netflix");
    s.period = period;
    s.charges = QList<QDateTime>{kNow.addDays(-200), kNow.addDays(-170)};
    s.source = Subscription::Source::Statement;
    return s;
}

struct Case {
    const char *name;
    std::function<Subscription()> make;
    std::optional<UsageMap> usage;
    QStringList told;
    QList<SubscriptionNotice> expected;
    QDateTime now = kNow;
};

const QString kUnusedBody = QStringLiteral("It costs about €12.99 a month. Ask Mivel to help you cancel it if you don't need it.");

} // namespace

TEST(SubscriptionNotices, Cases)
{
    const Case cases[] = {
        {"a trial ending in 2 days",
         [] {
             Subscription s = monthly("Netflix", 9.99);
             s.brand = "netflix";
             s.trialEnds = kNow.addDays(2);
             return s;
         },
         std::nullopt,
         {},
         {{"sub.trial|netflix|20524", K::Money, "Netflix's free trial ends in 2 days",
           "Then it's €9.99 a month. Cancel before if you don't want it."}}},
        {"a yearly trial ending tomorrow",
         [] {
             Subscription s = monthly("Lingua Viva", 99);
             s.period = Subscription::Period::Yearly;
             s.trialEnds = kNow.addSecs(86400);
             return s;
         },
         std::nullopt,
         {},
         {{"sub.trial|lingua viva|20523", K::Money, "Lingua Viva's free trial ends tomorrow",
           "Then it's €99 a year. Cancel before if you don't want it."}}},
        {"a trial ending in 4 days",
         [] {
             Subscription s = monthly("Netflix", 9.99);
             s.trialEnds = kNow.addDays(4);
             return s;
         },
         std::nullopt, {}, {}},
        {"a trial ending a minute after the three days",
         [] {
             Subscription s = monthly("Netflix", 9.99);
             s.trialEnds = kNow.addSecs(259200 + 60);
             return s;
         },
         std::nullopt, {}, {}},
        {"a trial that ended an hour ago",
         [] {
             Subscription s = monthly("Netflix", 9.99);
             s.trialEnds = kNow.addSecs(-3600);
             return s;
         },
         std::nullopt, {}, {}},
        {"a trial without an amount, and a price it can't have risen from",
         [] {
             Subscription s = monthly("Lingua Viva", std::nullopt);
             s.trialEnds = kNow.addDays(2);
             s.previousAmount = 5;
             return s;
         },
         std::nullopt,
         {},
         {{"sub.trial|lingua viva|20524", K::Money, "Lingua Viva's free trial ends in 2 days",
           "It starts charging then. Cancel before if you don't want it."}}},
        {"a price up 2.1%",
         [] {
             Subscription s = monthly("Palestra Aurora", 10.21);
             s.previousAmount = 10;
             return s;
         },
         std::nullopt,
         {},
         {{"sub.price|palestra aurora|1021", K::Money, "Palestra Aurora went up 2%", "From €10 to €10.21."}}},
        {"a price up 2% exactly",
         [] {
             Subscription s = monthly("Palestra Aurora", 10.20);
             s.previousAmount = 10;
             return s;
         },
         std::nullopt, {}, {}},
        {"the same price",
         [] {
             Subscription s = monthly("Palestra Aurora", 10);
             s.previousAmount = 10;
             return s;
         },
         std::nullopt, {}, {}},
        {"a price that went down",
         [] {
             Subscription s = monthly("Palestra Aurora", 8);
             s.previousAmount = 10;
             return s;
         },
         std::nullopt, {}, {}},
        {"a price up a half, rounded",
         [] {
             Subscription s = monthly("Palestra Aurora", 11.25);
             s.previousAmount = 7.5;
             return s;
         },
         std::nullopt,
         {},
         {{"sub.price|palestra aurora|1125", K::Money, "Palestra Aurora went up 50%", "From €7.50 to €11.25."}}},
        {"weekly, not used for 75 days",
         [] { return netflix(5, Subscription::Period::Weekly); },
         UsageMap{{"netflix", kNow.addDays(-75)}},
         {},
         {{"sub.unused|netflix|684", K::Upkeep, "You haven't used Netflix in 75 days",
           "It costs about €21.67 a month. Ask Mivel to help you cancel it if you don't need it."}}},
        {"not used for 61 days",
         [] { return netflix(12.99, Subscription::Period::Monthly); },
         UsageMap{{"netflix", kNow.addDays(-61)}},
         {},
         {{"sub.unused|netflix|684", K::Upkeep, "You haven't used Netflix in 61 days", kUnusedBody}}},
        {"the next 30-day period",
         [] { return netflix(12.99, Subscription::Period::Monthly); },
         UsageMap{{"netflix", kNow.addDays(-61)}},
         {},
         {{"sub.unused|netflix|685", K::Upkeep, "You haven't used Netflix in 91 days", kUnusedBody}},
         kNow.addDays(30)},
        {"not used for 59 days",
         [] { return netflix(12.99, Subscription::Period::Monthly); },
         UsageMap{{"netflix", kNow.addDays(-59)}}, {}, {}},
        {"no record of use",
         [] { return netflix(12.99, Subscription::Period::Monthly); },
         std::nullopt, {}, {}},
        {"a one-off payment not used",
         [] { return netflix(12.99, Subscription::Period::Once); },
         UsageMap{{"netflix", kNow.addDays(-75)}}, {}, {}},
        {"a cloud service never seen in use",
         [] {
             Subscription s = netflix(11.99, Subscription::Period::Monthly);
             s.name = "Dropbox";
             s.brand = "dropbox";
             return s;
         },
         UsageMap{}, {}, {}},
        {"a key in the told list",
         [] { return netflix(12.99, Subscription::Period::Monthly); },
         UsageMap{{"netflix", kNow.addDays(-75)}},
         {"unused|netflix|684"},
         {}},
        {"another period's key in the told list",
         [] { return netflix(12.99, Subscription::Period::Monthly); },
         UsageMap{{"netflix", kNow.addDays(-75)}},
         {"unused|netflix|683", "sub.unused|netflix|684"},
         {{"sub.unused|netflix|684", K::Upkeep, "You haven't used Netflix in 75 days", kUnusedBody}}},
        {"a trial, a price up and no use at once, one told",
         [] {
             Subscription s = netflix(12.99, Subscription::Period::Monthly);
             s.trialEnds = kNow.addDays(2);
             s.previousAmount = 9.99;
             return s;
         },
         UsageMap{{"netflix", kNow.addDays(-75)}},
         {"price|netflix|1299"},
         {{"sub.trial|netflix|20524", K::Money, "Netflix's free trial ends in 2 days",
           "Then it's €12.99 a month. Cancel before if you don't want it."},
          {"sub.unused|netflix|684", K::Upkeep, "You haven't used Netflix in 75 days", kUnusedBody}}},
    };
    for (const Case &c : cases) {
        const QList<SubscriptionNotice> got = subscriptionNotices({c.make()}, c.usage, c.now, c.told, kUS);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].key.toStdString(), c.expected[i].key.toStdString()) << c.name;
            EXPECT_EQ(got[i].kind, c.expected[i].kind) << c.name;
            EXPECT_EQ(got[i].title.toStdString(), c.expected[i].title.toStdString()) << c.name;
            EXPECT_EQ(got[i].body.toStdString(), c.expected[i].body.toStdString()) << c.name;
        }
    }
}

// Several subscriptions are told in their stored order.
TEST(SubscriptionNotices, InStoredOrder)
{
    Subscription gym = monthly("Palestra Aurora", 12);
    gym.previousAmount = 10;
    Subscription trial = monthly("Lingua Viva", 4);
    trial.trialEnds = kNow.addDays(1);
    const QList<SubscriptionNotice> got = subscriptionNotices({gym, trial}, std::nullopt, kNow, {}, kUS);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].key, "sub.price|palestra aurora|1200");
    EXPECT_EQ(got[1].key, "sub.trial|lingua viva|20523");
}
