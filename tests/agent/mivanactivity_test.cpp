// The what-the-assistant-did tool: its span of hours (never cast blindly from what the model
// sends), its card and its JSON reply.
#include "agent/chat/mivanactivity.h"
#include "agent/engines/toolhost.h"
#include "support/coro.h"
#include "tooltestsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

using namespace mivel;
using namespace mivel::test;

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'765'000'000, Qt::UTC);

std::shared_ptr<ActivityLog> logWith(int count, qint64 spacingSeconds, bool okAll = true)
{
    auto log = std::make_shared<ActivityLog>(std::nullopt);
    for (int i = count - 1; i >= 0; --i) {
        ActivityLog::Entry e;
        e.id = QUuid::createUuid();
        e.date = kNow.addSecs(-i * spacingSeconds - 1);
        e.tool = QStringLiteral("t");
        e.title = QStringLiteral("Did %1").arg(i);
        e.origin = QStringLiteral("Chat");
        e.ok = okAll || i % 2 == 0;
        log->add(e);
    }
    return log;
}

} // namespace

TEST(MivanActivityTool, HoursAreReadSoundly)
{
    struct Case {
        QJsonValue hours;
        qint64 expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {QJsonValue(QJsonValue::Undefined), 24},
        {0, 1},
        {1, 1},
        {-5, 1},
        {2.9, 2},
        {QStringLiteral("48"), 48},
        {QStringLiteral("abc"), 24},
        {QStringLiteral("nan"), 24},
        {QStringLiteral("inf"), 24},
        {inf, 24},
        {1e300, MivanActivity::kWholeLogHours},
        {QStringLiteral("1e300"), MivanActivity::kWholeLogHours},
        {-1e300, 1},
        {9.3e18, MivanActivity::kWholeLogHours},
    };
    for (const Case &c : cases) {
        ToolArguments args;
        if (!c.hours.isUndefined())
            args.insert(QStringLiteral("hours"), c.hours);
        EXPECT_EQ(MivanActivity::hoursFrom(args), c.expected) << QJsonDocument(QJsonArray{c.hours}).toJson().toStdString();
    }
}

TEST(MivanActivityTool, ShowsThirtyRowsAndRepliesWithFiftyActionsNewestFirst)
{
    auto log = logWith(70, 60, false);
    MivanActivity tool(log, [] { return kNow; });
    FakeToolContext context;
    const auto reply = await(tool.run(ToolArguments{}, context));
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(reply->isError);

    ASSERT_EQ(context.shown.size(), 1);
    const auto *card = context.shown.first().as<Card::ListCard>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title, QStringLiteral("What Mivel did"));
    EXPECT_EQ(card->subtitle, QStringLiteral("70"));
    EXPECT_EQ(card->symbol, QStringLiteral("checklist"));
    ASSERT_EQ(card->rows.size(), 30);
    EXPECT_EQ(card->rows.first().title, QStringLiteral("Did 0"));
    const auto &failedIcon = std::get<Card::ListCard::Icon::Symbol>(card->rows.at(1).icon.value);
    EXPECT_EQ(failedIcon.name, QStringLiteral("xmark"));
    EXPECT_EQ(failedIcon.tint, QStringLiteral("#EF4444"));
    EXPECT_FALSE(card->rows.first().open.has_value());

    const QJsonObject object = QJsonDocument::fromJson(reply->text.toUtf8()).object();
    const QJsonArray actions = object.value(QStringLiteral("actions")).toArray();
    ASSERT_EQ(actions.size(), 50);
    EXPECT_EQ(actions.first().toObject().value(QStringLiteral("what")).toString(), QStringLiteral("Did 0"));
    EXPECT_EQ(actions.at(1).toObject().value(QStringLiteral("ok")), QJsonValue(false));
    EXPECT_TRUE(reply->text.startsWith(QStringLiteral("{\"actions\":[{\"from\":\"Chat\",\"ok\":true,\"what\":\"Did 0\",\"when\":")));
}

TEST(MivanActivityTool, AnEmptySpanSaysNothingChanged)
{
    auto log = logWith(3, 7200);
    MivanActivity tool(log, [] { return kNow; });
    FakeToolContext context;
    ToolArguments args{{QStringLiteral("hours"), 1}};
    const auto reply = await(tool.run(args, context));
    ASSERT_TRUE(reply.has_value());
    const auto *card = context.shown.first().as<Card::ListCard>();
    EXPECT_EQ(card->subtitle, QStringLiteral("1"));

    auto empty = std::make_shared<ActivityLog>(std::nullopt);
    MivanActivity quiet(empty, [] { return kNow; });
    FakeToolContext other;
    const auto none = await(quiet.run(ToolArguments{}, other));
    EXPECT_EQ(none->text, QStringLiteral("{\"actions\":[]}"));
    EXPECT_EQ(other.shown.first().as<Card::ListCard>()->title, QStringLiteral("Mivel hasn't changed anything"));
    EXPECT_EQ(other.shown.first().as<Card::ListCard>()->subtitle, QStringLiteral("0"));
}

TEST(MivanActivityTool, DayTimeLabels)
{
    const QLocale c(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(12, 0));
    EXPECT_EQ(MivanActivity::dayTimeLabel(QDateTime(QDate(2026, 12, 17), QTime(9, 5)), now, c), QStringLiteral("09:05"));
    EXPECT_EQ(MivanActivity::dayTimeLabel(QDateTime(QDate(2026, 12, 16), QTime(9, 5)), now, c), QStringLiteral("Yesterday 09:05"));
    EXPECT_EQ(MivanActivity::dayTimeLabel(QDateTime(QDate(2026, 12, 18), QTime(9, 5)), now, c), QStringLiteral("Tomorrow 09:05"));
    EXPECT_EQ(MivanActivity::dayTimeLabel(QDateTime(QDate(2026, 12, 14), QTime(9, 5)), now, c), QStringLiteral("Mon, 14 Dec 09:05"));
}

TEST(MivanActivityTool, AFailedActionSaysWhatFailedNotJustItsTitle)
{
    auto log = std::make_shared<ActivityLog>(std::nullopt);
    ActivityLog::Entry failed;
    failed.date = kNow.addSecs(-5);
    failed.tool = QStringLiteral("trash_files");
    failed.title = QStringLiteral("Move 2 files to the Trash");
    failed.detail = QStringLiteral("Couldn't reach the Trash.\nMore lines");
    failed.origin = QStringLiteral("Chat");
    failed.ok = false;
    log->add(failed);
    ActivityLog::Entry worked = failed;
    worked.date = kNow.addSecs(-1);
    worked.id = QUuid::createUuid();
    worked.ok = true;
    worked.title = QStringLiteral("Moved 2 files to the Trash");
    log->add(worked);

    MivanActivity tool(log, [] { return kNow; });
    FakeToolContext context;
    const auto reply = await(tool.run(ToolArguments{}, context));
    ASSERT_TRUE(reply.has_value());
    const auto *card = context.shown.first().as<Card::ListCard>();
    ASSERT_EQ(card->rows.size(), 2);
    EXPECT_EQ(card->rows.at(0).subtitle, QStringLiteral("Chat"));
    EXPECT_EQ(card->rows.at(1).subtitle, QString::fromUtf8("Chat \u00b7 Failed: Couldn't reach the Trash."));
    const QJsonArray actions = QJsonDocument::fromJson(reply->text.toUtf8()).object().value(QStringLiteral("actions")).toArray();
    EXPECT_FALSE(actions.at(0).toObject().contains(QStringLiteral("error")));
    EXPECT_EQ(actions.at(1).toObject().value(QStringLiteral("error")).toString(), failed.detail);
}
