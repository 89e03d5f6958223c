// The subscription finder: the cadence of charge gaps, findings from ledger payments (scores,
// the everyday, phone and bills exclusions, price rises, recency), applying findings to a real
// store (add, ask, update, dismissed keys, ended ones), one pass at a time, findings from mail
// readings and the mail hand-off's trust in the sender.

#include "money/subscriptionfinder.h"
#include "money/subscriptionsmail.h"

#include "moneytestsupport.h"
#include "support/coro.h"
#include "support/heldworkers.h"
#include "support/testenv.h"

#include <QSemaphore>
#include <QtConcurrent>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

using P = Subscription::Period;
using C = ExpenseCategory;

QTimeZone rome() { return QTimeZone("Europe/Rome"); }
QDateTime romeAt(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min), rome()); }
const QLocale kUS(QLocale::English, QLocale::UnitedStates);

std::vector<SubscriptionFinding> find(const QList<Expense> &ledger, const QDateTime &now)
{
    return SubscriptionFinder::fromPayments(ledger, now, rome(), kUS);
}

QList<Expense> monthly(const QString &merchant, const QList<double> &amounts, const QDateTime &first,
                       C category = C::Other, std::optional<QString> source = std::nullopt)
{
    QList<Expense> list;
    for (qsizetype i = 0; i < amounts.size(); ++i)
        list << spend(merchant, -amounts[i], first.addMonths(int(i)), "€", category, std::nullopt, source);
    return list;
}

TEST(SubscriptionCadence, PeriodsFromGaps)
{
    struct Case {
        std::vector<double> gaps;
        std::optional<P> period;
    } cases[] = {
        {{30, 61, 30}, P::Monthly},  {{30, 61}, std::nullopt}, {{7, 7, 30}, std::nullopt}, {{7, 7, 7}, P::Weekly},   {{14, 7, 7}, P::Weekly},
        {{365, 366}, P::Yearly},      {{}, std::nullopt},         {{30, 122}, std::nullopt}, {{25.5, 30}, std::nullopt},
        {{26.5, 30, 31}, P::Monthly}, {{5.4, 7}, std::nullopt},
    };
    for (const Case &c : cases) {
        QStringList g;
        for (double x : c.gaps)
            g << QString::number(x);
        EXPECT_EQ(SubscriptionFinder::cadence(c.gaps), c.period) << g.join(',').toStdString();
    }
    EXPECT_EQ(SubscriptionFinder::median({3, 1, 2}), 2);
    EXPECT_EQ(SubscriptionFinder::median({4, 1, 2, 3}), 2.5);
    EXPECT_EQ(SubscriptionFinder::median({}), 0);
}

TEST(SubscriptionFinderPayments, SteadyBrandChargesScoreFullAndDescribeThemselves)
{
    const QList<Expense> ledger = monthly("NETFLIX.COM 866-579-7172", {15.99, 15.99, 15.99}, romeAt(2026, 1, 5), C::Subscriptions);
    const auto findings = find(ledger, romeAt(2026, 3, 20, 9));
    ASSERT_EQ(findings.size(), 1u);
    const SubscriptionFinding &f = findings[0];
    EXPECT_DOUBLE_EQ(f.score, 1.0);
    EXPECT_EQ(f.sub.name, "Netflix");
    EXPECT_EQ(f.sub.brand, QStringLiteral("netflix"));
    EXPECT_EQ(f.sub.amount, 15.99);
    EXPECT_EQ(f.sub.period, P::Monthly);
    EXPECT_EQ(f.sub.next, romeAt(2026, 4, 5));
    EXPECT_EQ(f.sub.source, Subscription::Source::Statement);
    EXPECT_EQ(f.sub.charges, (QList<QDateTime>{romeAt(2026, 1, 5), romeAt(2026, 2, 5), romeAt(2026, 3, 5)}));
    EXPECT_EQ(f.evidence, QStringLiteral("3 charges of about €15.99, monthly (Jan 5, Feb 5, Mar 5)"));
    EXPECT_FALSE(f.sub.previousAmount);

    const auto viaWallet = find(monthly("Netflix", {15.99, 15.99, 15.99}, romeAt(2026, 1, 5), C::Subscriptions,
                                        QStringLiteral("Apple Pay · Visa")),
                                romeAt(2026, 3, 20));
    ASSERT_EQ(viaWallet.size(), 1u);
    EXPECT_EQ(viaWallet[0].sub.source, Subscription::Source::ApplePay);
}

// The next charge of a monthly or yearly subscription falls on the day of the month its charges
// do (a short month's last day when it has no such day), at their time of day.
TEST(SubscriptionFinderPayments, TheNextChargeFallsOnTheChargesDayOfTheMonth)
{
    struct Case {
        const char *what;
        QList<QDateTime> charges;
        QDateTime now;
        QDateTime next;
    } cases[] = {
        {"the 5th", {romeAt(2026, 1, 5, 8), romeAt(2026, 2, 5, 8), romeAt(2026, 3, 5, 8)}, romeAt(2026, 3, 20), romeAt(2026, 4, 5, 8)},
        {"the 1st", {romeAt(2026, 1, 1, 8), romeAt(2026, 2, 1, 8), romeAt(2026, 3, 1, 8)}, romeAt(2026, 3, 20), romeAt(2026, 4, 1, 8)},
        {"the 31st into a 30-day month", {romeAt(2026, 1, 31), romeAt(2026, 3, 3), romeAt(2026, 3, 31)}, romeAt(2026, 4, 2),
         romeAt(2026, 4, 30)},
        {"the 31st after February's end", {romeAt(2025, 12, 31), romeAt(2026, 1, 31), romeAt(2026, 2, 28)}, romeAt(2026, 3, 2),
         romeAt(2026, 3, 31)},
        {"the 30th after February's end", {romeAt(2025, 12, 30), romeAt(2026, 1, 30), romeAt(2026, 2, 28)}, romeAt(2026, 3, 2),
         romeAt(2026, 3, 30)},
        {"across the spring clock change", {romeAt(2026, 1, 28, 9), romeAt(2026, 2, 28, 9), romeAt(2026, 3, 28, 9)}, romeAt(2026, 4, 1),
         romeAt(2026, 4, 28, 9)},
        {"the 31st, at a time the spring clock change skips that day",
         {romeAt(2023, 12, 31, 2, 30), romeAt(2024, 1, 31, 2, 30), romeAt(2024, 2, 29, 2, 30)}, romeAt(2024, 3, 2),
         QDateTime(QDate(2024, 3, 31), QTime(3, 30), rome())},
        {"yearly on the 29th of February", {romeAt(2023, 3, 1), romeAt(2024, 2, 29), romeAt(2025, 2, 28)}, romeAt(2025, 6, 1),
         romeAt(2026, 2, 28)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<Expense> ledger;
        for (const QDateTime &at : c.charges)
            ledger << spend("NETFLIX.COM", -15.99, at, "€", C::Subscriptions);
        const auto findings = find(ledger, c.now);
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].sub.next, c.next) << findings[0].sub.next.toString(Qt::ISODate).toStdString();
    }
}

TEST(SubscriptionFinderPayments, AChargeOnTheThirtyFirstFoundInFebruaryComesBackOnTheThirtyFirst)
{
    // Found while February is the next month: stored as 28 February, it still goes on to the
    // 31st of March, not the 28th of every month after.
    QList<Expense> ledger;
    for (const QDateTime &at : {romeAt(2025, 10, 31, 8), romeAt(2025, 11, 30, 8), romeAt(2025, 12, 31, 8), romeAt(2026, 1, 31, 8)})
        ledger << spend("NETFLIX.COM", -15.99, at, "€", C::Subscriptions);
    const auto findings = find(ledger, romeAt(2026, 2, 10));
    ASSERT_EQ(findings.size(), 1u);
    const Subscription &found = findings[0].sub;
    EXPECT_EQ(found.next, romeAt(2026, 2, 28, 8));
    EXPECT_EQ(found.rolledForward(romeAt(2026, 3, 2), rome()).next, romeAt(2026, 3, 31, 8));
    EXPECT_EQ(found.rolledForward(romeAt(2026, 4, 2), rome()).next, romeAt(2026, 4, 30, 8));
}

TEST(SubscriptionFinderPayments, WhatIsLeftOutAndHowUnsureTheRestIs)
{
    const QDateTime now = romeAt(2026, 4, 20, 12);
    struct Case {
        const char *what;
        QList<Expense> ledger;
        std::optional<double> score; // none: no finding
    } cases[] = {
        {"a supermarket without a brand under groceries", monthly("Esselunga Milano", {80, 80, 80}, romeAt(2026, 1, 20), C::Groceries),
         std::nullopt},
        {"the same merchant under other, three steady charges", monthly("Esselunga Milano", {80, 80, 80}, romeAt(2026, 1, 20)), 0.70},
        {"two charges without a brand", monthly("Palestra Roma", {30, 30}, romeAt(2026, 2, 20)), 0.45},
        {"a phone carrier's brand", monthly("Vodafone", {20, 20, 20}, romeAt(2026, 1, 20)), std::nullopt},
        {"anything under bills", monthly("Streaming Co", {9, 9, 9}, romeAt(2026, 1, 20), C::Bills), std::nullopt},
        {"10, 13, 10 without a brand", monthly("Palestra Roma", {10, 13, 10}, romeAt(2026, 1, 20)), std::nullopt},
        {"10, 13, 10 at a brand", monthly("Spotify AB", {10, 13, 10}, romeAt(2026, 1, 20)), 0.85},
        {"money in is never a subscription", [] {
             QList<Expense> l = monthly("Employer", {-2000, -2000, -2000}, romeAt(2026, 1, 20));
             return l;
         }(),
         std::nullopt},
        {"transfers are left out", monthly("Mario Rossi", {50, 50, 50}, romeAt(2026, 1, 20), C::Transfers), std::nullopt},
    };
    for (const Case &c : cases) {
        const auto findings = find(c.ledger, now);
        if (!c.score) {
            EXPECT_TRUE(findings.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(findings.size(), 1u) << c.what;
        EXPECT_NEAR(findings[0].score, *c.score, 1e-9) << c.what;
    }
}

TEST(SubscriptionFinderPayments, SameDayChargesCountOnceAndOldOnesAreNotFound)
{
    QList<Expense> twice = monthly("Palestra Roma", {30, 30, 30}, romeAt(2026, 1, 20, 9));
    twice << spend("Palestra Roma", -30, romeAt(2026, 3, 20, 18));
    const auto findings = find(twice, romeAt(2026, 4, 1));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].sub.charges->size(), 3);

    const QList<Expense> ledger = monthly("Netflix", {15.99, 15.99, 15.99}, romeAt(2026, 1, 5, 12));
    const QDateTime last = romeAt(2026, 3, 5, 12);
    EXPECT_EQ(find(ledger, last.addDays(67)).size(), 1u) << "67 days after the last charge";
    EXPECT_TRUE(find(ledger, last.addDays(68)).empty()) << "68 days: stopped";
}

struct FinderDesk {
    TempFolder dir;
    QDateTime now = romeAt(2026, 4, 1, 10);
    Subscriptions subs{dir.file("subscriptions.json"), nullptr, [this] { return now; }, rome()};
    QList<Expense> ledger;
    QStringList logged;
    std::function<void()> duringPass;
    SubscriptionFinder finder{SubscriptionFinder::Services{
        &subs,
        [this] {
            if (duringPass)
                duringPass();
            return ledger;
        },
        [this](const QString &line) { logged << line; }, {}, rome(), kUS}};
};

TEST(SubscriptionFinderApply, AddsAsksUpdatesAndLogs)
{
    FinderDesk d;
    d.ledger = monthly("Netflix", {9.99, 9.99, 12.99}, romeAt(2026, 1, 5), C::Subscriptions)
               + monthly("Palestra Roma", {30, 30, 30}, romeAt(2026, 1, 10));
    const FinderResult first = d.finder.runNow(d.now);
    ASSERT_EQ(first.added.size(), 1u);
    EXPECT_EQ(first.added[0].amount, 12.99);
    EXPECT_EQ(first.added[0].previousAmount, 9.99);
    EXPECT_TRUE(first.added[0].note.startsWith(QStringLiteral("Found in 3 charges of about €12.99, monthly (")));
    ASSERT_EQ(first.toAsk.size(), 1u);
    EXPECT_EQ(first.toAsk[0].name, "Palestra Roma");
    ASSERT_EQ(d.logged.size(), 1);
    EXPECT_EQ(d.logged[0], QStringLiteral("subscriptions: 2 found, 1 added, 0 updated, 1 to ask\n    Netflix €12.99 monthly · "
                                          "statement\n    Palestra Roma €30 monthly · statement"));

    // The next pass: the maybe is replaced (one per key, at the end), nothing else changes.
    d.subs.store().modify([](SubscriptionsKept &k) {
        Subscription other;
        other.name = "Other";
        other.currency = "€";
        other.next = QDateTime(QDate(2026, 5, 1), QTime(9, 0));
        k.maybes.push_back(other);
    });
    const FinderResult second = d.finder.runNow(d.now);
    EXPECT_TRUE(second.added.empty());
    EXPECT_TRUE(second.updated.empty());
    const SubscriptionsKept kept = d.subs.store().value();
    ASSERT_EQ(kept.maybes.size(), 2u);
    EXPECT_EQ(kept.maybes[0].name, "Other");
    EXPECT_EQ(kept.maybes[1].name, "Palestra Roma");

    // Dismissed: never added nor asked again.
    d.subs.dismissMaybe(kept.maybes[1]);
    d.finder.runNow(d.now);
    EXPECT_EQ(d.subs.store().value().maybes.size(), 1u);
}

TEST(SubscriptionFinderApply, PaymentPriceUpdatesAStoredEntryAndMailPriceOnlyFillsAGap)
{
    FinderDesk d;
    Subscription stored;
    stored.name = "Netflix";
    stored.amount = 9.99;
    stored.currency = "€";
    stored.next = romeAt(2026, 4, 5);
    stored.source = Subscription::Source::You;
    d.subs.upsert(stored);
    d.ledger = monthly("Netflix", {9.99, 9.99, 12.99}, romeAt(2026, 1, 5), C::Subscriptions);
    const FinderResult r = d.finder.runNow(d.now);
    ASSERT_EQ(r.updated.size(), 1u);
    const Subscription now = d.subs.store().value().list.at(0);
    EXPECT_EQ(now.amount, 12.99);
    EXPECT_EQ(now.previousAmount, 9.99);
    EXPECT_EQ(now.source, Subscription::Source::You) << "a confirmed entry stays the user's";
    EXPECT_EQ(now.id, stored.id);

    Subscription fromMail = stored;
    fromMail.amount = 20;
    fromMail.source = Subscription::Source::Mail;
    EXPECT_EQ(SubscriptionFinder::merged(now, fromMail).amount, 12.99) << "a mail price never overwrites a known one";
    Subscription noPrice = now;
    noPrice.amount.reset();
    EXPECT_EQ(SubscriptionFinder::merged(noPrice, fromMail).amount, 20);
}

TEST(SubscriptionFinderApply, OnePassAtATime)
{
    FinderDesk d;
    d.ledger = monthly("Netflix", {9.99, 9.99, 9.99}, romeAt(2026, 1, 5));
    QSemaphore entered, release;
    d.duringPass = [&] {
        entered.release();
        release.acquire();
    };
    QFuture<FinderResult> first = QtConcurrent::run([&] { return d.finder.runNow(d.now); });
    entered.acquire();
    EXPECT_TRUE(d.finder.running());
    const FinderResult second = await(d.finder.run(d.now));
    EXPECT_TRUE(second.empty());
    EXPECT_TRUE(second.busy) << "a refused pass says so rather than \"nothing found\"";
    release.release();
    first.waitForFinished();
    EXPECT_EQ(first.result().added.size(), 1u);
    EXPECT_EQ(d.logged.size(), 1) << "the refused pass writes no log entry";
    EXPECT_FALSE(d.finder.running());
}

// A pass still queued on the workers runs before the finder's owner goes on: `finish` runs it
// on the calling thread when no worker is free, so nothing reads the ledger after its store is gone.
TEST(SubscriptionFinderApply, FinishRunsAPassStillQueued)
{
    FinderDesk d;
    d.ledger = monthly("Netflix", {9.99, 9.99, 9.99}, romeAt(2026, 1, 5));
    test::HeldWorkers workers;
    QCoro::Task<FinderResult> pass = d.finder.run(d.now);
    EXPECT_TRUE(d.logged.isEmpty()) << "the only worker is busy";
    d.finder.finish();
    EXPECT_EQ(d.logged.size(), 1);
    workers.release();
    EXPECT_EQ(await(std::move(pass)).added.size(), 1u);
    EXPECT_EQ(d.logged.size(), 1);
}

// Findings applied at once from several threads (a pass, mail understanding's task) each read the
// entry afresh and write it back: no charge one of them adds is lost to another's older copy.
TEST(SubscriptionFinderApply, ConcurrentAppliesLoseNoCharge)
{
    FinderDesk d;
    Subscription netflix;
    netflix.name = "Netflix";
    netflix.brand = "netflix";
    netflix.currency = "€";
    netflix.amount = 9.99;
    netflix.period = Subscription::Period::Monthly;
    netflix.next = romeAt(2026, 4, 5);
    netflix.source = Subscription::Source::Statement;
    d.subs.upsert(netflix);
    constexpr int kThreads = 8, kEach = 40;
    QList<int> threads;
    for (int t = 0; t < kThreads; ++t)
        threads << t;
    QtConcurrent::blockingMap(threads, [&](int t) {
        for (int i = 0; i < kEach; ++i) {
            SubscriptionFinding f{netflix, 1.0, QStringLiteral("charge"), false};
            f.sub.charges = QList<QDateTime>{romeAt(2020, 1, 1).addSecs(qint64(t * kEach + i) * 3600)};
            d.finder.apply({f});
        }
    });
    const std::vector<Subscription> list = d.subs.store().value().list;
    ASSERT_EQ(list.size(), 1u);
    ASSERT_TRUE(list[0].charges);
    EXPECT_EQ(list[0].charges->size(), kThreads * kEach);
}

MailItem mailFrom(const QString &sender, const QDateTime &received, MailSense::Reading reading)
{
    MailItem m;
    m.header.sender = sender;
    m.header.received = received;
    m.sense = std::move(reading);
    return m;
}

MailSense::Reading reading(const QString &kind, std::optional<QString> period = std::nullopt)
{
    MailSense::Reading r;
    r.kind = kind;
    r.summary = "Your plan";
    r.period = std::move(period);
    return r;
}

TEST(SubscriptionFinderMail, FindingsFromReadings)
{
    const QDateTime mailDate = romeAt(2026, 2, 10, 9);
    const QDateTime now = romeAt(2026, 2, 12, 9);
    EXPECT_TRUE(SubscriptionFinder::fromMail(reading("receipt"), "Shop <a@shop.it>", mailDate, now, rome(), kUS).empty());
    MailSense::Reading ads = reading("subscription", "monthly");
    ads.ads = true;
    EXPECT_TRUE(SubscriptionFinder::fromMail(ads, "x@y.it", mailDate, now, rome(), kUS).empty());
    EXPECT_TRUE(SubscriptionFinder::fromMail(reading("subscription", "Monthly"), "x@y.it", mailDate, now, rome(), kUS).empty());

    MailSense::Reading unsure = reading("subscription", "monthly");
    unsure.certainty = "unsure";
    auto f = SubscriptionFinder::fromMail(unsure, "\"Gym Roma\" <info@gymroma.it>", mailDate, now, rome(), kUS, "EUR");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_DOUBLE_EQ(f[0].score, 0.6);
    EXPECT_EQ(f[0].sub.name, "Gym Roma");
    EXPECT_EQ(f[0].sub.currency, "€");
    // Without a currency in the mail, the user's home currency, not always the euro.
    EXPECT_EQ(SubscriptionFinder::fromMail(unsure, "info@gymroma.it", mailDate, now, rome(), kUS, "GBP").at(0).sub.currency, "£");
    EXPECT_FALSE(f[0].sub.amount);
    EXPECT_EQ(f[0].sub.next, romeAt(2026, 3, 10, 9)) << "a month after the mail, on the same day";
    EXPECT_EQ(f[0].sub.source, Subscription::Source::Mail);
    EXPECT_EQ(f[0].evidence, QStringLiteral("Gym Roma, Feb 10, 2026 — Your plan"));

    MailSense::Reading renews = reading("subscription", "yearly");
    renews.renews = "2026-03-01";
    renews.amount = 59.994;
    renews.currency = "USD";
    renews.verifiedFrom = "spotify.com";
    f = SubscriptionFinder::fromMail(renews, "Spotify <no-reply@spotify.com>", mailDate, now, rome(), kUS);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_DOUBLE_EQ(f[0].score, 0.8);
    EXPECT_EQ(f[0].sub.next, romeAt(2026, 3, 1, 12));
    EXPECT_EQ(f[0].sub.amount, 59.99);
    EXPECT_EQ(f[0].sub.currency, "$");
    EXPECT_EQ(f[0].sub.brand, QStringLiteral("spotify"));

    // An amount no subscription has is left out, never converted.
    for (const double huge : {1e300, -1e300, 1e13}) {
        MailSense::Reading big = renews;
        big.amount = huge;
        f = SubscriptionFinder::fromMail(big, "Spotify <no-reply@spotify.com>", mailDate, now, rome(), kUS);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_FALSE(f[0].sub.amount) << huge;
    }

    // The same sure reading from a sender that is not the service's own is only asked about.
    f = SubscriptionFinder::fromMail(renews, "Spotify <offers@spotify-deals.example>", mailDate, now, rome(), kUS);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_DOUBLE_EQ(f[0].score, 0.6);
}

TEST(SubscriptionFinderMail, NamesAndSenders)
{
    const std::pair<const char *, const char *> names[] = {
        {"\"Netflix\" <info@mailer.netflix.com>", "Netflix"},
        {"<no-reply@spotify.com>", "Spotify"},
        {"billing@example.org", "billing@example.org"},
        {"  Gym Roma\n <a@b.it>", "Gym Roma"},
    };
    for (const auto &[from, name] : names)
        EXPECT_EQ(fromName(QString::fromUtf8(from)), QString::fromUtf8(name)) << from;

    const std::tuple<const char *, const char *, bool> senders[] = {
        {"Netflix", "Netflix <info@mailer.netflix.com>", true},
        {"Netflix", "Spotify <no-reply@spotify.com>", false},
        {"Palestra Olimpia", "Olimpia Club <info@olimpia.it>", true},
        {"Palestra Olimpia", "Tickets <info@evil.example>", false},
        {"Acme Cloud", "<noreply@acmecloud.io>", true},
        {"Acme Cloud", "", false},
        {"Spotify", "Spotify <billing@spotify-account.com>", false},
        {"Netflix", "Netflix <info@netflix.evil.example>", false},
        {"Netflix", "\"netflix.com\" <x@evil.example>", false},
        // A brand's name under another suffix is someone else's domain.
        {"Spotify", "Spotify <no-reply@spotify.xyz>", false},
        {"Netflix", "Netflix <info@netflix.co.evil>", false},
        {"Netflix", "Netflix <info@netflix.com.evil.example>", false},
        {"Amazon Prime", "Amazon <prime@amazon.co.uk>", true},
        {"Amazon Prime", "Amazon <prime@amazon.co.evil>", false},
        {"Disney+", "Disney+ <billing@disneyplus.com>", true},
    };
    for (const auto &[merchant, sender, same] : senders)
        EXPECT_EQ(SubscriptionFinder::senderMatches(merchant, sender), same) << merchant << " / " << sender;
}

TEST(SubscriptionFinderMail, AVerifiedWontRenewRemovesFoundAndTypedEntriesButNotConfirmedOnes)
{
    struct Case {
        const char *what;
        std::optional<Subscription::Source> storedSource;
        QString sender;
        std::optional<QString> verifiedFrom;
        std::optional<QString> forwardedFrom;
        bool removed;
    } cases[] = {
        {"found in payments", Subscription::Source::Statement, "Spotify <no-reply@spotify.com>", "spotify.com", {}, true},
        {"typed in through the tool", std::nullopt, "Spotify <no-reply@spotify.com>", "spotify.com", {}, true},
        {"confirmed by the user", Subscription::Source::You, "Spotify <no-reply@spotify.com>", "spotify.com", {}, false},
        {"no verification", Subscription::Source::Statement, "Spotify <no-reply@spotify.com>", std::nullopt, {}, false},
        {"verification claimed for another sender", Subscription::Source::Statement, "Spotify <no-reply@spotify.evil.example>",
         "spotify.com", {}, false},
        {"a forwarded mail", Subscription::Source::Statement, "Me <me@example.org>", "example.org",
         "Spotify <no-reply@spotify.com>", false},
    };
    for (const Case &c : cases) {
        FinderDesk d;
        Subscription stored;
        stored.name = "Spotify";
        stored.brand = "spotify";
        stored.currency = "€";
        stored.amount = 10.99;
        stored.next = romeAt(2026, 4, 10);
        stored.source = c.storedSource;
        d.subs.upsert(stored);
        MailSense::Reading r = reading("subscription", "monthly");
        r.renewing = false;
        r.service = "Spotify";
        r.verifiedFrom = c.verifiedFrom;
        MailItem mail = mailFrom(c.sender, romeAt(2026, 3, 30), r);
        mail.forwardedFrom = c.forwardedFrom;
        SubscriptionsMailHandler handler(d.finder);
        const HandOffResult result = await(handler.takeFromMail(mail, false, d.now));
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(*result, c.removed) << c.what;
        EXPECT_EQ(d.subs.store().value().list.empty(), c.removed) << c.what;
        EXPECT_EQ(d.logged.contains(QStringLiteral("subscriptions: Spotify ended")), c.removed) << c.what;
    }
}

// A sure renewal notice is kept outright only from the service's own verified domain; any other
// sender's is a question for the user, however the mail reads.
TEST(SubscriptionFinderMail, OnlyTheServicesVerifiedDomainAddsOutright)
{
    struct Case {
        const char *what;
        QString sender;
        std::optional<QString> verifiedFrom;
        std::optional<QString> forwardedFrom;
        bool added;
    } cases[] = {
        {"verified, the service's own", "Spotify <no-reply@spotify.com>", "spotify.com", {}, true},
        {"unverified, the service's own address", "Spotify <no-reply@spotify.com>", std::nullopt, {}, false},
        {"verified, the brand under another suffix", "Spotify <no-reply@spotify.xyz>", "spotify.xyz", {}, false},
        {"verification for another sender", "Spotify <no-reply@spotify.com>", "evil.example", {}, false},
        {"a forwarded mail", "Me <me@example.org>", "example.org", "Spotify <no-reply@spotify.com>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FinderDesk d;
        MailSense::Reading r = reading("subscription", "monthly");
        r.service = "Spotify";
        r.amount = 10.99;
        r.currency = "EUR";
        r.verifiedFrom = c.verifiedFrom;
        MailItem mail = mailFrom(c.sender, romeAt(2026, 3, 30), r);
        mail.forwardedFrom = c.forwardedFrom;
        SubscriptionsMailHandler handler(d.finder);
        ASSERT_TRUE(await(handler.takeFromMail(mail, false, d.now)));
        const SubscriptionsKept kept = d.subs.store().value();
        EXPECT_EQ(kept.list.size(), c.added ? 1u : 0u);
        EXPECT_EQ(kept.maybes.size(), c.added ? 0u : 1u);
    }
}

TEST(SubscriptionFinderMail, StoredReadingsApplyOnceSoARemovedEntryStaysRemoved)
{
    FinderDesk d;
    MailSense::Reading r = reading("subscription", "monthly");
    r.service = "Netflix";
    r.amount = 15.99;
    r.from = "info@mailer.netflix.com";
    r.verifiedFrom = "netflix.com";
    r.at = romeAt(2026, 3, 20);
    SubscriptionsMailHandler handler(d.finder, d.dir.file("subscriptions-mail.json"));
    EXPECT_EQ(await(handler.applyRecent({StoredReading{"k1", r}}, d.now, true)), HandOffResult(true));
    ASSERT_EQ(d.subs.store().value().list.size(), 1u);
    EXPECT_TRUE(d.subs.removeNamed("Netflix"));
    SubscriptionsMailHandler again(d.finder, d.dir.file("subscriptions-mail.json"));
    EXPECT_EQ(await(again.applyRecent({StoredReading{"k1", r}}, d.now, true)), HandOffResult(false));
    EXPECT_TRUE(d.subs.store().value().list.empty()) << "a reading applied before doesn't bring it back";
}

} // namespace
