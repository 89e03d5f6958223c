// The tracker's issues in the work queue: the answer shapes the tool gives (prose first, bare
// arrays, "issues" or "nodes", states and priorities in two forms), due days as written, and the
// load's rules: nothing while not connected, one call per ten minutes (a failure too), one call
// at a time.
#include "work/trackerissues.h"

#include "support/coro.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::work;

namespace {

// Tuesday 10 March 2026, 12:00 UTC.
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

QStringList ids(const QList<Item> &items)
{
    QStringList out;
    for (const Item &item : items)
        out << item.id;
    return out;
}

} // namespace

TEST(TrackerIssuesParse, AnswerShapes)
{
    struct Case {
        const char *name;
        const char *text;
        QStringList ids;
    };
    const Case cases[] = {
        {"prose before an array", R"(Here are your issues:
[{"title":"Ship","identifier":"ENG-1"}])", {QStringLiteral("linear:ENG-1")}},
        {"issues", R"({"issues":[{"title":"A","identifier":"E-2"}]})", {QStringLiteral("linear:E-2")}},
        {"nodes without issues", R"({"nodes":[{"title":"B","identifier":"E-3"}]})", {QStringLiteral("linear:E-3")}},
        {"issues not a list, nodes beside", R"({"issues":{},"nodes":[{"title":"B"}]})", {}},
        {"a non-object in the list", R"([{"title":"A"},3])", {}},
        {"no JSON", "No issues assigned.", {}},
        {"not JSON after the bracket", "[oops", {}},
        {"no title, a title that isn't text", R"([{"identifier":"E-4"},{"title":5},{"title":"C"}])", {QStringLiteral("linear:C")}},
        {"done, canceled, duplicate left out",
         R"([{"title":"a","state":"Done"},{"title":"b","state":{"name":"CANCELED"}},{"title":"c","status":"cancelled"},{"title":"d","state":"Duplicate"},{"title":"e","state":"In Review"}])",
         {QStringLiteral("linear:e")}},
        {"same title, same id", R"([{"title":"Same"},{"title":"Same"}])", {QStringLiteral("linear:Same"), QStringLiteral("linear:Same")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(parseIssues(QString::fromUtf8(c.text), kNow, QLocale::c())), c.ids) << c.name;
}

TEST(TrackerIssuesParse, ReasonsScoresDueDaysAndLinks)
{
    const QList<Item> items = parseIssues(QStringLiteral(R"x([
        {"title":"Ship it","identifier":"ENG-12","state":{"name":"Backlog"},"priority":2,"dueDate":"2026-03-11","url":"https://linear.app/t/ENG-12"},
        {"title":"Review","identifier":"ENG-13","state":{"type":"started"},"status":"In Review","priority":{"value":1}},
        {"title":"Later","identifier":"","priority":4,"dueDate":"2026-03-20T00:00:00.000Z","url":"javascript:alert(1)"},
        {"title":"Late","priority":3,"dueDate":"2026-03-01"},
        {"title":"Bad date","dueDate":"soon"}])x"),
                                          kNow, QLocale::c());
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0].why, QStringLiteral("ENG-12 · Backlog · due Wednesday"));
    EXPECT_EQ(items[0].score, 75);
    EXPECT_EQ(items[0].minutes, 45);
    EXPECT_EQ(items[0].kind, ItemKind::Issue);
    EXPECT_EQ(items[0].url, QUrl(QStringLiteral("https://linear.app/t/ENG-12")));
    EXPECT_EQ(items[1].why, QStringLiteral("ENG-13 · In Review"));
    EXPECT_EQ(items[1].score, 75);
    EXPECT_EQ(items[2].id, QStringLiteral("linear:Later"));
    EXPECT_EQ(items[2].score, 45);
    EXPECT_EQ(items[2].why, QString());
    EXPECT_FALSE(items[2].url.has_value());
    EXPECT_EQ(items[3].why, QStringLiteral("due Sunday")); // overdue counts as due soon
    EXPECT_EQ(items[3].score, 65);
    EXPECT_EQ(items[4].score, 45);
}

// West of UTC the due day is still the day the tracker wrote, not the evening before.
TEST(TrackerIssuesParse, TheDueWeekdayIsTheWrittenDayInEveryZone)
{
    qputenv("TZ", "America/Los_Angeles");
    const QList<Item> items = parseIssues(QStringLiteral(R"([{"title":"x","identifier":"E-1","dueDate":"2026-03-11"}])"), kNow, QLocale::c());
    qunsetenv("TZ");
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].why, QStringLiteral("E-1 · due Wednesday"));
}

namespace {

struct FakeTracker {
    bool connected = true;
    int calls = 0;
    std::optional<QString> answer = QStringLiteral(R"([{"title":"A","identifier":"E-1"}])");
    std::chrono::milliseconds askedTimeout{0};
    int delay = 0; // ms before the answer

    std::shared_ptr<TrackerIssues> make()
    {
        return std::make_shared<TrackerIssues>([this] { return connected; },
                                               [this](std::chrono::milliseconds timeout) -> QCoro::Task<std::expected<QString, TrackerIssues::Failure>> {
                                                   ++calls;
                                                   askedTimeout = timeout;
                                                   if (delay > 0) {
                                                       QTimer timer;
                                                       timer.setSingleShot(true);
                                                       timer.start(delay);
                                                       co_await timer;
                                                   }
                                                   if (!answer)
                                                       co_return std::unexpected(TrackerIssues::Failure::Failed);
                                                   co_return *answer;
                                               });
    }
};

} // namespace

TEST(TrackerIssuesLoad, OneCallPerTenMinutesAFailureTooAndNoneWhileNotConnected)
{
    FakeTracker fake;
    fake.connected = false;
    auto tracker = fake.make();
    EXPECT_TRUE(test::await(TrackerIssues::load(tracker, kNow)).isEmpty());
    EXPECT_EQ(fake.calls, 0);

    fake.connected = true;
    fake.answer.reset();
    EXPECT_TRUE(test::await(TrackerIssues::load(tracker, kNow)).isEmpty());
    EXPECT_EQ(fake.calls, 1);
    EXPECT_EQ(fake.askedTimeout, std::chrono::seconds(30));
    // A failed call isn't repeated for ten minutes.
    fake.answer = QStringLiteral(R"([{"title":"A","identifier":"E-1"}])");
    EXPECT_TRUE(test::await(TrackerIssues::load(tracker, kNow.addSecs(599))).isEmpty());
    EXPECT_EQ(fake.calls, 1);
    EXPECT_EQ(ids(test::await(TrackerIssues::load(tracker, kNow.addSecs(600)))), QStringList{QStringLiteral("linear:E-1")});
    EXPECT_EQ(fake.calls, 2);
    // The kept answer, whole at every load within the ten minutes.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ids(test::await(TrackerIssues::load(tracker, kNow.addSecs(601 + i)))), QStringList{QStringLiteral("linear:E-1")});
    EXPECT_EQ(fake.calls, 2);
    // A call that fails later gives no issues, and none for the ten minutes after it.
    fake.answer.reset();
    EXPECT_TRUE(test::await(TrackerIssues::load(tracker, kNow.addSecs(1200))).isEmpty());
    EXPECT_EQ(fake.calls, 3);
    fake.answer = QStringLiteral(R"([{"title":"A","identifier":"E-1"}])");
    EXPECT_TRUE(test::await(TrackerIssues::load(tracker, kNow.addSecs(1799))).isEmpty());
    EXPECT_EQ(fake.calls, 3);
    // Signed out since: nothing, even with a fresh answer kept.
    fake.connected = false;
    EXPECT_TRUE(test::await(TrackerIssues::load(tracker, kNow.addSecs(1210))).isEmpty());
    EXPECT_EQ(fake.calls, 3);
}

TEST(TrackerIssuesLoad, OneCallAtATime)
{
    FakeTracker fake;
    fake.delay = 200;
    auto tracker = fake.make();
    auto first = TrackerIssues::load(tracker, kNow);
    // While the first call is under way a second load calls nothing.
    const QList<Item> during = test::await(TrackerIssues::load(tracker, kNow));
    EXPECT_TRUE(during.isEmpty());
    EXPECT_EQ(fake.calls, 1);
    EXPECT_EQ(ids(test::await(std::move(first))), QStringList{QStringLiteral("linear:E-1")});
    EXPECT_EQ(fake.calls, 1);
}
