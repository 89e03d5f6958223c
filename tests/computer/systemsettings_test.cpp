// system_settings against a double of the desktop: what each value does, the confirmation and
// the must-ask rule for every way of saying "off", the undo entry, and undo that reports a
// value that didn't go back.

#include "agent/tooltestsupport.h"
#include "agent/tools/toolcatalogue.h"
#include "app/undoer.h"
#include "computer/systemsettings.h"
#include "platform/fakedesktopsettings.h"
#include "support/coro.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace mivel {
namespace {

using test::await;
using test::FakeToolContext;

ToolArguments args(const QString &setting, const std::optional<QString> &value = std::nullopt)
{
    ToolArguments arguments{{QStringLiteral("setting"), setting}};
    if (value)
        arguments.insert(QStringLiteral("value"), *value);
    return arguments;
}

// A context in which the user approved what was asked.
class ApprovedContext : public FakeToolContext
{
public:
    std::optional<ConfirmRequest> approvedRequest() const override { return approved; }
    std::optional<ConfirmRequest> approved;
};

struct Fixture {
    FakeDesktopSettings desktop;
    SystemSettingsTool tool{desktop};
    ApprovedContext context;

    ToolReply run(const ToolArguments &arguments)
    {
        auto result = await(tool.run(arguments, context));
        if (!result)
            return ToolReply{result.error().message, true};
        return *result;
    }
};

TEST(VolumeLevel, ReadsTheNumberTheUserMeant)
{
    const QList<std::pair<QString, std::optional<int>>> cases{
        {QStringLiteral("50"), 50},      {QStringLiteral("50%"), 50},     {QStringLiteral(" 30 % "), 30},
        {QStringLiteral("250"), 100},    {QStringLiteral("-5"), 5},       {QStringLiteral("0"), 0},
        {QStringLiteral("42.6"), 43},    {QStringLiteral("1e300"), 100},  {QStringLiteral("99999999999999999999"), 100},
        {QStringLiteral("about 70"), 70}, {QStringLiteral("loud"), std::nullopt},
        {QStringLiteral("toggle"), std::nullopt}, {QString(), std::nullopt}};
    for (const auto &[text, level] : cases)
        EXPECT_EQ(volumeLevel(text), level) << text.toStdString();
}

TEST(SystemSettings, DarkModeTogglesAndRecordsTheOldValue)
{
    Fixture fx;
    const ToolReply reply = fx.run(args(QStringLiteral("dark_mode")));
    EXPECT_FALSE(reply.isError);
    EXPECT_EQ(reply.text, QStringLiteral("{\"dark_mode\":true}"));
    EXPECT_TRUE(fx.desktop.dark);
    ASSERT_EQ(fx.context.shown.size(), 1);
    const auto *done = fx.context.shown.first().as<Card::Done>();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->title, QStringLiteral("Dark mode on"));
    EXPECT_EQ(done->detail, QStringLiteral("Desktop setting"));
    ASSERT_TRUE(done->undoID);
    EXPECT_EQ(fx.context.named, QList<QUuid>{*done->undoID});
    const auto entry = fx.context.journal().entry(*done->undoID);
    ASSERT_TRUE(entry && entry->settings);
    EXPECT_EQ(*entry->settings, (QList<UndoJournal::SettingRestore>{{QStringLiteral("dark_mode"), QStringLiteral("off")}}));
}

TEST(SystemSettings, VolumeWhileMutedUnmutesAndUndoPutsBothBack)
{
    Fixture fx;
    fx.desktop.soundNow = {30, true};
    EXPECT_EQ(fx.run(args(QStringLiteral("volume"), QStringLiteral("70%"))).text, QStringLiteral("{\"volume\":70}"));
    EXPECT_EQ(fx.desktop.soundNow, (DesktopSettings::Sound{70, false}));
    ASSERT_EQ(fx.context.shown.size(), 1);
    const auto *done = fx.context.shown.first().as<Card::Done>();
    EXPECT_EQ(done->title, QStringLiteral("Volume 70%"));

    DesktopSettingRestorer restorer(fx.desktop);
    Undoer undoer(fx.context.journal(), Undoer::Services{nullptr, nullptr, &restorer, nullptr, nullptr});
    const auto report = await(undoer.undo(*done->undoID));
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->problems.isEmpty()) << report->message().toStdString();
    EXPECT_EQ(fx.desktop.soundNow, (DesktopSettings::Sound{30, true}));
    // Level first, then the mute.
    EXPECT_EQ(fx.desktop.calls.mid(fx.desktop.calls.size() - 2),
              (QStringList{QStringLiteral("volume=30"), QStringLiteral("mute=on")}));
}

TEST(SystemSettings, MuteToggleMutesAndUnknownWordsAreRefused)
{
    Fixture fx;
    EXPECT_EQ(fx.run(args(QStringLiteral("mute"))).text, QStringLiteral("{\"muted\":true}"));
    EXPECT_EQ(fx.context.shown.first().as<Card::Done>()->title, QStringLiteral("Sound muted"));
    EXPECT_EQ(fx.run(args(QStringLiteral("mute"), QStringLiteral("unmute"))).text, QStringLiteral("{\"muted\":false}"));
    const ToolReply bad = fx.run(args(QStringLiteral("mute"), QStringLiteral("sideways")));
    EXPECT_TRUE(bad.isError);
    EXPECT_FALSE(fx.desktop.soundNow.muted);
}

TEST(SystemSettings, BadNamesAndValuesChangeNothing)
{
    Fixture fx;
    const QList<std::pair<ToolArguments, QString>> cases{
        {args(QStringLiteral("Dark_Mode")), QStringLiteral("Unknown setting.")},
        {ToolArguments{}, QStringLiteral("Unknown setting.")},
        {args(QStringLiteral("volume"), QStringLiteral("loud")), QStringLiteral("volume needs a number 0-100.")},
        {args(QStringLiteral("volume")), QStringLiteral("volume needs a number 0-100.")},
        {args(QStringLiteral("dark_mode"), QStringLiteral("purple")), QStringLiteral("dark_mode needs on, off or toggle.")},
        {args(QStringLiteral("wifi"), QStringLiteral("maybe")), QStringLiteral("wifi needs on, off or toggle.")}};
    for (const auto &[arguments, message] : cases) {
        const ToolReply reply = fx.run(arguments);
        EXPECT_TRUE(reply.isError);
        EXPECT_EQ(reply.text, message);
    }
    EXPECT_FALSE(fx.desktop.dark);
    EXPECT_TRUE(fx.desktop.wifi);
    EXPECT_EQ(fx.desktop.soundNow, (DesktopSettings::Sound{40, false}));
    EXPECT_TRUE(fx.context.shown.isEmpty());
    EXPECT_TRUE(fx.context.journal().entries().isEmpty());
}

// Every spelling that turns Wi-Fi off (or may: a toggle) is put to the user, by the tool's own
// request and by the must-ask rule alike; only a clear "on" goes through unasked.
TEST(SystemSettings, EveryWayOfSayingOffAsksFirst)
{
    Fixture fx;
    const QStringList offs{QStringLiteral("off"),   QStringLiteral("OFF"),     QStringLiteral("false"),
                           QStringLiteral("0"),     QStringLiteral("no"),      QStringLiteral("disable"),
                           QStringLiteral("Disabled"), QStringLiteral(" off ")};
    for (const QString &value : offs) {
        const auto request = fx.tool.confirmation(args(QStringLiteral("wifi"), value));
        ASSERT_TRUE(request.has_value()) << value.toStdString();
        ASSERT_TRUE(request->has_value()) << value.toStdString();
        EXPECT_EQ((*request)->title, QStringLiteral("Turn Wi-Fi off?"));
        EXPECT_TRUE((*request)->destructive);
        EXPECT_TRUE(ToolCatalogue::mustAskReason(QStringLiteral("system_settings"), args(QStringLiteral("wifi"), value)))
            << value.toStdString();
    }
    for (const std::optional<QString> &value : {std::optional<QString>(QStringLiteral("toggle")), std::optional<QString>()}) {
        const auto request = fx.tool.confirmation(args(QStringLiteral("wifi"), value));
        ASSERT_TRUE(request.has_value() && request->has_value());
        EXPECT_TRUE(ToolCatalogue::mustAskReason(QStringLiteral("system_settings"), args(QStringLiteral("wifi"), value)));
    }
    const auto on = fx.tool.confirmation(args(QStringLiteral("wifi"), QStringLiteral("on")));
    ASSERT_TRUE(on.has_value());
    EXPECT_FALSE(on->has_value());
    // Any value the must-ask rule lets through unasked turns Wi-Fi on, never off.
    for (const QString &value : offs + QStringList{QStringLiteral("on"), QStringLiteral("true"), QStringLiteral("1"),
                                                   QStringLiteral("toggle"), QStringLiteral("maybe")})
        if (!ToolCatalogue::mustAskReason(QStringLiteral("system_settings"), args(QStringLiteral("wifi"), value))) {
            EXPECT_EQ(switchValue(value), Switch::On) << value.toStdString();
        }
}

TEST(SystemSettings, WifiOffRunsOnlyAfterTheUserAgreed)
{
    Fixture fx;
    const ToolReply refused = fx.run(args(QStringLiteral("wifi"), QStringLiteral("0")));
    EXPECT_TRUE(refused.isError);
    EXPECT_TRUE(fx.desktop.wifi);

    ConfirmRequest approved;
    approved.title = QStringLiteral("Turn Wi-Fi off?");
    fx.context.approved = approved;
    EXPECT_EQ(fx.run(args(QStringLiteral("wifi"), QStringLiteral("0"))).text, QStringLiteral("{\"wifi\":\"off\"}"));
    EXPECT_FALSE(fx.desktop.wifi);
    EXPECT_EQ(fx.context.shown.last().as<Card::Done>()->title, QStringLiteral("Wi-Fi off"));
    // A toggle while off turns it on without needing the OK.
    fx.context.approved.reset();
    EXPECT_EQ(fx.run(args(QStringLiteral("wifi"), QStringLiteral("toggle"))).text, QStringLiteral("{\"wifi\":\"on\"}"));
}

TEST(SystemSettings, ShowDesktopAndUnchangedValuesLeaveNoUndo)
{
    Fixture fx;
    EXPECT_EQ(fx.run(args(QStringLiteral("show_desktop"))).text, QStringLiteral("{\"shown\":\"desktop\"}"));
    EXPECT_EQ(fx.desktop.desktopShown, 1);
    fx.desktop.dark = true;
    EXPECT_EQ(fx.run(args(QStringLiteral("dark_mode"), QStringLiteral("on"))).text, QStringLiteral("{\"dark_mode\":true}"));
    EXPECT_TRUE(fx.context.shown.isEmpty());
    EXPECT_TRUE(fx.context.journal().entries().isEmpty());
}

TEST(SystemSettings, AFailedChangeIsReportedAndRecordsNothing)
{
    Fixture fx;
    fx.desktop.failing << QStringLiteral("volume");
    const ToolReply reply = fx.run(args(QStringLiteral("volume"), QStringLiteral("20")));
    EXPECT_TRUE(reply.isError);
    EXPECT_EQ(reply.text, QStringLiteral("volume refused"));
    EXPECT_TRUE(fx.context.journal().entries().isEmpty());
}

TEST(DesktopSettingRestorer, AValueThatDidNotGoBackIsAnError)
{
    FakeDesktopSettings desktop;
    DesktopSettingRestorer restorer(desktop);
    EXPECT_TRUE(await(restorer.restore(QStringLiteral("dark_mode"), QStringLiteral("on"))).has_value());
    EXPECT_TRUE(desktop.dark);

    desktop.ignoring << QStringLiteral("wifi");
    desktop.wifi = false;
    const auto wifi = await(restorer.restore(QStringLiteral("wifi"), QStringLiteral("on")));
    ASSERT_FALSE(wifi.has_value());
    EXPECT_EQ(wifi.error(), QStringLiteral("Wi-Fi didn't go back on."));

    desktop.failing << QStringLiteral("mute");
    EXPECT_EQ(await(restorer.restore(QStringLiteral("mute"), QStringLiteral("on"))).error(), QStringLiteral("mute refused"));
    EXPECT_EQ(await(restorer.restore(QStringLiteral("volume"), QStringLiteral("loud"))).error(),
              QStringLiteral("Mivel can't put the volume back to \"loud\"."));
    EXPECT_EQ(await(restorer.restore(QStringLiteral("brightness"), QStringLiteral("on"))).error(),
              QStringLiteral("Mivel can't put brightness back."));
}

TEST(DesktopSettingRestorer, AFailedUndoKeepsTheEntryOpen)
{
    Fixture fx;
    fx.run(args(QStringLiteral("dark_mode"), QStringLiteral("on")));
    const QUuid id = *fx.context.shown.first().as<Card::Done>()->undoID;
    fx.desktop.failing << QStringLiteral("dark_mode");
    DesktopSettingRestorer restorer(fx.desktop);
    UndoJournal &journal = fx.context.journal();
    Undoer undoer(journal, Undoer::Services{nullptr, nullptr, &restorer, nullptr, nullptr});
    const auto report = await(undoer.undo(id));
    // Whether as an error or a report with problems, the failure is never success.
    EXPECT_TRUE(!report || !report->problems.isEmpty());
    EXPECT_TRUE(fx.desktop.dark);
    // The entry stays open with the setting still to put back: Undo can be tried again.
    const auto open = journal.entry(id);
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->undone);
    ASSERT_TRUE(open->settings);
    ASSERT_EQ(open->settings->size(), 1);
    EXPECT_EQ(journal.lastUndoable().value_or(UndoJournal::Entry{}).id, id);

    // Once the desktop takes the change, the same entry undoes it and closes.
    fx.desktop.failing.clear();
    const auto again = await(undoer.undo(id));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->problems.isEmpty());
    EXPECT_FALSE(fx.desktop.dark);
    EXPECT_TRUE(journal.entry(id).value_or(UndoJournal::Entry{}).undone);
}

} // namespace
} // namespace mivel
