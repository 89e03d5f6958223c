// Payments made with the phone: what a payment note must hold, the currency it is booked in, the
// same request sent again booking nothing, `unlog` leaving the payment standing without an error,
// and a ledger that can't be saved said so to the phone.
#include "requests_support.h"

#include "phone/requests/payments.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::phone;

namespace {

LogEntry paymentEntry(double value, std::optional<QString> note)
{
    LogEntry e;
    e.kind = QStringLiteral("payment");
    e.value = value;
    e.note = std::move(note);
    e.date = Instant(1773820800.5);
    return e;
}

const QUuid kPaid = QUuid::fromString(QStringLiteral("2C4D6E8F-0A1B-4C2D-9E3F-4A5B6C7D8E9F"));

std::optional<QString> finishedError(const QList<LinkEvent> &events, const QUuid &id)
{
    EXPECT_EQ(events.size(), 1);
    const auto *finished = events.isEmpty() ? nullptr : events.first().as<event::Finished>();
    EXPECT_TRUE(finished);
    if (!finished)
        return QStringLiteral("no finished event");
    EXPECT_EQ(finished->id.value, id);
    return finished->error;
}

} // namespace

TEST(PhonePayments, WhatAPaymentMustHold)
{
    const HomeRegion italy{QStringLiteral("IT"), {}};
    struct Case {
        const char *name;
        double value;
        std::optional<QString> note;
        std::optional<QString> currency; // none: refused
    };
    const QString cafe = QStringLiteral(R"({"merchant":" Caffè Nero \n"})");
    const QList<Case> cases{
        {"a merchant alone: the home currency", 4.5, cafe, QStringLiteral("EUR")},
        {"Swiss francs stay francs", 4.5, QStringLiteral(R"({"merchant":"Migros","currency":"CHF"})"), QStringLiteral("CHF")},
        {"a symbol read in the home region", 4.5, QStringLiteral(R"({"merchant":"Tesco","currency":"£"})"), QStringLiteral("GBP")},
        {"a currency nothing names", 4.5, QStringLiteral(R"({"merchant":"Shop","currency":"zorkmids"})"), std::nullopt},
        {"exactly the largest amount", kLargestPayment, cafe, std::nullopt},
        {"nothing paid", 0, cafe, std::nullopt},
        {"a negative amount", -3, cafe, std::nullopt},
        {"an infinite amount", std::numeric_limits<double>::infinity(), cafe, std::nullopt},
        {"no note", 4.5, std::nullopt, std::nullopt},
        {"not JSON", 4.5, QStringLiteral("Caffè Nero"), std::nullopt},
        {"a list, not an object", 4.5, QStringLiteral(R"(["merchant"])"), std::nullopt},
        {"no merchant", 4.5, QStringLiteral(R"({"card":"Visa"})"), std::nullopt},
        {"a merchant of spaces", 4.5, QStringLiteral(R"({"merchant":"   "})"), std::nullopt},
        {"a merchant of marks and tabs only", 4.5, QStringLiteral("{\"merchant\":\"\uFFFD**\\t\\t**.*...\"}"), std::nullopt},
        {"a merchant that isn't text", 4.5, QStringLiteral(R"({"merchant":12})"), std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<Expense> e = paymentExpense(paymentEntry(c.value, c.note), QStringLiteral("phone:X"), italy);
        ASSERT_EQ(e.has_value(), c.currency.has_value()) << c.name;
        if (!e)
            continue;
        EXPECT_EQ(e->currency, *c.currency) << c.name;
        EXPECT_DOUBLE_EQ(e->amount, -c.value) << c.name;
        EXPECT_EQ(e->ref, std::optional<QString>(QStringLiteral("phone:X"))) << c.name;
    }
    const std::optional<Expense> plain = paymentExpense(paymentEntry(4.5, cafe), QStringLiteral("phone:X"), italy);
    EXPECT_EQ(plain->source, std::optional<QString>(QStringLiteral("Apple Pay")));
    EXPECT_EQ(plain->merchant, QStringLiteral("Caffè Nero")) << "trimmed, otherwise as the phone sent it";
    EXPECT_EQ(paymentExpense(paymentEntry(1, QStringLiteral(R"({"merchant":"Phone link test"})")), QStringLiteral("phone:X"), italy)
                  ->merchant,
              QStringLiteral("Phone link test"));
    const std::optional<Expense> card = paymentExpense(
        paymentEntry(4.5, QStringLiteral(R"({"merchant":"Caffè Nero","card":"Visa ••42"})")), QStringLiteral("phone:X"), italy);
    EXPECT_EQ(card->source, std::optional<QString>(QStringLiteral("Apple Pay · Visa ••42")));
    const std::optional<Expense> notText = paymentExpense(
        paymentEntry(4.5, QStringLiteral(R"({"merchant":"Caffè Nero","card":7})")), QStringLiteral("phone:X"), italy);
    EXPECT_EQ(notText->source, std::optional<QString>(QStringLiteral("Apple Pay")));
}

TEST(PhonePayments, SentTwiceBooksOnceAndUnlogTakesItBack)
{
    fixture::Stores f;
    f.settings.setValue(QStringLiteral("life.region"), QStringLiteral("IT"));
    PhoneRequests requests(f.stores());
    fixture::Session session;
    const RequestHandler handle = requests.handler();
    const request::Log log{kPaid, paymentEntry(12.5, QStringLiteral(R"({"merchant":"Trattoria Roma","currency":"EUR"})"))};

    ASSERT_TRUE(mivel::test::await(handle(log, session.computer, QUuid::createUuid())));
    EXPECT_EQ(finishedError(session.events(), kPaid), std::nullopt);
    ASSERT_EQ(f.ledger.stored().size(), 1);
    EXPECT_EQ(f.ledger.stored().first().ref, std::optional<QString>(paymentRef(kPaid)));
    EXPECT_EQ(f.changed, QStringList{QStringLiteral("money")});

    // The phone sends it again (it didn't hear the answer), then again after a restart.
    ASSERT_TRUE(mivel::test::await(handle(log, session.computer, QUuid::createUuid())));
    EXPECT_EQ(finishedError(session.events(), kPaid), std::nullopt);
    PhoneRequests restarted(f.stores());
    ASSERT_TRUE(mivel::test::await(restarted.handler()(log, session.computer, QUuid::createUuid())));
    EXPECT_EQ(finishedError(session.events(), kPaid), std::nullopt);
    EXPECT_EQ(f.ledger.stored().size(), 1);
    EXPECT_TRUE(f.log.contains(QStringLiteral("payment from the phone was already there")));

    // `unlog` takes back notes only: the payment's expense stays in the ledger, and the answer is
    // the same, without an error, for the payment's id, sent twice, and for an id nothing holds.
    const QList<Expense> booked = f.ledger.stored();
    for (const QUuid &logged : {kPaid, kPaid, QUuid::createUuid()}) {
        const QUuid unlogID = QUuid::createUuid();
        ASSERT_TRUE(mivel::test::await(handle(request::Unlog{unlogID, logged}, session.computer, QUuid::createUuid())));
        EXPECT_EQ(finishedError(session.events(), unlogID), std::nullopt);
        EXPECT_EQ(f.ledger.stored().size(), 1) << "the expense stays";
        EXPECT_EQ(f.ledger.stored().first().id, booked.first().id);
    }
    EXPECT_EQ(f.log.count(QStringLiteral("a note taken back from the phone")), 3);
    EXPECT_EQ(f.changed, QStringList{QStringLiteral("money")}) << "nothing changed by the unlogs";

    // Sent once more afterwards, and after a restart: answered from the ledger, still one.
    ASSERT_TRUE(mivel::test::await(handle(log, session.computer, QUuid::createUuid())));
    EXPECT_EQ(finishedError(session.events(), kPaid), std::nullopt);
    PhoneRequests later(f.stores());
    ASSERT_TRUE(mivel::test::await(later.handler()(log, session.computer, QUuid::createUuid())));
    EXPECT_EQ(finishedError(session.events(), kPaid), std::nullopt);
    EXPECT_EQ(f.ledger.stored().size(), 1);
}

TEST(PhonePayments, APaymentStampedAheadOfThisComputersClockCountsAtOnce)
{
    // The phone stamps a payment with its own clock, here a few seconds ahead of this computer's:
    // the money page and today's figures asked right after count it, as the life page does.
    fixture::Stores f;
    f.settings.setValue(QStringLiteral("life.region"), QStringLiteral("IT"));
    PhoneRequests requests(f.stores());
    fixture::Session session;
    const RequestHandler handle = requests.handler();
    for (const double ahead : {0.0006, 2.5, 3600.0}) {
        const QUuid id = QUuid::createUuid();
        LogEntry entry = paymentEntry(18.4, QStringLiteral(R"({"merchant":"Trattoria Roma"})"));
        entry.date = Instant(double(f.now.toMSecsSinceEpoch()) / 1000.0 + ahead);
        ASSERT_TRUE(mivel::test::await(handle(request::Log{id, entry}, session.computer, QUuid::createUuid())));
        EXPECT_EQ(finishedError(session.events(), id), std::nullopt);
        EXPECT_LE(f.ledger.stored().last().date, f.now) << ahead << " s ahead: booked at this computer's now";
        f.now = f.now.addMSecs(1); // the phone asks right after

        ASSERT_TRUE(mivel::test::await(handle(request::Money{}, session.computer, QUuid::createUuid())));
        QList<LinkEvent> events = session.events();
        ASSERT_EQ(events.size(), 1);
        ASSERT_TRUE(events.first().as<event::Money>());
        EXPECT_DOUBLE_EQ(events.first().as<event::Money>()->snapshot.spent, 18.4 * double(f.ledger.stored().size()))
            << ahead << " s ahead";
        ASSERT_TRUE(mivel::test::await(handle(request::Today{}, session.computer, QUuid::createUuid())));
        events = session.events();
        ASSERT_EQ(events.size(), 1);
        ASSERT_TRUE(events.first().as<event::Today>());
        const TodaySnapshot &today = events.first().as<event::Today>()->snapshot;
        ASSERT_TRUE(today.spentMonth && today.spentToday) << ahead << " s ahead";
        EXPECT_NEAR(*today.spentMonth, 18.4 * double(f.ledger.stored().size()), 1e-9) << ahead << " s ahead";
        EXPECT_NEAR(*today.spentToday, *today.spentMonth, 1e-9) << ahead << " s ahead";
    }
}

TEST(PhonePayments, ALedgerThatCantBeSavedIsSaidSoAndKeepsNothing)
{
    fixture::Stores f;
    // A file where the ledger's folder should be: no save can be made, whoever runs the test.
    QFile inTheWay(f.dir.filePath(QStringLiteral("money")));
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    MoneyStore ledger(inTheWay.fileName() + QStringLiteral("/money.json"));
    PhoneRequests::Stores stores = f.stores();
    PhoneRequests::Stores onBroken{stores.settings, stores.life, ledger, stores.bills, stores.subscriptions};
    PhoneRequests requests(onBroken);
    fixture::Session session;
    const request::Log log{kPaid, paymentEntry(12.5, QStringLiteral(R"({"merchant":"Trattoria Roma"})"))};
    ASSERT_TRUE(mivel::test::await(requests.handler()(log, session.computer, QUuid::createUuid())));
    const std::optional<QString> error = finishedError(session.events(), kPaid);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->startsWith(QStringLiteral("That payment couldn't be saved"))) << error->toStdString();
    EXPECT_TRUE(ledger.stored().isEmpty()) << "the ledger is as it was";
}

TEST(PhonePayments, KindsThisComputerDoesntKeepAreLeftToTheLinkService)
{
    fixture::Stores f;
    PhoneRequests requests(f.stores());
    fixture::Session session;
    LogEntry water;
    water.kind = QStringLiteral("water");
    water.value = 250;
    const QList<LinkRequest> unanswered{request::Log{QUuid::createUuid(), water},
                                        request::Choose{QUuid::createUuid(), QStringLiteral("walk"), QStringLiteral("done")},
                                        request::EditMeal{QUuid::createUuid(), QUuid::createUuid(), {}}};
    for (const LinkRequest &r : unanswered) {
        EXPECT_FALSE(mivel::test::await(requests.handler()(r, session.computer, QUuid::createUuid()))) << r.caseName().toStdString();
        EXPECT_TRUE(session.events().isEmpty()) << r.caseName().toStdString();
    }
}
