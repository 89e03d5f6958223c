// The work queue's rules over small inputs: which agents, meetings, promises, mails and projects become
// items with which reasons and scores, snoozes and items put first, the order; the stored rules
// (seconds since 2001, both members required); the project list's merging and colours; and the
// short texts.
#include "work/workcommand.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::work;

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 3, 18), QTime(14, 0), Qt::UTC);

double at(const QDateTime &time)
{
    return double(time.toMSecsSinceEpoch()) / 1000.0;
}

AgentProcess agent(std::int32_t pid, const QString &kind, bool working, double waitedSeconds, const QString &folder = QStringLiteral("atlas"))
{
    AgentProcess a;
    a.pid = pid;
    a.kind = kind;
    a.folder = folder;
    a.folderPath = QStringLiteral("/home/me/") + folder;
    a.status.working = working;
    a.status.since = at(kNow) - waitedSeconds;
    return a;
}

LooseEnd mail(const QString &id, const QString &person, double daysAgo, const QString &subject = QString())
{
    LooseEnd end;
    end.id = id;
    end.person = person;
    end.address = person.toLower() + QStringLiteral("@example.org");
    end.subject = subject;
    end.received = kNow.addMSecs(qint64(-daysAgo * 86400 * 1000));
    return end;
}

Project quietProject(const QString &name, double daysQuiet, double hours, std::optional<int> changed = std::nullopt)
{
    Project p;
    p.name = name;
    p.path = QStringLiteral("/home/me/") + name;
    p.hours = hours;
    p.last = kNow.addSecs(qint64(-daysQuiet * 86400));
    p.changed = changed;
    return p;
}

} // namespace

TEST(WorkQueue, EachSourceGivesItsItemOrNone)
{
    struct Case {
        const char *name;
        Inputs inputs;
        QStringList ids; // in order
        QStringList whys;
        QList<double> scores;
    };
    const QDateTime today = kNow.toLocalTime().date().startOfDay();
    brief::Promise overdue;
    overdue.text = QStringLiteral("I'll send the draft");
    overdue.to = QStringLiteral("Anna");
    overdue.at = kNow.addDays(-1);
    overdue.due = today.addSecs(-3600);
    brief::Promise plain;
    plain.text = QStringLiteral("I'll look at it");
    plain.at = kNow;
    const std::vector<Case> cases = {
        {"an agent waiting 59 s gives nothing", {kNow, {agent(1, "Claude Code", false, 59)}, {}, {}, {}}, {}, {}, {}},
        {"at 60 s it is the next move", {kNow, {agent(1, "Claude Code", false, 60)}, {}, {}, {}}, {"agent:1"}, {"atlas · waiting 1 min"}, {90 + 60.0 / 180}},
        {"after half an hour the score stays 100", {kNow, {agent(1, "Codex", false, 7200)}, {}, {}, {}}, {"agent:1"}, {"atlas · waiting 2 h"}, {100}},
        {"a working agent and this app's own give nothing",
         {kNow, {agent(1, "Claude Code", true, 9000), agent(2, "Mivel", false, 9000)}, {}, {}, {}}, {}, {}, {}},
        {"an agent without a folder is 'an agent'", {kNow, {agent(3, "Codex", false, 600, QString())}, {}, {}, {}}, {"agent:3"}, {"an agent · waiting 10 min"}, {90 + 600.0 / 180}},
        {"a mail of 23 hours waits since today", {kNow, {}, {mail("m1", "Bob", 23.0 / 24, "Budget")}, {}, {}}, {"person:m1"}, {"waiting since today · Budget"}, {55 + 5 * 23.0 / 24}},
        {"after one day", {kNow, {}, {mail("m1", "Bob", 1)}, {}, {}}, {"person:m1"}, {"waiting 1 day"}, {60}},
        {"after 2.5 days", {kNow, {}, {mail("m1", "Bob", 2.5)}, {}, {}}, {"person:m1"}, {"waiting 2 days"}, {67.5}},
        {"after a week the score stops at 85", {kNow, {}, {mail("m1", "Bob", 7)}, {}, {}}, {"person:m1"}, {"waiting 7 days"}, {85}},
        {"an overdue promise", {kNow, {}, {}, {overdue}, {}}, {"promise:" + brief::promiseKey(overdue.text, overdue.to)}, {"you said this to Anna · overdue"}, {84}},
        {"a promise to nobody named", {kNow, {}, {}, {plain}, {}}, {"promise:" + brief::promiseKey(plain.text, plain.to)}, {"you said this"}, {50}},
        {"a project quiet for 3 days 23 hours is not listed", {kNow, {}, {}, {}, {quietProject("atlas", 3 + 23.0 / 24, 2)}}, {}, {}, {}},
        {"at 4 days it is, with its uncommitted files", {kNow, {}, {}, {}, {quietProject("atlas", 4, 2, 3)}}, {"project:/home/me/atlas"}, {"nothing for 4 days · 3 files changed, not committed"}, {39}},
        {"at 12 days the score stops at 45", {kNow, {}, {}, {}, {quietProject("atlas", 12, 2, 0)}}, {"project:/home/me/atlas"}, {"nothing for 12 days"}, {45}},
        {"a project with under an hour and no tokens is never listed", {kNow, {}, {}, {}, {quietProject("atlas", 9, 0.5)}}, {}, {}, {}},
        {"empty inputs", {kNow, {}, {}, {}, {}}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        const QList<Item> items = queue(c.inputs, {});
        QStringList ids, whys;
        for (const Item &item : items) {
            ids << item.id;
            whys << item.why;
        }
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_EQ(whys, c.whys) << c.name;
        for (qsizetype i = 0; i < std::min(items.size(), c.scores.size()); ++i)
            EXPECT_NEAR(items[i].score, c.scores[i], 1e-9) << c.name;
    }
}

namespace {

brief::Event meeting(const QString &uid, double startsIn, const QString &title = QStringLiteral("Standup"))
{
    brief::Event e;
    e.uid = uid;
    e.start = kNow.addMSecs(qint64(startsIn * 1000));
    e.end = e.start.addSecs(1800);
    e.id = brief::eventId(uid, e.start);
    e.title = title;
    return e;
}

} // namespace

TEST(WorkQueue, MeetingsFromFortyFiveMinutesBeforeToFiveAfterTheirStart)
{
    struct Case {
        const char *name;
        brief::Event event;
        const char *why; // nullptr: no item
        double score;
        const char *age;
    };
    brief::Event allDay = meeting("a", 600);
    allDay.allDay = true;
    brief::Event free = meeting("f", 600);
    free.busy = false;
    brief::Event placed = meeting("p", 600);
    placed.place = QStringLiteral("Room 4");
    brief::Event call = meeting("c", -60);
    call.join = QStringLiteral("https://meet.google.com/abc-defg-hij");
    const brief::Event untitled = meeting("u", 0, QString());
    // Time the work page kept for deep work, read back from the calendar: the user's own time,
    // nothing to prepare for.
    brief::Event kept = meeting("k", 1800, QStringLiteral("Deep work · atlas · Mivel"));
    kept.notes = QStringLiteral("Kept free by Mivel from your Work page.");
    brief::Event keptWithDetail = kept;
    keptWithDetail.notes = QStringLiteral("Finish the parser\r\nKept free by Mivel from your Work page.\n");
    brief::Event mentions = meeting("m", 1800, QStringLiteral("Review"));
    mentions.notes = QStringLiteral("Kept free by Mivel from your Work page. Moved to a meeting by Ana.");
    const Case cases[] = {
        {"46 minutes ahead is too early", meeting("e", 2760), nullptr, 0, ""},
        {"45 minutes ahead it shows at 85", meeting("e", 2700), "starts in 45 min", 85, "in 45 min"},
        {"ten minutes ahead, with its place", placed, "starts in 10 min · Room 4", 85 + 10 * 2100.0 / 2700, "in 10 min"},
        {"at its start", untitled, "now", 95, "now"},
        {"a minute in, on a call", call, "now · on a call", 85 + 10 * 2760.0 / 2700, "now"},
        {"five minutes in it is gone", meeting("g", -300), nullptr, 0, ""},
        {"an all-day event is no meeting", allDay, nullptr, 0, ""},
        {"nor is time kept free", free, nullptr, 0, ""},
        {"nor time the page kept", kept, nullptr, 0, ""},
        {"nor kept time with a line of its own", keptWithDetail, nullptr, 0, ""},
        {"notes that only mention it are a meeting's", mentions, "starts in 30 min", 85 + 10 * 900.0 / 2700, "in 30 min"},
    };
    for (const Case &c : cases) {
        Inputs inputs;
        inputs.now = kNow;
        inputs.events = {c.event};
        const QList<Item> items = queue(inputs, {});
        if (!c.why) {
            EXPECT_TRUE(items.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(items.size(), 1) << c.name;
        EXPECT_EQ(items[0].kind, ItemKind::Meeting) << c.name;
        EXPECT_EQ(items[0].id, QStringLiteral("event:") + c.event.id) << c.name;
        EXPECT_EQ(items[0].why, QString::fromUtf8(c.why)) << c.name;
        EXPECT_NEAR(items[0].score, c.score, 1e-9) << c.name;
        EXPECT_EQ(items[0].age(kNow), QString::fromUtf8(c.age)) << c.name;
        EXPECT_EQ(items[0].group(), Group::Now) << c.name;
        EXPECT_EQ(items[0].title, c.event.title.isEmpty() ? QStringLiteral("A meeting") : c.event.title) << c.name;
    }
    // A meeting starting now goes before an agent that has waited a minute, after one waiting long.
    Inputs both;
    both.now = kNow;
    both.events = {untitled};
    both.agents = {agent(1, "Claude Code", false, 60), agent(2, "Codex", false, 3600)};
    const QList<Item> items = queue(both, {});
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].id, QStringLiteral("agent:2"));
    EXPECT_EQ(items[1].kind, ItemKind::Meeting);
}

TEST(WorkQueue, AJoinLinkOpensOnlyAsTheWebOrAHandledScheme)
{
    const auto handled = [](const QString &scheme) { return scheme == QLatin1String("zoommtg"); };
    struct Case {
        const char *join;
        bool opens;
    };
    const Case cases[] = {
        {"https://meet.google.com/abc-defg-hij", true},
        {"  https://zoom.us/j/123  ", true},
        {"http://example.org/call", true},
        {"zoommtg://zoom.us/join?confno=1", true},     // a handler is installed
        {"msteams://teams.microsoft.com/l/x", false},  // none is
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"https://", false},
        {"not a link", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(joinUrl(QString::fromUtf8(c.join), handled).has_value(), c.opens) << c.join;
    EXPECT_FALSE(joinUrl(std::nullopt, handled));
    // The queue itself opens the web only.
    EXPECT_FALSE(joinUrl(QStringLiteral("zoommtg://zoom.us/join?confno=1")));
}

TEST(WorkQueue, SnoozesHideUntilTheirTimeAndPinsLiftByRuleKey)
{
    Inputs inputs{kNow, {agent(7, "Claude Code", false, 120)}, {mail("a", "Anna", 1), mail("b", "Bob", 1)}, {}, {}};
    Rules until;
    until.snoozed.insert(QStringLiteral("person:a"), kNow); // up to now: shown again
    until.snoozed.insert(QStringLiteral("person:b"), kNow.addSecs(1));
    QStringList ids;
    for (const Item &item : queue(inputs, until))
        ids << item.id;
    EXPECT_EQ(ids, (QStringList{"agent:7", "person:a"}));

    Rules pinned;
    pinned.first.insert(QStringLiteral("bob@example.org"));
    const QList<Item> lifted = queue(inputs, pinned);
    ASSERT_EQ(lifted.size(), 3);
    EXPECT_EQ(lifted[1].id, QStringLiteral("person:b")); // 60 + 15 above Anna's 60
    EXPECT_TRUE(lifted[1].pinned);
    EXPECT_DOUBLE_EQ(lifted[1].score, 75);
    EXPECT_EQ(lifted[1].group(), Group::Today);
    EXPECT_EQ(lifted[2].group(), Group::Waiting);
    EXPECT_EQ(lifted[0].group(), Group::Now);

    // An agent put first by its folder path.
    Rules folder;
    folder.first.insert(QStringLiteral("/home/me/atlas"));
    EXPECT_TRUE(queue(inputs, folder).first().pinned);
}

TEST(WorkQueue, EqualScoresSortByTitleCaseFirstAndStably)
{
    Inputs inputs{kNow, {}, {mail("1", "bob", 1), mail("2", "Bob", 1), mail("3", "Anna", 1), mail("4", "Anna", 1)}, {}, {}};
    QStringList ids;
    for (const Item &item : queue(inputs, {}))
        ids << item.id;
    EXPECT_EQ(ids, (QStringList{"person:3", "person:4", "person:2", "person:1"}));
}

TEST(WorkRules, StoredFormAndWhatIsRefused)
{
    const std::optional<Rules> vector = decodeRules(R"({"first":[],"snoozed":{"x":0}})");
    ASSERT_TRUE(vector);
    EXPECT_EQ(vector->snoozed.value("x"), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));

    Rules rules;
    rules.first = {QStringLiteral("/home/me/atlas"), QStringLiteral("anna")};
    rules.snoozed.insert(QStringLiteral("person:a"), QDateTime(QDate(2026, 3, 18), QTime(17, 0, 0, 500), Qt::UTC));
    const QByteArray encoded = encodeRules(rules);
    EXPECT_EQ(decodeRules(encoded), rules);
    const QJsonObject object = QJsonDocument::fromJson(encoded).object();
    EXPECT_EQ(object.keys(), (QStringList{"first", "snoozed"}));

    for (const char *bad : {R"({"first":[]})", R"({"snoozed":{}})", R"({"first":[1],"snoozed":{}})", R"({"first":[],"snoozed":{"x":"soon"}})",
                            R"({"first":[],"snoozed":{"x":1e300}})", "[]", "", "{"})
        EXPECT_FALSE(decodeRules(bad)) << bad;
}

TEST(WorkProjects, MergedByKeySortedCutAndColouredApart)
{
    QList<ProjectSeen> seen{{"Web App", "", 3, 0},
                            {"web-app", "/home/me/web-app", 0, 1160},
                            {"atlas", "/home/me/atlas", 0, 0, 1, 1},
                            {"atlas", "/work/atlas", 0, 0, 1, 0}};
    const QList<Project> list = projects(seen, kNow);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, QStringLiteral("atlas"));
    EXPECT_EQ(list[0].agents, 2);
    EXPECT_EQ(list[0].waiting, 1);
    EXPECT_EQ(list[0].path, QStringLiteral("/home/me/atlas"));
    EXPECT_EQ(list[0].last, kNow);
    EXPECT_EQ(list[1].name, QStringLiteral("Web App"));
    EXPECT_EQ(list[1].path, QStringLiteral("/home/me/web-app"));
    EXPECT_EQ(list[1].tokens, 1160);
    EXPECT_DOUBLE_EQ(list[1].hours, 3);

    // Ten projects: the eight busiest stay; each colour differs; five names get five families.
    QList<ProjectSeen> many;
    for (int i = 0; i < 10; ++i)
        many << ProjectSeen{QStringLiteral("p%1").arg(i), QString(), double(i), 0};
    const QList<Project> kept = projects(many, kNow);
    ASSERT_EQ(kept.size(), 8);
    EXPECT_EQ(kept.first().name, QStringLiteral("p9"));
    EXPECT_EQ(kept.last().name, QStringLiteral("p2"));
    QSet<QString> colours;
    for (const Project &p : kept)
        colours.insert(*p.colour);
    EXPECT_EQ(colours.size(), 8);

    // One project alone keeps its preferred colour.
    Project lone;
    lone.name = QStringLiteral("abc");
    const QString preferred = lone.tint();
    EXPECT_EQ(preferred, QStringLiteral("#F59E0B")); // hash 304891, index 3
    EXPECT_EQ(*projects({{"abc", "", 1, 0}}, kNow).first().colour, preferred);
}

TEST(WorkTexts, KeysHashesAndDurations)
{
    EXPECT_EQ(projectKey(QStringLiteral("My-App 2")), QStringLiteral("myapp2"));
    EXPECT_EQ(projectKey(QStringLiteral("Café")), QStringLiteral("café"));
    EXPECT_EQ(nameHash(QStringLiteral("abc"), 7), 304891u);
    // Unsigned and wrapping: a long name never goes negative or traps.
    EXPECT_EQ(nameHash(QString(200, QLatin1Char('z')), 7) % 8, nameHash(QString(200, QLatin1Char('z')), 7) % 8u);
    const std::vector<std::pair<double, const char *>> durations = {
        {-5, "1 min"}, {0, "1 min"}, {89, "1 min"}, {90, "2 min"}, {3540, "59 min"}, {3570, "1 h"},
        {3900, "1 h 05"}, {7200, "2 h"}, {172799, "48 h"}, {172800, "2 days"}, {std::nan(""), "1 min"}};
    for (const auto &[seconds, text] : durations)
        EXPECT_EQ(durationText(seconds), QString::fromUtf8(text)) << seconds;

    Item person;
    person.kind = ItemKind::Person;
    person.person = mail("x", "Bob", 2 + 3.0 / 24);
    EXPECT_EQ(person.age(kNow), QStringLiteral("2 d"));
    person.person = mail("x", "Bob", 40.0 / 1440);
    EXPECT_EQ(person.age(kNow), QStringLiteral("40 min"));
    Item project;
    EXPECT_EQ(project.age(kNow), QString());
}
