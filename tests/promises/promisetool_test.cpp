// The memory tools' promises tool over the promise finder, run through the tool registry as the
// chat runs it: the sure promises come as promise cards carrying the whole promise, and the
// model reads each one's task, words, person and area.

#include "memory/insights/openpromises.h"
#include "promises/promisepayload.h"
#include "promises/promisereader.h"
#include "promises/promisesource.h"

#include "agent/tooltestsupport.h"
#include "agent/tools/toolregistry.h"
#include "promisefakes.h"
#include "support/coro.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::promises;
using namespace mivel::test;

namespace {

struct NoMarks final : PromiseMarkReader {
    bool isPromiseSettled(const QString &, const QString &, const QDateTime &) const override { return false; }
    bool isPlaceMuted(const QString &) const override { return false; }
    bool isPromiseConfirmed(const QString &, const QString &, const QDateTime &) const override { return false; }
    double confidenceBar(const QDateTime &) const override { return 0.75; }
};

} // namespace

TEST(PromisesTool, CardsCarryTheWholePromise)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ReaderStores stores;
    FakeAI ai;
    ai.answerFor = [](const QString &prompt) -> std::optional<QString> {
        if (prompt.startsWith(QStringLiteral("Below is a conversation")))
            return QStringLiteral("{\"promises\":[\"I'll send you the slides\"]}");
        if (prompt.contains(QStringLiteral("made each promise below")))
            return QStringLiteral("{\"1\":{\"promise\":\"Send Anna the slides\",\"area\":\"work\",\"reply\":\"thanks!\"}}");
        return QStringLiteral("{\"same\":[]}");
    };
    PromiseReader reader(ai.ask(), stores.stores(), stores.clock());
    NoMarks marks;
    FinderServices services;
    services.screens = [now](QDateTime, int, std::function<bool(const MemoryHit &)> accept) -> QCoro::Task<QList<ScreenText>> {
        MemoryHit hit;
        hit.at = now.addSecs(-600);
        hit.app = QStringLiteral("Slack");
        hit.desktopId = QStringLiteral("slack");
        hit.title = QStringLiteral("Anna (DM) - Slack");
        QList<ScreenText> texts;
        if (accept(hit))
            texts << ScreenText{hit, QStringLiteral("Anna: slides?\nI'll send you the slides\nAnna: thanks!")};
        co_return texts;
    };
    services.enabled = [] { return true; };
    services.userName = [] { return QStringLiteral("Sam"); };
    services.reader = &reader;
    services.marks = &marks;
    auto source = std::make_shared<FoundPromises>(services, nullptr);
    const auto tool = std::make_shared<OpenPromises>(source);
    ToolRegistry registry({tool}, ToolRegistry::Connection::Local);
    auto context = std::make_shared<FakeToolContext>();
    const ToolReply reply = await(registry.run(QStringLiteral("promises"), QJsonObject{}, context));

    const QJsonObject answer = QJsonDocument::fromJson(reply.text.toUtf8()).object();
    const QJsonArray sure = answer.value(QStringLiteral("promises")).toArray();
    ASSERT_EQ(sure.size(), 1) << reply.text.toStdString();
    const QJsonObject entry = sure[0].toObject();
    EXPECT_EQ(entry.value(QStringLiteral("promise")).toString(), QStringLiteral("Send Anna the slides"));
    EXPECT_EQ(entry.value(QStringLiteral("their_words")).toString(), QStringLiteral("I'll send you the slides"));
    EXPECT_EQ(entry.value(QStringLiteral("to")).toString(), QStringLiteral("Anna"));
    EXPECT_EQ(entry.value(QStringLiteral("reply")).toString(), QStringLiteral("thanks!"));
    EXPECT_EQ(entry.value(QStringLiteral("area")).toString(), QStringLiteral("work"));

    ASSERT_EQ(context->shown.size(), 1);
    const auto *area = context->shown[0].as<Card::Area>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->kind, QStringLiteral("promise"));
    const std::optional<brief::Promise> carried = promiseFromPayload(area->payload);
    ASSERT_TRUE(carried.has_value());
    EXPECT_EQ(carried->clear, QStringLiteral("Send Anna the slides"));
    EXPECT_EQ(carried->bundleID, QStringLiteral("slack"));
    EXPECT_TRUE(carried->excerpt.contains(QStringLiteral("Anna: thanks!")));
    EXPECT_EQ(carried->author, QStringLiteral("Sam"));

    // Only promises to one person.
    const ToolReply other = await(registry.run(QStringLiteral("promises"), QJsonObject{{QStringLiteral("person"), QStringLiteral("Tomas")}}, context));
    EXPECT_TRUE(QJsonDocument::fromJson(other.text.toUtf8()).object().value(QStringLiteral("promises")).toArray().isEmpty());
}
