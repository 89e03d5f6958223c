// Values logged on the phone: the four note kinds become hand logs in the health store under the
// request's id (sent again, still one), anything else is refused with the phone's words; `unlog`
// takes a note back by that id before it looks in Money. A choice for one of the day's
// suggestions is recorded by your day.
#include "requests_support.h"

#include "coach/userprofile.h"
#include "healthstore/healthstore.h"
#include "money/bills.h"
#include "morning/yourday.h"
#include "phone/requests/notes.h"
#include "proactive/outcomes.h"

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

// Only the four kinds, each with a value a day can hold: a mood from 1 to 5, water and caffeine
// up to a day's plausible amount, up to 100 doses of a supplement; what is refused leaves the
// store as it was.
TEST(PhoneNotes, TheFourKindsOnlyWithAValueADayCanHold)
{
    struct Case {
        const char *kind;
        double value;
        bool taken;
    };
    const Case cases[] = {
        {"water", 0, true},
        {"water", 500, true},
        {"water", 12000, true},
        {"mood", 3, true},
        {"mood", 1, true},
        {"mood", 5, true},
        {"caffeine", 2500, true},
        {"supplement", 1, true},
        {"supplement", 100, true},
        {"supplement", 101, false},
        {"supplement", 1e300, false},
        {"supplement", -1, false},
        {"Mood", 4, false}, // exact
        {"steps", 4000, false},
        {"payment", 4, false},
        {"caffeine", -1, false},
        {"caffeine", 2501, false},
        {"mood", 0, false},
        {"mood", 6, false},
        {"mood", 50, false},
        {"water", 12001, false},
        {"water", 1e300, false},
        {"water", std::numeric_limits<double>::quiet_NaN(), false},
        {"water", std::numeric_limits<double>::infinity(), false},
    };
    for (const Case &c : cases) {
        health::HealthStore store(std::nullopt);
        const QUuid id = QUuid::createUuid();
        const std::expected<void, QString> recorded = recordNote(store, id, noteEntry(c.kind, c.value));
        EXPECT_EQ(recorded.has_value(), c.taken) << c.kind << " " << c.value;
        const QList<health::HealthLog> logs = store.data().logs;
        ASSERT_EQ(logs.size(), c.taken ? 1 : 0) << c.kind << " " << c.value;
        if (c.taken) {
            EXPECT_EQ(logs.first().id, id);
            EXPECT_EQ(logs.first().kind, QString::fromLatin1(c.kind));
            EXPECT_EQ(logs.first().value, c.value);
            EXPECT_EQ(logs.first().date.toSecsSinceEpoch(), 1773820800);
        } else {
            EXPECT_FALSE(recorded.error().isEmpty());
        }
    }
    EXPECT_EQ(phoneNote(QUuid::createUuid(), noteEntry("mood", 50)).error(), QStringLiteral("Mood goes from 1 (low) to 5 (great)."));
    LogEntry undated = noteEntry("water", 250);
    undated.date = Instant(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(phoneNote(QUuid::createUuid(), undated));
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

// A choice for one of the day's suggestions: "done", "skipped" and "notForMe" on a suggestion the
// day shows are recorded as its answer (sent again, answered the same); "wouldDo", any other
// text and a key the day doesn't show are refused and record nothing.
TEST(PhoneChoices, TheThreeChoicesOnAShownSuggestionAreRecorded)
{
    struct Case {
        const char *choice;
        bool shownKey;
        std::optional<Outcomes::Choice> recorded;
    };
    const Case cases[] = {
        {"done", true, Outcomes::Choice::Done},
        {"skipped", true, Outcomes::Choice::Skipped},
        {"notForMe", true, Outcomes::Choice::NotForMe},
        {"wouldDo", true, std::nullopt},
        {"Done", true, std::nullopt},
        {"", true, std::nullopt},
        {"done", false, std::nullopt},
    };
    for (const Case &c : cases) {
        fixture::Stores f;
        Outcomes outcomes(std::nullopt);
        Bill due;
        due.id = QUuid::createUuid();
        due.payee = QStringLiteral("Enel");
        due.amount = 84.2;
        due.due = f.now.addDays(1);
        morning::YourDayModel model({&f.settings, &outcomes, [&](QDateTime at) {
                                         return morning::DayInput{at, UserProfile::load(f.settings), {due}, {}, 0};
                                     }, [&f] { return f.now; }});
        model.refresh(true);
        ASSERT_TRUE(mivel::test::waitUntil([&] { return !model.day().items.isEmpty(); }));
        const QString shown = model.day().items.first().key;
        const QString key = c.shownKey ? shown : QStringLiteral("bill:") + QUuid::createUuid().toString(QUuid::WithoutBraces);

        PhoneRequests::Stores stores = f.stores();
        stores.yourDay = [&model] { return &model; };
        PhoneRequests requests(stores);
        fixture::Session session;
        // Sent twice, as a phone that missed the reply does: the same answer each time.
        for (int sent = 0; sent < 2; ++sent) {
            const QUuid id = QUuid::createUuid();
            const request::Choose choose{id, key, QString::fromLatin1(c.choice)};
            ASSERT_TRUE(mivel::test::await(requests.handler()(choose, session.computer, QUuid::createUuid())));
            const std::optional<QString> error = lastError(session, id);
            if (c.recorded)
                EXPECT_EQ(error, std::nullopt) << c.choice << " sent " << sent + 1;
            else
                EXPECT_EQ(error, QStringLiteral("That suggestion isn't in today's plan any more.")) << c.choice;
            if (!c.recorded || c.recorded != Outcomes::Choice::Done)
                break; // another answer takes the suggestion off the day
        }
        EXPECT_EQ(outcomes.latest(shown), c.recorded) << c.choice;
        EXPECT_EQ(f.changed.isEmpty(), !c.recorded) << "a recorded choice reloads what shows the day";
    }
}
