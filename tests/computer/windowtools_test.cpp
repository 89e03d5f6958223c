// The app and window tools against a double of the window manager: the apps listed, quitting
// with its confirmation and undo (and apps that don't quit), hiding, and the layouts.

#include "agent/tooltestsupport.h"
#include "app/undoservices.h"
#include "computer/apptools.h"
#include "computer/arrangewindows.h"
#include "platform/fakewindowcontrol.h"
#include "support/coro.h"

#include <gtest/gtest.h>

namespace mivel {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::FakeToolContext;

constexpr qint32 kOwnPid = 1;

RunningApp app(qint32 pid, const QString &name, const QString &id, bool installed = true, int windows = 1)
{
    RunningApp a;
    a.pid = pid;
    a.name = name;
    a.appId = id;
    a.installed = installed;
    for (int i = 0; i < windows; ++i)
        a.windows << AppWindow{quint64(pid * 100 + i), name, QRect(10, 10, 300, 200), false};
    return a;
}

// Records what it was asked to open; names in `installed` open.
class RecordingOpener final : public AppOpener
{
public:
    QStringList installed;
    QList<UndoJournal::Reopen> asked;
    QCoro::Task<std::expected<void, QString>> reopen(UndoJournal::Reopen what) override
    {
        asked << what;
        if (what.app && !installed.contains(*what.app))
            co_return std::unexpected(QStringLiteral("no installed app is called %1").arg(*what.app));
        co_return std::expected<void, QString>{};
    }
};

class ApprovedContext : public FakeToolContext
{
public:
    std::optional<ConfirmRequest> approvedRequest() const override { return approved; }
    std::optional<ConfirmRequest> approved;
};

struct Fixture {
    Fixture()
    {
        windows.apps = {app(kOwnPid, QStringLiteral("Mivel"), QStringLiteral("mivel")),
                        app(10, QStringLiteral("Visual Studio Code"), QStringLiteral("code")),
                        app(11, QStringLiteral("Code"), QStringLiteral("org.example.Code")),
                        app(12, QStringLiteral("Firefox"), QStringLiteral("firefox"), true, 2),
                        app(13, QStringLiteral("Notes"), QStringLiteral("notes-helper"), false)};
        windows.apps[3].active = true;
    }
    ToolReply run(const MivanTool &tool, const ToolArguments &arguments)
    {
        auto result = await(tool.run(arguments, context));
        return result ? *result : ToolReply{result.error().message, true};
    }
    FakeWindowControl windows;
    RecordingOpener opener;
    ApprovedContext context;
};

ToolArguments appsArg(const QStringList &names)
{
    return ToolArguments{{QStringLiteral("apps"), QJsonArray::fromStringList(names)}};
}

TEST(RunningApps, ListsEveryAppButMivelWithTheFrontOneMarked)
{
    Fixture fx;
    fx.windows.apps[2].windows.first().hidden = true;
    RunningAppsTool tool(fx.windows, kOwnPid);
    EXPECT_EQ(fx.run(tool, {}).text, QStringLiteral("{\"apps\":[\"Visual Studio Code\",\"Code\",\"Firefox\",\"Notes\"]}"));
    ASSERT_EQ(fx.context.shown.size(), 1);
    const auto *list = fx.context.shown.first().as<Card::ListCard>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title, QStringLiteral("Open apps"));
    EXPECT_EQ(list->subtitle, QStringLiteral("4"));
    EXPECT_EQ(list->rows[1].subtitle, QStringLiteral("Hidden"));
    EXPECT_EQ(list->rows[2].subtitle, QStringLiteral("In front"));
    EXPECT_EQ(list->rows[2].open, QStringLiteral("firefox"));
    EXPECT_EQ(list->rows[3].open, std::nullopt); // nothing installed to open
}

TEST(WindowTools, RefuseWithTheReasonWhenWindowsCantBeReached)
{
    Fixture fx;
    fx.windows.why = QStringLiteral("This is a Wayland session.");
    RunningAppsTool running(fx.windows, kOwnPid);
    QuitAppsTool quit(fx.windows, kOwnPid, 0ms);
    ArrangeWindowsTool arrange(fx.windows, &fx.opener, kOwnPid);
    EXPECT_EQ(fx.run(running, {}), (ToolReply{fx.windows.why, true}));
    EXPECT_EQ(quit.confirmation(appsArg({QStringLiteral("Firefox")})).error().message, fx.windows.why);
    EXPECT_EQ(fx.run(arrange, {{QStringLiteral("layout"), QStringLiteral("split")}}), (ToolReply{fx.windows.why, true}));
}

TEST(QuitApps, AsksWithTheAppsItFound)
{
    Fixture fx;
    QuitAppsTool tool(fx.windows, kOwnPid, 0ms);
    EXPECT_EQ(tool.confirmation(appsArg({})).error().message, QStringLiteral("Which apps?"));
    EXPECT_EQ(tool.confirmation(appsArg({QStringLiteral("Mivel"), QStringLiteral("Safari")})).error().message,
              QStringLiteral("None of those apps are open."));
    const auto one = tool.confirmation(appsArg({QStringLiteral("firefox")}));
    ASSERT_TRUE(one && *one);
    EXPECT_EQ((*one)->title, QStringLiteral("Quit Firefox?"));
    EXPECT_EQ((*one)->items, QStringList{QStringLiteral("Firefox")});
    EXPECT_EQ((*one)->confirmLabel, QStringLiteral("Quit"));
    // An app named exactly "code" wins over one whose name merely contains it; one named twice
    // is listed once.
    const auto two = tool.confirmation(appsArg({QStringLiteral("code"), QStringLiteral("notes"), QStringLiteral("CODE")}));
    ASSERT_TRUE(two && *two);
    EXPECT_EQ((*two)->title, QStringLiteral("Quit 2 apps?"));
    EXPECT_EQ((*two)->items, (QStringList{QStringLiteral("Visual Studio Code"), QStringLiteral("Notes")}));
}

TEST(QuitApps, QuitsRecordsReopeningAndReportsAppsThatStayed)
{
    Fixture fx;
    fx.windows.refusesToQuit << 12;
    QuitAppsTool tool(fx.windows, kOwnPid, 50ms);
    const ToolArguments arguments = appsArg({QStringLiteral("Firefox"), QStringLiteral("code"), QStringLiteral("Notes")});
    fx.context.approved = **tool.confirmation(arguments);
    const ToolReply reply = fx.run(tool, arguments);
    EXPECT_EQ(reply.text, QStringLiteral("{\"quit\":[\"Visual Studio Code\",\"Notes\"],\"still_open\":[\"Firefox\"]}"));
    EXPECT_EQ(fx.windows.closed, (QList<qint32>{12, 10, 13}));
    const auto *done = fx.context.shown.first().as<Card::Done>();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->title, QStringLiteral("Quit 2 apps"));
    EXPECT_EQ(done->detail, QStringLiteral("Visual Studio Code, Notes. Still open (it may be asking to save): Firefox"));
    ASSERT_TRUE(done->undoID);
    // Only what quit and can be started again is reopened on undo.
    const auto entry = fx.context.journal().entry(*done->undoID);
    ASSERT_TRUE(entry && entry->reopen);
    EXPECT_EQ(*entry->reopen, (QList<UndoJournal::Reopen>{{QString(), QStringLiteral("code")}}));
}

TEST(QuitApps, QuitsOnlyWhatTheUserApproved)
{
    Fixture fx;
    QuitAppsTool tool(fx.windows, kOwnPid, 0ms);
    ConfirmRequest approved;
    approved.title = QStringLiteral("Quit Notes?");
    approved.items = QStringList{QStringLiteral("Notes")};
    fx.context.approved = approved;
    const ToolReply reply = fx.run(tool, appsArg({QStringLiteral("Notes"), QStringLiteral("Firefox")}));
    EXPECT_EQ(reply.text, QStringLiteral("{\"quit\":[\"Notes\"]}"));
    EXPECT_EQ(fx.windows.closed, QList<qint32>{13});
    EXPECT_FALSE(fx.context.shown.first().as<Card::Done>()->undoID); // Notes can't be started again
}

// Two open apps of one name: the question names the window, and only the one agreed to quits.
TEST(QuitApps, TwoAppsOfOneNameAreToldApartByTheirWindows)
{
    Fixture fx;
    fx.windows.apps = {app(20, QStringLiteral("XTerm"), QStringLiteral("debian-xterm")),
                       app(21, QStringLiteral("XTerm"), QStringLiteral("debian-xterm"))};
    fx.windows.apps[0].windows.first().title = QStringLiteral("build");
    fx.windows.apps[1].windows.first().title = QStringLiteral("notes");
    QuitAppsTool tool(fx.windows, kOwnPid, 0ms);
    const ToolArguments arguments = appsArg({QStringLiteral("xterm")});
    const auto request = tool.confirmation(arguments);
    ASSERT_TRUE(request && *request);
    EXPECT_EQ((*request)->title, QString::fromUtf8("Quit XTerm \u2014 build?"));
    fx.context.approved = **request;
    EXPECT_EQ(fx.run(tool, arguments).text, QString::fromUtf8("{\"quit\":[\"XTerm \u2014 build\"]}"));
    EXPECT_EQ(fx.windows.closed, QList<qint32>{20});
}

TEST(HideOtherApps, HidesAllButTheFrontAndTheKeptApp)
{
    Fixture fx;
    HideOtherAppsTool tool(fx.windows, kOwnPid);
    EXPECT_EQ(fx.run(tool, {{QStringLiteral("keep"), QStringLiteral("studio")}}).text,
              QStringLiteral("{\"hidden\":[\"Code\",\"Notes\"]}"));
    EXPECT_EQ(fx.windows.activated, QList<qint32>{10});
    EXPECT_FALSE(fx.windows.hidden.contains(kOwnPid));
    EXPECT_FALSE(fx.windows.hidden.contains(12));
    // Nothing left to hide.
    fx.windows.apps = {app(12, QStringLiteral("Firefox"), QStringLiteral("firefox"))};
    fx.windows.apps[0].active = true;
    EXPECT_EQ(fx.run(tool, {}).text, QStringLiteral("{\"hidden\":[]}"));
}

TEST(LayoutFrames, SplitTheWorkArea)
{
    const QRect area(0, 0, 1280, 800);
    EXPECT_EQ(layoutFrames(QStringLiteral("left"), area), QList<QRect>{QRect(0, 0, 636, 800)});
    EXPECT_EQ(layoutFrames(QStringLiteral("right"), area), QList<QRect>{QRect(644, 0, 636, 800)});
    EXPECT_EQ(layoutFrames(QStringLiteral("center"), area), QList<QRect>{QRect(192, 80, 896, 640)});
    EXPECT_EQ(layoutFrames(QStringLiteral("grid"), area),
              (QList<QRect>{QRect(0, 0, 636, 396), QRect(644, 0, 636, 396), QRect(0, 404, 636, 396),
                            QRect(644, 404, 636, 396)}));
    EXPECT_EQ(layoutFrames(QStringLiteral("split"), area), (QList<QRect>{QRect(0, 0, 636, 800), QRect(644, 0, 636, 800)}));
    EXPECT_EQ(layoutFrames(QStringLiteral("Grid"), area), QList<QRect>{area});
    // A panel on top: the work area starts lower, and so do the frames.
    EXPECT_EQ(layoutFrames(QStringLiteral("left"), QRect(0, 30, 1280, 770)), QList<QRect>{QRect(0, 30, 636, 770)});
}

TEST(ArrangeWindows, PlacesFoundAppsAndStartsTheOthers)
{
    Fixture fx;
    fx.opener.installed << QStringLiteral("Writer");
    ArrangeWindowsTool tool(fx.windows, &fx.opener, kOwnPid);
    const ToolArguments arguments{{QStringLiteral("layout"), QStringLiteral("split")},
                                  {QStringLiteral("apps"), QJsonArray{QStringLiteral("Writer"), QStringLiteral("fire"),
                                                                      QStringLiteral("notes")}}};
    EXPECT_EQ(fx.run(tool, arguments).text,
              QStringLiteral("{\"arranged\":[\"Firefox\",\"Notes\"],\"layout\":\"split\",\"opening\":[\"Writer\"]}"));
    EXPECT_EQ(fx.windows.framesSet,
              (QList<QPair<quint64, QRect>>{{1200, QRect(0, 0, 636, 800)}, {1300, QRect(644, 0, 636, 800)}}));

    // Nothing running: started, and asked to come back.
    Fixture again;
    again.opener.installed << QStringLiteral("Writer");
    ArrangeWindowsTool second(again.windows, &again.opener, kOwnPid);
    EXPECT_EQ(again.run(second, {{QStringLiteral("apps"), QStringLiteral("Writer")}}).text,
              QStringLiteral("Those apps aren't open yet; I've opened them. Ask again in a moment."));
    EXPECT_TRUE(again.run(second, {{QStringLiteral("apps"), QStringLiteral("Nothing Such")}}).isError);
}

TEST(ArrangeWindows, ANameGivenTwiceTakesTwoAppsOfThatName)
{
    Fixture fx;
    fx.windows.apps = {app(20, QStringLiteral("XTerm"), QStringLiteral("debian-xterm")),
                       app(21, QStringLiteral("XTerm"), QStringLiteral("debian-xterm")),
                       app(22, QStringLiteral("Firefox"), QStringLiteral("firefox"))};
    ArrangeWindowsTool tool(fx.windows, &fx.opener, kOwnPid);
    const ToolArguments arguments{{QStringLiteral("layout"), QStringLiteral("grid")},
                                  {QStringLiteral("apps"), QJsonArray{QStringLiteral("xterm"), QStringLiteral("xterm"),
                                                                      QStringLiteral("xterm")}}};
    EXPECT_EQ(fx.run(tool, arguments).text, QStringLiteral("{\"arranged\":[\"XTerm\",\"XTerm\"],\"layout\":\"grid\"}"));
    EXPECT_EQ(fx.windows.framesSet,
              (QList<QPair<quint64, QRect>>{{2000, QRect(0, 0, 636, 396)}, {2100, QRect(644, 0, 636, 396)}}));
    EXPECT_TRUE(fx.opener.asked.isEmpty());
}

TEST(ArrangeWindows, DefaultsToTheFrontAppMaximizedAndEchoesTheLayout)
{
    Fixture fx;
    fx.windows.apps[3].windows.first().hidden = true;
    ArrangeWindowsTool tool(fx.windows, &fx.opener, kOwnPid);
    EXPECT_EQ(fx.run(tool, {{QStringLiteral("layout"), QStringLiteral("full")}}).text,
              QStringLiteral("{\"arranged\":[\"Firefox\"],\"layout\":\"full\"}"));
    // The shown window (not the minimised one) takes the whole work area.
    EXPECT_EQ(fx.windows.framesSet, (QList<QPair<quint64, QRect>>{{1201, QRect(0, 0, 1280, 800)}}));
}

} // namespace
} // namespace mivel
