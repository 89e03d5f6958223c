// Values logged on the phone: the four note kinds become hand logs in the health store under the
// request's id (sent again, still one), anything else is refused with the phone's words; `unlog`
// takes a note back by that id before it looks in Money.
#include "requests_support.h"

#include "healthstore/healthstore.h"
#include "phone/requests/notes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace mivel;
using namespace mivel::phone;

namespace {

LogEntry noteEntry(const char *kind, double value)
{
    LogEntry e;
    e.kind = QString::fromLatin1(kind);
    e.value = value;
    e.date = Instant(1773820800.0);
    return e;
}

std::optional<QString> lastError(fixture::Session &session, const QUuid &id)
{
    const QList<LinkEvent> events = session.events();
    EXPECT_EQ(events.size(), 1);
    const auto *finished = events.isEmpty() ? nullptr : events.first().as<event::Finished>();
    EXPECT_TRUE(finished && finished->id.value == id);
    return finished ? finished->error : QStringLiteral("no finished event");
}

} // namespace

TEST(PhoneNotes, TheFourKindsOnlyWithAValueOfZeroOrMore)
{
    const QUuid id = QUuid::createUuid();
    struct Case {
        const char *kind;
        double value;
        bool taken;
    };
    const Case cases[] = {
        {"water", 0, true},
        {"water", 500, true},
        {"mood", 4, true},
        {"caffeine", 63, true},
        {"supplement", 1, true},
        {"Mood", 4, false}, // exact
        {"steps", 4000, false},
        {"payment", 4, false},
        {"caffeine", -1, false},
        {"water", std::numeric_limits<double>::quiet_NaN(), false},
        {"water", std::numeric_limits<double>::infinity(), false},
    };
    for (const Case &c : cases) {
        const std::optional<health::HealthLog> log = phoneNote(id, noteEntry(c.kind, c.value));
        EXPECT_EQ(log.has_value(), c.taken) << c.kind << " " << c.value;
        if (log) {
            EXPECT_EQ(log->id, id);
            EXPECT_EQ(log->kind, QString::fromLatin1(c.kind));
            EXPECT_EQ(log->date.toSecsSinceEpoch(), 1773820800);
        }
    }
    LogEntry undated = noteEntry("water", 250);
    undated.date = Instant(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(phoneNote(id, undated));
}

TEST(PhoneNotes, ANoteIsKeptOnceAndUnlogTakesItBack)
{
    fixture::Stores f;
    health::HealthStore store(f.dir.filePath(QStringLiteral("health.json")));
    PhoneRequests::Stores stores = f.stores();
    stores.health = [&store] { return &store; };
    PhoneRequests requests(stores);
    fixture::Session session;
    const RequestHandler handle = requests.handler();

    const QUuid water = QUuid::createUuid();
    const request::Log log{water, noteEntry("water", 330)};
    ASSERT_TRUE(mivel::test::await(handle(log, session.computer, QUuid::createUuid())));
    EXPECT_EQ(lastError(session, water), std::nullopt);
    // Sent again after a restart (the handled ids are gone): still one log.
    PhoneRequests restarted(stores);
    ASSERT_TRUE(mivel::test::await(restarted.handler()(log, session.computer, QUuid::createUuid())));
    EXPECT_EQ(lastError(session, water), std::nullopt);
    ASSERT_EQ(store.data().logs.size(), 1);
    EXPECT_EQ(store.data().logs.first().id, water);
    EXPECT_EQ(f.changed, (QStringList{QStringLiteral("health"), QStringLiteral("health")}));
    // Read back from the file, as the next start would.
    EXPECT_EQ(health::HealthStore(f.dir.filePath(QStringLiteral("health.json"))).data().logs.size(), 1);

    const QUuid refused = QUuid::createUuid();
    ASSERT_TRUE(mivel::test::await(handle(request::Log{refused, noteEntry("Mood", 3)}, session.computer, QUuid::createUuid())));
    EXPECT_EQ(lastError(session, refused), unknownNoteText());
    EXPECT_EQ(store.data().logs.size(), 1);

    const QUuid unlogID = QUuid::createUuid();
    ASSERT_TRUE(mivel::test::await(handle(request::Unlog{unlogID, water}, session.computer, QUuid::createUuid())));
    EXPECT_EQ(lastError(session, unlogID), std::nullopt);
    EXPECT_TRUE(store.data().logs.isEmpty());
    EXPECT_TRUE(f.log.contains(QStringLiteral("a note taken back from the phone")));
}
