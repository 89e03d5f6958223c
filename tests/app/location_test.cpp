#include "app/location.h"
#include "platform/fakelocationsource.h"
#include "support/coro.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace mivel;
using namespace std::chrono_literals;
using Authorization = LocationSource::Authorization;

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);

GeoFix fixAt(QDateTime when, double lat = 45.07, double lon = 7.69)
{
    return GeoFix{lat, lon, 1000, when};
}

// Starts current() and keeps its answer once it comes.
struct Call {
    std::optional<std::optional<GeoFix>> answer;
    // Answers reach the caller on a later turn of the event loop.
    [[nodiscard]] bool answered() { return answer || QTest::qWaitFor([this] { return answer.has_value(); }, 2000); }
};

QCoro::Task<void> ask(Location &location, std::shared_ptr<Call> call)
{
    call->answer = co_await location.current();
}

} // namespace

TEST(Location, WithoutPermissionAnswersNoneAndAsksNothing)
{
    for (Authorization state : {Authorization::NotDetermined, Authorization::Restricted, Authorization::Denied}) {
        FakeLocationSource source;
        source.state = state;
        source.last = fixAt(kNow);
        Location location(source);
        location.clock = [] { return kNow; };
        EXPECT_FALSE(test::await(location.current()));
        EXPECT_EQ(source.requests, 0);
        EXPECT_EQ(source.authorizationRequests, 0);
    }
}

TEST(Location, ReusesAFixUnderAnHourOld)
{
    FakeLocationSource source;
    Location location(source, 50ms);
    location.clock = [] { return kNow; };
    source.last = fixAt(kNow.addSecs(-59 * 60));
    EXPECT_EQ(test::await(location.current()), source.last);
    EXPECT_EQ(source.requests, 0);

    source.last = fixAt(kNow.addSecs(-61 * 60));
    auto call = std::make_shared<Call>();
    ask(location, call);
    EXPECT_EQ(source.requests, 1);
    const GeoFix fresh = fixAt(kNow, 52.52, 13.40);
    source.deliver({fixAt(kNow.addSecs(-5)), fresh});
    ASSERT_TRUE(call->answered());
    EXPECT_EQ(*call->answer, fresh); // the newest of the list
}

TEST(Location, CallersWaitingTogetherGetTheSameFix)
{
    FakeLocationSource source;
    Location location(source);
    auto first = std::make_shared<Call>();
    auto second = std::make_shared<Call>();
    ask(location, first);
    ask(location, second);
    EXPECT_EQ(source.requests, 2);
    EXPECT_EQ(location.waitingCount(), 2);
    const GeoFix fix = fixAt(QDateTime::currentDateTimeUtc());
    source.deliver({fix});
    ASSERT_TRUE(first->answered() && second->answered());
    EXPECT_EQ(*first->answer, fix);
    EXPECT_EQ(*second->answer, fix);
    EXPECT_EQ(location.waitingCount(), 0);
}

TEST(Location, ANeverAnsweredRequestEndsWithNoneForEveryone)
{
    FakeLocationSource source;
    Location location(source, 80ms);
    auto first = std::make_shared<Call>();
    auto second = std::make_shared<Call>();
    QElapsedTimer clock;
    clock.start();
    ask(location, first);
    QTest::qWait(30);
    ask(location, second); // joins before the first call's time-out fires
    ASSERT_TRUE(first->answered() && second->answered());
    EXPECT_FALSE(*first->answer);
    EXPECT_FALSE(*second->answer); // ended by the earlier time-out
    EXPECT_GE(clock.elapsed(), 70);
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST(Location, AFailureAnswersNoneAndALateFixFindsNobody)
{
    FakeLocationSource source;
    Location location(source, 60ms);
    auto call = std::make_shared<Call>();
    ask(location, call);
    source.fail(QStringLiteral("no network"));
    EXPECT_EQ(location.waitingCount(), 0);
    ASSERT_TRUE(call->answered());
    EXPECT_FALSE(*call->answer);
    source.deliver({fixAt(QDateTime::currentDateTimeUtc())});
    EXPECT_EQ(location.waitingCount(), 0);
    // The late fix is the next caller's cached answer.
    EXPECT_TRUE(test::await(location.current()));
    QTest::qWait(100); // the first call's time-out comes and finds nobody
    EXPECT_EQ(location.waitingCount(), 0);
}

TEST(Location, GoingAwayAnswersTheWaiters)
{
    FakeLocationSource source;
    auto location = std::make_unique<Location>(source);
    auto call = std::make_shared<Call>();
    ask(*location, call);
    location.reset();
    ASSERT_TRUE(call->answered());
    EXPECT_FALSE(*call->answer);
}
