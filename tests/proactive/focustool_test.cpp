// The focus tool: its arguments and answers as tables, bad types refused through the registry
// in words the model can act on, the session it starts (replaced, ended by its clock, stopped),
// and the hop to the session's thread when the tool is called from another.
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "proactive/focusrequest.h"
#include "proactive/focussession.h"
#include "proactive/focustool.h"
#include "support/coro.h"
#include "support/wait.h"
#include "tooltestsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace mivel;
using namespace mivel::test;

namespace {

const QDateTime kTen(QDate(2026, 3, 9), QTime(10, 0), Qt::UTC);

ToolArguments arguments(const char *json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

// A session on a clock the test moves, its tool, and a chat context that keeps the cards.
struct Rig {
    QDateTime now = kTen;
    FocusSession session{[this] { return now; }};
    std::shared_ptr<FocusTool> tool = std::make_shared<FocusTool>(session);
    std::shared_ptr<FakeToolContext> context = std::make_shared<FakeToolContext>();

    // Straight to the tool, as the registry would after its checks.
    ToolReply call(const char *json)
    {
        std::expected<ToolReply, ToolError> reply = await(tool->run(arguments(json), *context));
        EXPECT_TRUE(reply.has_value()) << json;
        return reply.value_or(ToolReply{});
    }
    // Through the registry, with its type checks.
    ToolReply callThroughRegistry(const char *json)
    {
        const ToolRegistry registry(QList<ToolPtr>{tool}, ToolRegistry::Connection::Local);
        return await(registry.run(QStringLiteral("focus"), arguments(json), context));
    }
};

QJsonObject replyObject(const ToolReply &reply)
{
    EXPECT_FALSE(reply.isError) << reply.text.toStdString();
    return QJsonDocument::fromJson(reply.text.toUtf8()).object();
}

QStringList listOf(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &v : value.toArray())
        list << v.toString();
    return list;
}

const QString kDefaultDetail = QStringLiteral("I'll nudge you if you drift to youtube.com, x.com, twitter.com, instagram.com…");

} // namespace

TEST(FocusTool, ArgumentsAndAnswers)
{
    struct Case {
        const char *json;
        const char *card;   // the done card's title; nullptr: none shown
        QString detail;     // the card's detail
        bool active;
        const char *remaining;
        QStringList distractions;
    };
    const QStringList builtIn = defaultDistractions();
    const Case cases[] = {
        // no action is a look at the session: no change, no card
        {R"({})", nullptr, {}, false, "", builtIn},
        {R"({"action":"status","minutes":30})", nullptr, {}, false, "", builtIn},
        // an action the tool doesn't have (a model asking to pause) changes nothing either
        {R"({"action":"pause"})", nullptr, {}, false, "", builtIn},
        {R"({"action":"Start"})", nullptr, {}, false, "", builtIn},
        // no minutes: 50
        {R"({"action":"start"})", "Focus for 50m", kDefaultDetail, true, "50m", builtIn},
        {R"({"action":" start "})", "Focus for 50m", kDefaultDetail, true, "50m", builtIn},
        // minutes held within 5 and 480, cut toward zero first
        {R"({"action":"start","minutes":3})", "Focus for 5m", kDefaultDetail, true, "5m", builtIn},
        {R"({"action":"start","minutes":-20})", "Focus for 5m", kDefaultDetail, true, "5m", builtIn},
        {R"({"action":"start","minutes":1000})", "Focus for 8h", kDefaultDetail, true, "8h", builtIn},
        {R"({"action":"start","minutes":1e300})", "Focus for 8h", kDefaultDetail, true, "8h", builtIn},
        {R"({"action":"start","minutes":29.9})", "Focus for 29m", kDefaultDetail, true, "29m", builtIn},
        {R"({"action":"start","minutes":"45"})", "Focus for 45m", kDefaultDetail, true, "45m", builtIn},
        {R"({"action":"start","minutes":90})", "Focus for 1h 30m", kDefaultDetail, true, "1h 30m", builtIn},
        // not a number: the default
        {R"({"action":"start","minutes":"soon"})", "Focus for 50m", kDefaultDetail, true, "50m", builtIn},
        // the user's own list; the ellipsis always ends the detail
        {R"({"action":"start","minutes":25,"distractions":["com.example.Game"]})", "Focus for 25m",
         QStringLiteral("I'll nudge you if you drift to com.example.Game…"), true, "25m", {"com.example.Game"}},
        {R"({"action":"start","distractions":[]})", "Focus for 50m", kDefaultDetail, true, "50m", builtIn},
        {R"({"action":"start","distractions":["", "  "]})", "Focus for 50m", kDefaultDetail, true, "50m", builtIn},
        // one text naming several, blanks and repeats: each name once
        {R"({"action":"start","distractions":"youtube.com, reddit.com"})", "Focus for 50m",
         QStringLiteral("I'll nudge you if you drift to youtube.com, reddit.com…"), true, "50m",
         {"youtube.com", "reddit.com"}},
        {R"({"action":"start","distractions":[" reddit.com ","","reddit.com","a.io","b.io","c.io"]})", "Focus for 50m",
         QStringLiteral("I'll nudge you if you drift to reddit.com, a.io, b.io, c.io…"), true, "50m",
         {"reddit.com", "a.io", "b.io", "c.io"}},
        // "stop" with nothing running still says it ended
        {R"({"action":"stop"})", "Focus ended", QString(), false, "", builtIn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        Rig rig;
        const QJsonObject reply = replyObject(rig.call(c.json));
        if (c.card) {
            ASSERT_EQ(rig.context->shown.size(), 1);
            const auto *done = rig.context->shown.first().as<Card::Done>();
            ASSERT_NE(done, nullptr);
            EXPECT_EQ(done->title, QString::fromUtf8(c.card));
            EXPECT_EQ(done->detail, c.detail);
            EXPECT_FALSE(done->undoID.has_value());
            EXPECT_TRUE(done->removed.isEmpty());
        } else {
            EXPECT_TRUE(rig.context->shown.isEmpty());
        }
        EXPECT_EQ(reply.value("active").toBool(!c.active), c.active);
        EXPECT_EQ(reply.value("remaining").toString(QStringLiteral("?")), QString::fromUtf8(c.remaining));
        EXPECT_EQ(listOf(reply.value("distractions")), c.distractions);
        EXPECT_EQ(reply.size(), 3);
        EXPECT_EQ(rig.session.focusUntil().has_value(), c.active);
    }
}

TEST(FocusTool, TheReplyIsSortedJsonWithSlashesAsTheyAre)
{
    Rig rig;
    const ToolReply reply = rig.call(R"({"action":"start","minutes":20,"distractions":["example.com/games"]})");
    EXPECT_EQ(reply.text, QStringLiteral(R"({"active":true,"distractions":["example.com/games"],"remaining":"20m"})"));
}

TEST(FocusTool, BadTypesAreErrorsTheModelCanActOn)
{
    struct Case {
        const char *json;
        const char *error;
    };
    const Case cases[] = {
        {R"({"action":5})", R"(focus wasn't run: "action" must be a text, not the number 5. Call it again with a text there.)"},
        {R"({"action":"start","minutes":"soon"})",
         R"(focus wasn't run: "minutes" must be a whole number, not the text "soon". Call it again with a whole number there.)"},
        {R"({"action":"start","minutes":true})",
         R"(focus wasn't run: "minutes" must be a whole number, not true. Call it again with a whole number there.)"},
        {R"({"action":"start","distractions":{"site":"youtube.com"}})",
         R"(focus wasn't run: "distractions" must be a list, not an object. Call it again with a list there.)"},
        {R"({"action":"start","distractions":["youtube.com",7]})",
         R"(focus wasn't run: "distractions[1]" must be a text, not the number 7. Call it again with a text there.)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        Rig rig;
        const ToolReply reply = rig.callThroughRegistry(c.json);
        EXPECT_TRUE(reply.isError);
        EXPECT_EQ(reply.text, QString::fromUtf8(c.error));
        EXPECT_FALSE(rig.session.focusUntil().has_value());
        EXPECT_TRUE(rig.context->shown.isEmpty());
    }
    // What the readers forgive passes: a number written as text, null as not given.
    Rig rig;
    const ToolReply reply = rig.callThroughRegistry(R"({"action":"start","minutes":"45","distractions":null})");
    EXPECT_FALSE(reply.isError) << reply.text.toStdString();
    EXPECT_EQ(rig.session.focusUntil(), kTen.addSecs(45 * 60));
    EXPECT_EQ(rig.session.distractions(), defaultDistractions());
}

TEST(FocusTool, ASessionIsReplacedEndsByItsClockAndKeepsItsList)
{
    Rig rig;
    rig.call(R"({"action":"start","minutes":50,"distractions":["reddit.com"]})");
    EXPECT_EQ(rig.session.focusUntil(), kTen.addSecs(50 * 60));
    EXPECT_EQ(rig.session.lastNudge(), FocusSession::distantPast());
    rig.session.setLastNudge(kTen.addSecs(60));

    // Starting again while it runs: a new end, a new list, the nudge clock reset.
    rig.now = kTen.addSecs(10 * 60);
    rig.call(R"({"action":"start","minutes":25})");
    EXPECT_EQ(rig.session.focusUntil(), kTen.addSecs(35 * 60));
    EXPECT_EQ(rig.session.distractions(), defaultDistractions());
    EXPECT_EQ(rig.session.lastNudge(), FocusSession::distantPast());

    rig.now = kTen.addSecs(34 * 60 + 30);
    EXPECT_EQ(replyObject(rig.call(R"({"action":"status"})")).value("remaining").toString(), "30s");

    // Its end passed: not active, and the look that found it so cleared it.
    rig.now = kTen.addSecs(35 * 60);
    const QJsonObject ended = replyObject(rig.call(R"({})"));
    EXPECT_FALSE(ended.value("active").toBool(true));
    EXPECT_EQ(ended.value("remaining").toString(QStringLiteral("?")), "");
    EXPECT_FALSE(rig.session.focusUntil().has_value());

    // "stop" ends a running one; the list of the last session is what a look reports.
    rig.call(R"({"action":"start","minutes":30,"distractions":["com.example.Game"]})");
    const QJsonObject stopped = replyObject(rig.call(R"({"action":"stop"})"));
    EXPECT_FALSE(stopped.value("active").toBool(true));
    EXPECT_FALSE(rig.session.focusUntil().has_value());
    EXPECT_EQ(listOf(replyObject(rig.call(R"({"action":"status"})")).value("distractions")),
              QStringList{"com.example.Game"});
    ASSERT_EQ(rig.context->shown.size(), 4);
    EXPECT_EQ(rig.context->shown.last().as<Card::Done>()->title, "Focus ended");
}

// Called from a thread of its own, the tool touches the session only on the session's thread.
TEST(FocusTool, TouchesTheSessionOnItsThreadOnly)
{
    QMutex lock;
    QSet<QThread *> clockThreads;
    FocusSession session([&] {
        QMutexLocker locked(&lock);
        clockThreads.insert(QThread::currentThread());
        return kTen;
    });
    const auto tool = std::make_shared<FocusTool>(session);
    FakeToolContext context;
    std::optional<ToolReply> reply;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        std::expected<ToolReply, ToolError> answer =
            QCoro::waitFor(tool->run(arguments(R"({"action":"start","minutes":20})"), context));
        reply = answer.value_or(ToolReply{QStringLiteral("failed"), true});
    }));
    worker->start();
    ASSERT_TRUE(test::waitUntil([&] { return worker->isFinished(); }));
    ASSERT_TRUE(reply.has_value());
    const QJsonObject answer = replyObject(*reply);
    EXPECT_TRUE(answer.value("active").toBool());
    EXPECT_EQ(answer.value("remaining").toString(), "20m");
    EXPECT_EQ(clockThreads, QSet<QThread *>{QThread::currentThread()});
    EXPECT_EQ(session.focusUntil(), kTen.addSecs(20 * 60));
}

TEST(FocusTool, IsListedAsTheCatalogueSays)
{
    FocusSession session;
    const FocusTool tool(session);
    EXPECT_TRUE(ToolCatalogue::check(tool).has_value());
    EXPECT_EQ(tool.risk(), Risk::Safe);
    EXPECT_FALSE(tool.readOnly());
    EXPECT_FALSE(tool.description().isEmpty());
    const auto asked = tool.confirmation(arguments(R"({"action":"start"})"));
    ASSERT_TRUE(asked.has_value());
    EXPECT_FALSE(asked->has_value());
    // The schema the model is given.
    const QJsonObject schema = tool.schema();
    EXPECT_EQ(schema.value("type"), "object");
    EXPECT_EQ(schema.value("required").toArray(), QJsonArray{"action"});
    const QJsonObject properties = schema.value("properties").toObject();
    EXPECT_EQ(properties.keys(), (QStringList{"action", "distractions", "minutes"}));
    EXPECT_EQ(properties.value("action").toObject().value("enum").toArray(), (QJsonArray{"start", "stop", "status"}));
    EXPECT_EQ(properties.value("minutes").toObject().value("type"), "integer");
    const QJsonObject list = properties.value("distractions").toObject();
    EXPECT_EQ(list.value("type"), "array");
    EXPECT_EQ(list.value("items").toObject().value("type"), "string");
}

TEST(FocusRequest, ReadsWhatTheModelSent)
{
    using A = FocusRequest::Action;
    struct Case {
        const char *json;
        FocusRequest request;
    };
    const Case cases[] = {
        {R"({})", {A::Status, 50, {}}},
        {R"({"action":"stop","minutes":10})", {A::Stop, 10, {}}},
        {R"({"action":"start","minutes":4.99})", {A::Start, 5, {}}},
        {R"({"action":"start","minutes":480.9})", {A::Start, 480, {}}},
        {R"({"action":"start","minutes":-1e308})", {A::Start, 5, {}}},
        {R"({"action":"start","minutes":"1e3"})", {A::Start, 480, {}}},
        {R"({"action":"start","minutes":"inf"})", {A::Start, 50, {}}},
        {R"({"action":"start","minutes":"nan"})", {A::Start, 50, {}}},
        {R"({"action":["start"]})", {A::Status, 50, {}}},
        {R"({"distractions":["a.com\tb.com\n", 3, "a.com"]})", {A::Status, 50, {"a.com", "b.com"}}},
        // any kind of space parts names, a no-break space too
        {R"({"distractions":"x.com\u00a0y.com\u2003z.com"})", {A::Status, 50, {"x.com", "y.com", "z.com"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(readFocusRequest(arguments(c.json)), c.request);
    }
}
