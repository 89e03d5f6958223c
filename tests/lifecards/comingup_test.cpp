// The coming-up list's logic as tables: which payments fall in the 30-day window and in what
// order, the header's total and its currency, each row's detail and warning, which bill "Mark
// paid" marks (the payment's own, not the first of its payee), the day labels across Rome's clock
// changes, when an open card reads again, and the amounts and days against python3-babel.

#include "lifecardstestsupport.h"

#include "life/cards/comingup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;
using namespace mivel::test;
using Kind = MoneyWatch::Outgoing::Kind;

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

// Sunday 20 December 2026, 15:00 in Rome.
QDateTime now()
{
    return at(2026, 12, 20, 15);
}

LifeCardViews::Context context(const QDateTime &when = now(), const char *locale = "en_US")
{
    return {when, QLocale(QString::fromLatin1(locale)), "IT", Qt::Monday};
}

MoneyWatch::Outgoing pay(const QString &id, const QString &name, std::optional<double> amount, const QDateTime &date,
                         Kind kind = Kind::Expected, const QString &currency = "EUR")
{
    MoneyWatch::Outgoing o;
    o.id = id;
    o.name = name;
    o.amount = amount;
    o.currency = currency;
    o.date = date;
    o.kind = kind;
    return o;
}

Bill bill(const QString &payee, std::optional<QString> ref, const QDateTime &due, bool paid = false)
{
    Bill b;
    b.id = QUuid::createUuid();
    b.payee = payee;
    b.ref = std::move(ref);
    b.due = due;
    b.amount = 40;
    b.currency = "EUR";
    if (paid)
        b.status = Bill::Status::Paid;
    return b;
}

MoneyWatch::Outgoing billPayment(const Bill &b)
{
    return pay("bill:" + b.id.toString(QUuid::WithoutBraces).toUpper(), b.payee, b.amount, *b.due, Kind::Bill);
}

Subscription subscription(const QString &name, std::optional<double> amount, std::optional<double> previous,
                          Subscription::Period period = Subscription::Period::Monthly)
{
    Subscription s;
    s.name = name;
    s.amount = amount;
    s.previousAmount = previous;
    s.period = period;
    s.currency = "€";
    return s;
}

MoneyWatch::Outgoing subscriptionPayment(const Subscription &s, const QDateTime &date)
{
    return pay("sub:" + s.id.toString(QUuid::WithoutBraces).toUpper(), s.name, s.amount, date, Kind::Subscription);
}

QStringList ids(const QList<MoneyWatch::Outgoing> &list)
{
    QStringList out;
    for (const auto &o : list)
        out << o.id;
    return out;
}

} // namespace

TEST(ComingUpWindow, FromTheStartOfTodayToThirtyDaysAfterNow)
{
    struct Case {
        const char *what;
        QDateTime date;
        bool listed;
    };
    const QDateTime day0 = now().date().startOfDay();
    const Case cases[] = {
        {"earlier today, at midnight", day0, true},
        {"earlier today, an hour ago", now().addSecs(-3600), true},
        {"yesterday, a second before midnight", day0.addSecs(-1), false},
        {"yesterday", now().addDays(-1), false},
        {"exactly 30 days after now", now().addSecs(2'592'000), true},
        {"a second later", now().addSecs(2'592'001), false},
        {"no date", QDateTime(), false},
    };
    for (const Case &c : cases) {
        const QList<MoneyWatch::Outgoing> window = ComingUp::dueWindow({pay("a", "A", 10, c.date)}, now());
        EXPECT_EQ(window.size(), c.listed ? 1 : 0) << c.what;
        EXPECT_EQ(ComingUp::windowTotal({pay("a", "A", 10, c.date)}, now()).has_value(), c.listed) << c.what;
    }
}

TEST(ComingUpWindow, SoonestFirstEqualDatesKeepTheirOrderAndThreeAreShown)
{
    const QList<MoneyWatch::Outgoing> outgoing{
        pay("late", "Late", 50, now().addDays(20)),    pay("tie1", "Tie one", 20, now().addDays(2)),
        pay("soon", "Soon", 10, now().addDays(1)),      pay("tie2", "Tie two", 30, now().addDays(2)),
        pay("mid", "Mid", 40, now().addDays(9)),        pay("old", "Old", 1000, now().addDays(-2)),
    };
    EXPECT_EQ(ids(ComingUp::dueWindow(outgoing, now())), (QStringList{"soon", "tie1", "tie2", "mid", "late"}));

    const QList<ComingUp::Row> rows = ComingUp::rows({outgoing, {}, {}}, context());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].id, "soon");
    EXPECT_EQ(rows[2].id, "tie2");
    EXPECT_EQ((QList<bool>{rows[0].first, rows[1].first, rows[2].first}), (QList<bool>{true, false, false}));
    // The header still counts all five in the window, and not the one of two days ago.
    EXPECT_EQ(ComingUp::headerNote(outgoing, context()), QString::fromUtf8("next 30 days · €150"));
}

TEST(ComingUpTotal, TheCurrencyOfMostPaymentsAndItsAmountsOnly)
{
    struct Case {
        const char *what;
        QList<MoneyWatch::Outgoing> outgoing;
        std::optional<ComingUp::Total> total;
    };
    const QDateTime d = now().addDays(3);
    const Case cases[] = {
        {"nothing in the window", {pay("x", "X", 5, now().addDays(-3))}, std::nullopt},
        {"two in euros and one in dollars",
         {pay("a", "A", 60, d), pay("b", "B", 500, d, Kind::Expected, "USD"), pay("c", "C", 39.5, d)},
         ComingUp::Total{"EUR", 99.5}},
        {"a tie keeps the first currency met",
         {pay("b", "B", 500, d, Kind::Expected, "USD"), pay("a", "A", 60, d)},
         ComingUp::Total{"USD", 500}},
        {"a later currency needs strictly more",
         {pay("a", "A", 60, d), pay("b", "B", 7, d, Kind::Expected, "GBP"), pay("c", "C", 8, d, Kind::Expected, "GBP"),
          pay("e", "E", 1, d)},
         ComingUp::Total{"EUR", 61}},
        {"the same money written two ways counts as one",
         {pay("a", "A", 10, d, Kind::Expected, "€"), pay("b", "B", 20, d, Kind::Expected, "EUR"),
          pay("c", "C", 100, d, Kind::Expected, "USD"), pay("e", "E", 100, d, Kind::Expected, "USD")},
         ComingUp::Total{"EUR", 30}},
        {"payments without an amount count for the currency and add nothing",
         {pay("a", "A", std::nullopt, d), pay("b", "B", std::nullopt, d), pay("c", "C", 9, d, Kind::Expected, "USD")},
         ComingUp::Total{"EUR", 0}},
        {"an amount that isn't a number adds nothing",
         {pay("a", "A", std::numeric_limits<double>::quiet_NaN(), d), pay("b", "B", 12, d)},
         ComingUp::Total{"EUR", 12}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ComingUp::windowTotal(c.outgoing, now()), c.total) << c.what;
}

TEST(ComingUpTotal, TwoDecimalsUnderAHundredNoneFromAHundred)
{
    struct Case {
        double sum;
        const char *currency;
        const char *locale;
        const char *text;
    };
    const Case cases[] = {
        {99.5, "EUR", "en_US", "€99.50"},     {50, "EUR", "en_US", "€50.00"},       {100, "EUR", "en_US", "€100"},
        {1240.4, "EUR", "en_US", "€1,240"},   {99.5, "EUR", "de_DE", "99,50\u00A0€"},
        {1240, "EUR", "de_DE", "1.240\u00A0€"}, {12.5, "EGP", "en_US", "12.50 EGP"}, {15400, "JPY", "en_US", "¥15,400"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ComingUp::totalText({c.currency, c.sum}, context(now(), c.locale)), QString::fromUtf8(c.text))
            << c.sum << " " << c.currency << " " << c.locale;
    EXPECT_EQ(ComingUp::headerNote({}, context()), "next 30 days");
}

TEST(ComingUpDetail, WhatEachKindOfPaymentSays)
{
    const Subscription risen = subscription("Netflix", 12.99, 9.99);
    const Subscription same = subscription("Spotify", 10.99, 10.99, Subscription::Period::Yearly);
    const Subscription cheaper = subscription("Dropbox", 8, 11, Subscription::Period::Weekly);
    const Subscription unpriced = subscription("Gym", std::nullopt, 30, Subscription::Period::Once);
    const Bill tomorrow = bill("Enel", "INV-7", now().addDays(1));
    const Bill blankRef = bill("Acea", "  ", now().addDays(1));
    const Bill paid = bill("Tim", "T-99", now().addDays(1), true);
    const ComingUp::Feed feed{{}, {tomorrow, blankRef, paid}, {risen, same, cheaper, unpriced}};

    struct Case {
        const char *what;
        MoneyWatch::Outgoing item;
        ComingUp::Detail detail;
    };
    const Case cases[] = {
        {"a price that went up", subscriptionPayment(risen, now().addDays(5)), {"+€3.00 lately", true}},
        {"the same price", subscriptionPayment(same, now().addDays(5)), {"yearly", false}},
        {"a price that went down", subscriptionPayment(cheaper, now().addDays(5)), {"weekly", false}},
        {"no price now", subscriptionPayment(unpriced, now().addDays(5)), {"once", false}},
        {"a subscription nobody tracks", pay("sub:x", "Hulu", 8, now().addDays(5), Kind::Subscription),
         {"subscription", false}},
        {"a bill due tomorrow with its reference", billPayment(tomorrow), {"due tomorrow · INV-7", true}},
        {"a blank reference is none", billPayment(blankRef), {"due tomorrow", true}},
        {"a paid bill still gives its reference", billPayment(paid), {"due tomorrow · T-99", true}},
        {"a bill not listed", pay("bill:" + QUuid::createUuid().toString(QUuid::WithoutBraces), "Enel", 40,
                                  now().addSecs(3600), Kind::Bill),
         {"due today", true}},
        {"the day after tomorrow at this time", pay("b", "Nobody", 40, now().addDays(2), Kind::Bill), {"due Tue", true}},
        {"exactly three days ahead is not soon", pay("b", "Nobody", 40, now().addSecs(259'200), Kind::Bill),
         {"due Wed", false}},
        {"a second under three days is soon", pay("b", "Nobody", 40, now().addSecs(259'199), Kind::Bill),
         {"due Wed", true}},
        {"four days ahead", pay("b", "Nobody", 40, now().addDays(4), Kind::Bill), {"due Thu", false}},
        {"expected from the history", pay("exp:gas", "Gas", 70, now().addDays(1)), {"expected", false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ComingUp::rowDetail(c.item, feed, context()), c.detail) << c.what;
}

TEST(ComingUpDetail, ASubscriptionIsFoundByItsOwnIdBeforeItsName)
{
    // Two entries named alike (a family plan and an old one): the payment's own entry speaks.
    const Subscription old = subscription("Netflix", 9.99, std::nullopt);
    const Subscription risen = subscription("Netflix", 15.99, 12.99);
    const ComingUp::Feed feed{{}, {}, {old, risen}};
    EXPECT_EQ(ComingUp::rowDetail(subscriptionPayment(risen, now().addDays(2)), feed, context()),
              (ComingUp::Detail{"+€3.00 lately", true}));
    EXPECT_EQ(ComingUp::rowDetail(subscriptionPayment(old, now().addDays(2)), feed, context()),
              (ComingUp::Detail{"monthly", false}));
}

TEST(ComingUpMarkPaid, TheButtonMarksThePaymentsOwnBill)
{
    // Two open bills of one payee: each row marks its own, never the first of the payee.
    const Bill first = bill("Enel", "INV-1", now().addDays(1));
    const Bill second = bill("Enel", "INV-2", now().addDays(2));
    const std::vector<Bill> bills{first, second};
    EXPECT_EQ(ComingUp::payableBill(billPayment(second), bills, now()), second.id);
    EXPECT_EQ(ComingUp::payableBill(billPayment(first), bills, now()), first.id);
    EXPECT_EQ(ComingUp::rowDetail(billPayment(second), {{}, bills, {}}, context()).text,
              QString::fromUtf8("due Tue · INV-2"));

    struct Case {
        const char *what;
        MoneyWatch::Outgoing item;
        std::vector<Bill> bills;
        bool shown;
    };
    const Bill soon = bill("Acea", "A-1", now().addDays(2));
    const Bill later = bill("Acea", "A-2", now().addDays(4));
    const Bill paid = bill("Tim", "T-1", now().addDays(1), true);
    const Case cases[] = {
        {"due the day after tomorrow at this time", billPayment(soon), {soon}, true},
        {"due in four days", billPayment(later), {later}, false},
        {"already paid", billPayment(paid), {paid}, false},
        {"its bill has left the list", billPayment(soon), {later}, false},
        {"a payment naming no bill of its own", pay("bill:Acea", "Acea", 40, now().addDays(1), Kind::Bill), {soon}, false},
        {"not a bill", pay("exp:acea", "Acea", 40, now().addDays(1)), {soon}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ComingUp::payableBill(c.item, c.bills, now()).has_value(), c.shown) << c.what;
}

TEST(ComingUpRows, DayAmountAndTitleTexts)
{
    const Bill acea = bill("Acea", "A-1", at(2026, 12, 21, 9));
    const QList<MoneyWatch::Outgoing> outgoing{
        billPayment(acea),
        pay("exp:gas", "Gas", std::nullopt, at(2026, 12, 24, 9)),
        pay("sub:jp", "Nintendo", 1234.56, at(2027, 1, 5, 9), Kind::Subscription, "JPY"),
    };
    const QList<ComingUp::Row> rows = ComingUp::rows({outgoing, {acea}, {}}, context());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ((QStringList{rows[0].date, rows[1].date, rows[2].date}), (QStringList{"Dec 21", "Dec 24", "Jan 5"}));
    EXPECT_EQ((QStringList{rows[0].amount, rows[1].amount, rows[2].amount}), (QStringList{"€40.00", "", "¥1,235"}));
    EXPECT_EQ(rows[0].payable, acea.id);
    EXPECT_FALSE(rows[1].payable);
}

TEST(ComingUpDays, TodayAndTomorrowAreCalendarDaysAcrossClockChanges)
{
    struct Case {
        const char *what;
        QDateTime date;
        QDateTime reference;
        const char *label;
    };
    const Case cases[] = {
        // Rome moves to summer time on 29 March 2026: 23 hours from 23:30 to 23:30 next day.
        {"23 hours on, the next day", at(2026, 3, 29, 23, 30), at(2026, 3, 28, 23, 30), "tomorrow"},
        // Back on 25 October: 25 hours, still the next day.
        {"25 hours on, the next day", at(2026, 10, 25, 23, 30), at(2026, 10, 24, 23, 30), "tomorrow"},
        // Counted in seconds from midnight the short day's next morning would still be today, and
        // the long day's evening already tomorrow.
        {"just past the short day's midnight", at(2026, 3, 30, 0, 30), at(2026, 3, 29, 10), "tomorrow"},
        {"late on the long day", at(2026, 10, 25, 23, 30), at(2026, 10, 25, 10), "today"},
        {"a minute before midnight, today", at(2026, 12, 20, 23, 59), at(2026, 12, 20, 0, 1), "today"},
        {"two minutes on, across midnight", at(2026, 12, 21, 0, 1), at(2026, 12, 20, 23, 59), "tomorrow"},
        {"two days on", at(2026, 12, 22, 0, 1), at(2026, 12, 20, 23, 59), "Tue"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(relativeDayLabel(c.date, c.reference, QLocale("en_US")), c.label) << c.what;
    EXPECT_EQ(relativeDayLabel(at(2026, 12, 22), now(), QLocale("de_DE")), "Di.");
}

TEST(ComingUpClock, TheCardReadsAgainWhenSomethingWouldChange)
{
    const QDateTime midnight = at(2026, 12, 21, 0);
    EXPECT_EQ(ComingUp::nextChange({}, now()), midnight);
    // A payment 30 days and 10 minutes away comes into the window in 10 minutes.
    EXPECT_EQ(ComingUp::nextChange({pay("e", "E", 5, now().addSecs(2'592'000 + 600))}, now()), now().addSecs(600));
    // A bill three days and an hour away turns due soon just after an hour.
    EXPECT_EQ(ComingUp::nextChange({pay("b", "B", 5, now().addSecs(259'200 + 3600), Kind::Bill)}, now()),
              now().addSecs(3601));
    // The same for a payment that isn't a bill changes nothing before midnight.
    EXPECT_EQ(ComingUp::nextChange({pay("e", "E", 5, now().addSecs(259'200 + 3600))}, now()), midnight);
    // Past moments never count.
    EXPECT_EQ(ComingUp::nextChange({pay("b", "B", 5, now().addDays(1), Kind::Bill)}, now()), midnight);
}

TEST(ComingUpPeers, AmountsAndDaysAsBabelWritesThem)
{
    struct Case {
        double amount;
        const char *currency;
        const char *locale;
    };
    const Case cases[] = {{3, "EUR", "en_US"},     {1234.5, "EUR", "en_US"}, {12.99, "USD", "en_US"},
                          {7.1, "GBP", "en_GB"},   {3, "EUR", "de_DE"},      {1234.5, "EUR", "de_DE"},
                          {0.5, "EUR", "fr_FR"},   {98765.43, "EUR", "fr_FR"}};
    QString script = "from babel import Locale\nfrom babel.numbers import format_currency\nfrom babel.dates import format_date\nimport datetime\n";
    QStringList ours;
    for (const Case &c : cases) {
        script += QString("print(format_currency(%1, '%2', locale='%3'))\n").arg(c.amount, 0, 'g', 10).arg(QLatin1String(c.currency), QLatin1String(c.locale));
        ours << moneyStringFixed(c.amount, c.currency, 2, "", QLocale(c.locale));
    }
    const QDate days[] = {QDate(2026, 3, 5), QDate(2026, 12, 21), QDate(2027, 7, 30)};
    for (const char *locale : {"en_US", "de_DE", "fr_FR", "it_IT"})
        for (const QDate &d : days) {
            script += QString("print(format_date(datetime.date(%1, %2, %3), Locale.parse('%4').datetime_skeletons['MMMd'], locale='%4'))\n")
                          .arg(d.year())
                          .arg(d.month())
                          .arg(d.day())
                          .arg(QLatin1String(locale));
            ComingUp::Feed feed{{pay("a", "A", 1, QDateTime(d, QTime(12, 0)))}, {}, {}};
            const auto rows = ComingUp::rows(feed, context(QDateTime(d, QTime(9, 0)), locale));
            ours << (rows.isEmpty() ? QString() : rows.first().date);
        }
    QStringList theirs = python(script).split('\n');
    const auto plain = [](QString s) { return s.replace(QChar(0x00A0), ' ').replace(QChar(0x202F), ' '); };
    ASSERT_EQ(theirs.size(), ours.size()) << theirs.join('|').toStdString();
    for (qsizetype i = 0; i < ours.size(); ++i)
        EXPECT_EQ(plain(ours[i]), plain(theirs[i])) << i;
}
