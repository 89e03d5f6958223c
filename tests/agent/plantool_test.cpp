// update_plan: reading the steps, the reply, the schema the model is given, and one live plan
// card per chat turn when the model calls it repeatedly.
#include "agent/chat/chat.h"
#include "agent/engines/toolhost.h"
#include "app/jsontext.h"
#include "agent/tools/plantool.h"
#include "agent/tools/registrytoolhost.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "chattestsupport.h"
#include "support/coro.h"
#include "tooltestsupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using Status = Card::Plan::Status;

namespace {

ToolArguments arguments(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

QJsonObject planCall(const QString &title, const QList<std::pair<QString, QString>> &steps)
{
    QJsonArray list;
    for (const auto &[step, status] : steps)
        list.append(QJsonObject{{QStringLiteral("title"), step}, {QStringLiteral("status"), status}});
    return QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("steps"), list}};
}

const QString kReply = QStringLiteral(
    R"({"note":"Keep going; update the plan as steps finish. Don't repeat the plan in text.","shown":true})");

} // namespace

TEST(UpdatePlan, ReadsTheStepsTheModelSent)
{
    struct Case {
        const char *json;
        std::optional<Card::Plan> plan;
    };
    const Case cases[] = {
        // a blank title leaves its step out
        {R"({"title":"Clean up","steps":[{"title":"Scan","status":"done"},{"title":"  ","status":"running"},
             {"title":"Trash","status":"pending"}]})",
         Card::Plan{"Clean up", {{"Scan", Status::Done}, {"Trash", Status::Pending}}}},
        // statuses are trimmed but matched exactly; anything else is pending
        {R"({"title":"  Trip  ","steps":[{"title":"a","status":" done "},{"title":"b","status":"Done"},
             {"title":"c","status":"finished"},{"title":"d"},{"title":"e","status":3},
             {"title":"f","status":"skipped"},{"title":"g","status":"failed"},{"title":"\n h \t","status":"running"}]})",
         Card::Plan{"Trip",
                    {{"a", Status::Done}, {"b", Status::Pending}, {"c", Status::Pending}, {"d", Status::Pending},
                     {"e", Status::Pending}, {"f", Status::Skipped}, {"g", Status::Failed}, {"h", Status::Running}}}},
        // no title, or a blank one: "Plan"; repeated steps are kept in order; one step is a plan
        {R"({"steps":[{"title":"x","status":"done"},{"title":"x","status":"pending"}]})",
         Card::Plan{"Plan", {{"x", Status::Done}, {"x", Status::Pending}}}},
        {R"({"title":"   ","steps":[{"title":"only"}]})", Card::Plan{"Plan", {{"only", Status::Pending}}}},
        {R"({"title":5,"steps":[{"title":"only"}]})", Card::Plan{"Plan", {{"only", Status::Pending}}}},
        // unusable step lists
        {R"({"title":"t","steps":[{"title":"a","status":"done"},"b"]})", std::nullopt},
        {R"({"title":"t","steps":[]})", std::nullopt},
        {R"({"title":"t"})", std::nullopt},
        {R"({"title":"t","steps":"a, b"})", std::nullopt},
        {R"({"title":"t","steps":{"title":"a"}})", std::nullopt},
        {R"({"title":"t","steps":[{"title":""},{"title":7},{"status":"done"}]})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdatePlan::planFrom(arguments(c.json)), c.plan) << c.json;
}

TEST(UpdatePlan, ShowsThePlanAndAnswersTheSameNote)
{
    const UpdatePlan tool;
    FakeToolContext context;
    const auto reply = await(tool.run(arguments(R"({"title":"Tidy","steps":[{"title":"Scan/sort","status":"running"}]})"),
                                      context));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, (ToolReply{kReply, false}));
    ASSERT_EQ(context.shown.size(), 1);
    EXPECT_EQ(context.shown.first(), (Card{Card::Plan{"Tidy", {{"Scan/sort", Status::Running}}}}));

    // Without a usable step nothing is shown and the model is told why.
    const auto failed = await(tool.run(arguments(R"({"title":"Tidy","steps":["Scan"]})"), context));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message, QStringLiteral("A plan needs steps."));
    EXPECT_EQ(context.shown.size(), 1);
}

TEST(UpdatePlan, IsTheCataloguesSafeReadOnlyToolWithItsSchema)
{
    const UpdatePlan tool;
    EXPECT_TRUE(ToolCatalogue::check(tool).has_value());
    EXPECT_EQ(tool.name(), QStringLiteral("update_plan"));
    EXPECT_EQ(tool.risk(), Risk::Safe);
    EXPECT_TRUE(tool.readOnly());
    EXPECT_TRUE(tool.description().startsWith(QStringLiteral("For any task with 3 or more steps, call this first")));
    EXPECT_EQ(jsonText(tool.schema()),
              QStringLiteral(R"({"properties":{"steps":{"items":{"properties":{"status":{"enum":["pending","running",)"
                             R"("done","failed","skipped"],"type":"string"},"title":{"type":"string"}},"required":)"
                             R"(["title","status"],"type":"object"},"type":"array"},"title":{"description":)"
                             R"("The task in a few words.","type":"string"}},"required":["title","steps"],)"
                             R"("type":"object"})"));
}

TEST(UpdatePlan, KeepsOnePlanCardPerTurnThroughTheRegistry)
{
    ChatFixture fx;
    ToolRegistry registry({std::make_shared<UpdatePlan>()}, ToolRegistry::Connection::Local, {});
    auto host = std::make_shared<RegistryToolHost>(registry, [&fx](const QString &token) { return fx.runs.context(token); });
    const QString name = QStringLiteral("update_plan");
    auto engine = std::make_shared<ScriptedChatEngine>(
        QList<ScriptStep>{
            ToolCallStep{"p1", name, planCall("Pack", {{"Find the list", "running"}, {"Check passport", "pending"}})},
            EngineEvent::text(QStringLiteral("Working on it.")),
            ToolCallStep{"p2", name, planCall("Pack for Rome", {{"Find the list", "done"}, {"Check passport", "running"}})},
            EngineEvent::finished(QStringLiteral("model-x"))},
        host);
    auto chat = fx.chat(engine);

    for (const QString &prompt : {QStringLiteral("Help me pack"), QStringLiteral("And again")}) {
        chat->send(prompt);
        ASSERT_TRUE(runUntil([&] { return !chat->isRunning(); }));
    }
    ASSERT_EQ(chat->turns().size(), 2);
    for (const TurnPtr &turn : chat->turns()) {
        QList<PlanState *> plans;
        for (const ChatItem &item : turn->items())
            if (PlanState *plan = item.planState())
                plans << plan;
        ASSERT_EQ(plans.size(), 1) << turn->prompt().toStdString();
        EXPECT_EQ(plans.first()->title(), QStringLiteral("Pack for Rome"));
        EXPECT_EQ(plans.first()->steps(), (QList<Card::Plan::Step>{{"Find the list", Status::Done},
                                                                  {"Check passport", Status::Running}}));
    }
    // Each turn has its own plan object.
    EXPECT_NE(chat->turns().at(0)->items().first().planState(), chat->turns().at(1)->items().first().planState());
    ASSERT_EQ(engine->record->replies.size(), 4);
    for (const ToolReply &reply : engine->record->replies)
        EXPECT_EQ(reply, (ToolReply{kReply, false}));
}
