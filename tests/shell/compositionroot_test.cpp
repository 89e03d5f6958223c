#include "agent/engines/backgroundaiturns.h"
#include "agent/chat/activitylog.h"
#include "agent/chat/cardkinds.h"
#include "agent/chat/chat.h"
#include "agent/chat/chatundo.h"
#include "agent/chat/runregistry.h"
#include "agent/chat/savedchat.h"
#include "agent/chats/chatswindow.h"
#include "agent/chats/chatsmodel.h"
#include "shell/morningarea.h"
#include "day/briefcard.h"
#include <QQmlComponent>
#include <QQmlEngine>
#include "agent/engines/enginesettings.h"
#include "agent/qml/cardactions.h"
#include "agent/qml/cardviews.h"
#include "agent/chat/systemprompt.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "shell/conversationarea.h"
#include "shell/conversationwiring.h"
#include "shell/desktopservices.h"
#include "shell/appdelegate.h"
#include "shell/appsarea.h"
#include "shell/healtharea.h"
#include "healthstore/healthinsights.h"
#include "healthstore/healthstore.h"
#include "signals/signalmarks.h"
#include "app/eventsource.h"
#include "mail/filereading.h"
#include "mail/maillister.h"
#include "mail/understanding/mailrouting.h"
#include "mail/understanding/mailunderstander.h"
#include "mail/understanding/understandingstatus.h"
#include <QDir>
#include <QFile>
#include "intake/downloadswatch.h"
#include "shell/intakearea.h"
#include "shell/mailarea.h"
#include "shell/mcparea.h"
#include "life/cards/lifebento.h"
#include "life/lifemodel.h"
#include "shell/lifearea.h"
#include "shell/homearea.h"

#include <QPointer>
#include <QCoreApplication>
#include <QQuickItem>
#include "home/homehub.h"
#include "home/views/homesettings.h"
#include "life/page/qml/housebillsqml.h"
#include "life/page/qml/lifepageqml.h"
#include "paperwork/looseendsview.h"
#include "paperwork/ordersection.h"
#include "home/homesection.h"
#include "shell/moneyarea.h"
#include "shell/paperworkarea.h"
#include "paperwork/order.h"
#include "shell/monitorarea.h"
#include "intake/cleandesk/cleandeskcard.h"
#include "monitor/macmonitor.h"

#include <QQuickItem>
#include "shell/proactivearea.h"
#include "../agent/tooltestsupport.h"
#include "routines/qml/automationlist.h"
#include "proactive/notices.h"
#include "proactive/refreshes.h"
#include "proactive/proactive.h"
#include "routines/modestore.h"
#include "agent/panel/quickcommand.h"
#include "agent/panel/panelstate.h"
#include "agent/panel/qml/footermodel.h"
#include "agent/panel/qml/panelcontext.h"
#include "routines/routineexecution.h"
#include "routines/routinestore.h"
#include "support/wait.h"
#include "support/finditem.h"
#include "shell/onboardingarea.h"
#include "shell/statusmenu.h"
#include "platform/fakemailclient.h"
#include "voice/dictation.h"
#include "voice/snaplistener.h"
#include "onboarding/onboardingwindow.h"
#include "app/environment.h"
#include "money/bills.h"
#include "app/skeletondate.h"
#include "money/lockedfiles.h"
#include "money/moneystore.h"
#include "money/ratescache.h"
#include "money/moneytext.h"
#include "money/moneywatch.h"
#include "money/brands.h"
#include "money/subscription.h"
#include "money/subscriptiontools.h"
#include "agent/tools/toolcontext.h"
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QDirIterator>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include "shell/memoryarea.h"
#include "memory/insights/memorychatcards.h"
#include "memory/memorystore.h"
#include "shell/rootareas.h"
#include "shell/dashboardarea.h"
#include "shell/dayarea.h"
#include "agent/chat/turn.h"
#include "life/lifefeature.h"
#include "agent/sidechat/sidechat.h"
#include "shell/tripsarea.h"
#include "ui/linkopener.h"
#include "ui/uiservices.h"
#include "dashboard/dashboardwindow.h"
#include "shell/settingsarea.h"
#include "shell/voicearea.h"
#include "voice/meetingnotes.h"
#include "shell/documentsarea.h"
#include "paperwork/documentsection.h"
#include "shell/tripsarea.h"
#include "trips/tripprep.h"
#include "mail/mailitem.h"
#include "trips/tripspage.h"
#include "settings/settingswindow.h"

#include <QQuickWindow>
#include "app/updateinstaller.h"
#include "app/updates.h"
#include "mcp/socketserver.h"
#include "mcp/toolsocket.h"
#include "mcp/unixsocket.h"
#include "platform/fakeidletime.h"
#include "platform/memorysecretstore.h"
#include "platform/fakedesktopnotifications.h"
#include "platform/fakedesktopsettings.h"
#include "platform/fakewindowcontrol.h"
#include "support/loopbackserver.h"
#include "support/coro.h"
#include "support/testenv.h"
#include "shelldoubles.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QLocalSocket>
#include <QSet>

#include <gtest/gtest.h>
#include "support/wait.h"

using namespace mivel;

namespace {

// The root's shared parts on files of a test folder, with the conversation wired over them as
// the app wires it.
struct Root {
    // `controls`: doubles of the desktop's settings and the apps' windows, when the test has them.
    explicit Root(DesktopServices::Controls controls = {})
        : settings(folder.path() + "/config", "root.test")
        , journal(folder.file("undo.json"))
        , desktop(journal, settings, folder.file("facts.json"), controls)
        , engines(settings, std::make_shared<MemorySecretStore>())
        , conversation(desktop, runs, engines, std::make_shared<ActivityLog>(std::nullopt), nullptr)
    {
        conversation.installChatTools(ToolRegistry({}, ToolRegistry::Connection{}), [] { return false; });
    }

    test::TempFolder folder;
    SettingsStore settings;
    UndoJournal journal;
    RunRegistry runs;
    DesktopServices desktop;
    EngineSettings engines;
    ConversationWiring conversation;
};

Fact forgottenFact()
{
    return Fact{QUuid::createUuid(), QStringLiteral("The spare key is under the blue pot"),
                QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)};
}

} // namespace

// A fact forgotten from a chat comes back with the chat's Undo, as it does with the menu's.
TEST(CompositionRoot, UndoFromAChatRestoresAForgottenFact)
{
    Root root;
    const Fact fact = forgottenFact();
    const QUuid entry = root.journal.recordFacts(QStringLiteral("Forgot 1 fact"), {fact});
    ASSERT_TRUE(root.desktop.facts.all().isEmpty());

    ChatUndo &undo = root.conversation.chatPorts().undo;
    const std::expected<int, QString> undone = test::await(undo.undo(entry));
    ASSERT_TRUE(undone.has_value()) << undone.error().toStdString();
    EXPECT_EQ(*undone, 1);
    EXPECT_EQ(root.desktop.facts.all(), QList<Fact>{fact});
}

// The registry the conversation's wiring builds keeps calls that must always ask in front of
// the user, so a chat under "act" can't approve them by itself.
TEST(CompositionRoot, TheRegistryCarriesTheMustAskRule)
{
    Root root;
    ToolCatalogue catalogue;
    root.conversation.installTools(catalogue);
    const ToolRegistry registry = catalogue.build();
    ASSERT_TRUE(registry.services().mustAsk);
    EXPECT_EQ(registry.services().mustAsk("ui_click", {}),
              std::optional<QString>("it acts inside another app, which can run anything"));
    EXPECT_EQ(registry.services().mustAsk("storage_info", {}), std::nullopt);
    EXPECT_NE(registry.find("run_command"), nullptr);
    EXPECT_NE(registry.find("storage_info"), nullptr);
}

// A chat made with the wiring's parts is kept in the one archive the panel's history lists and
// deletes from.
TEST(CompositionRoot, ChatsAreKeptInTheArchiveTheHistoryLists)
{
    Root root;
    ASSERT_EQ(root.conversation.chatPorts().store, &root.conversation.archive());
    Chat chat(nullptr, root.journal, QString(), root.conversation.chatPorts());
    auto turn = std::make_shared<Turn>(QStringLiteral("Tidy the desktop"));
    turn->appendItem(ChatItem::text(QStringLiteral("Done.")));
    turn->setRunning(false);
    chat.setTurns({turn});
    ASSERT_TRUE(chat.save().has_value());

    const PanelServices panel = root.conversation.panelServices();
    ASSERT_TRUE(panel.history.loadChats);
    const QList<SavedChat> listed = panel.history.loadChats();
    EXPECT_TRUE(std::any_of(listed.cbegin(), listed.cend(), [&chat](const SavedChat &s) { return s.id == chat.chatID(); }));
    EXPECT_EQ(panel.mentions, &root.conversation.mentions());
}

// Every chat of the app (the panel's, the chats window's, the side chat's, a routine's) is made
// with the wiring's parts, and so plays the desktop's trash sound when a card puts files there.
TEST(CompositionRoot, EveryChatHasTheDesktopsSounds)
{
    Root root;
    ASSERT_EQ(root.conversation.chatPorts().sound, &root.desktop.sound);
    Chat chat(nullptr, root.journal, QString(), root.conversation.chatPorts());
    EXPECT_EQ(chat.sound(), &root.desktop.sound);
}

// The facts the user asked the agent to remember reach every chat's system prompt.
TEST(CompositionRoot, RememberedFactsReachTheSystemPrompt)
{
    Root root;
    Chat chat(nullptr, root.journal, QString(), root.conversation.chatPorts());
    EXPECT_FALSE(chat.systemPrompt(false).contains(QStringLiteral("blue pot")));
    root.desktop.facts.restore({forgottenFact()});
    EXPECT_TRUE(chat.systemPrompt(false).contains(QStringLiteral("- The spare key is under the blue pot")));
}

namespace {

// The root's services for its areas, on files of a test folder.
struct RootWithAreas : Root {
    explicit RootWithAreas(DesktopServices::Controls controls = {})
        : Root(controls)
        , updates(UpdatesConfig{}, settings, std::make_unique<FakeIdleTime>(), std::make_unique<AppImageInstaller>())
        , areas({.desktop = desktop,
                 .settings = settings,
                 .journal = journal,
                 .runs = runs,
                 .engines = engines,
                 .updates = updates,
                 .notices = notices,
                 .activity = std::make_shared<ActivityLog>(std::nullopt),
                 .accessibility = nullptr,
                 .backgroundTurns = turns})
    {
    }

    BackgroundAITurns turns;
    Updates updates;
    FakeDesktopNotifications notices;
    RootAreas areas;
};

// The tool socket's side of the app: a server that answers nothing and no chat runs.
class SilentToolSocket final : public ToolSocketServices
{
    class Silent final : public McpHandler
    {
    public:
        QCoro::Task<std::optional<QByteArray>> handle(QByteArray, McpContextPtr) override { co_return std::nullopt; }
    };

public:
    McpHandlerPtr makeServer(const McpServerInfo &) override { return std::make_shared<Silent>(); }
    McpContextPtr runContext(const QString &) override { return nullptr; }
    McpContextPtr newOutsideContext(const QString &) override { return nullptr; }
};

} // namespace

// The root lists each built area once, and the shell finds the typed parts it reads on them.
TEST(CompositionRoot, ListsEachAreaOnce)
{
    RootWithAreas root;
    QStringList names;
    for (const Area *area : root.areas.list())
        names << area->name();
    EXPECT_EQ(names,
              (QStringList{"conversation", "voice", "mcp", "memory", "files", "money", "life", "paperwork", "home", "computer", "monitor", "apps", "mail", "trips", "promises", "day", "morning", "work", "documents", "updates", "backup", "proactive", "phone", "intake", "health", "onboarding", "settings", "dashboard"}));
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());

    const ShellServices services = root.areas.shellServices();
    EXPECT_EQ(services.areas, root.areas.list());
    EXPECT_EQ(services.journal, &root.journal);
    EXPECT_NE(services.memory, nullptr);
    EXPECT_NE(services.updates, nullptr);
    EXPECT_EQ(dynamic_cast<Area *>(services.memory)->name(), "memory");
    EXPECT_EQ(dynamic_cast<Area *>(services.updates)->name(), "updates");
    ASSERT_NE(services.firstRun, nullptr);
    EXPECT_EQ(dynamic_cast<Area *>(services.firstRun)->name(), "onboarding");
    // An updater that hasn't started offers no menu item; only the settings window and the
    // chats window answer a link ("mivel://settings", "mivel://chats").
    for (Area *area : root.areas.list()) {
        if (area->name() == "settings") {
            ASSERT_EQ(area->routes().size(), 1);
            EXPECT_EQ(area->routes()[0].host, "settings");
        } else if (area->name() == "conversation") {
            ASSERT_EQ(area->routes().size(), 1);
            EXPECT_EQ(area->routes()[0].host, "chats");
        } else if (area->name() == "mail") {
            ASSERT_EQ(area->routes().size(), 2);
            EXPECT_EQ(area->routes()[0].host, "mail-consent");
            EXPECT_EQ(area->routes()[1].host, "mail");
        } else if (area->name() == "life") {
            ASSERT_EQ(area->routes().size(), 1);
            EXPECT_EQ(area->routes()[0].host, "money");
        } else if (area->name() == "dashboard") {
            ASSERT_EQ(area->routes().size(), 1);
            EXPECT_EQ(area->routes()[0].host, "dashboard");
        } else if (area->name() == "health") {
            ASSERT_EQ(area->routes().size(), 1);
            EXPECT_EQ(area->routes()[0].host, "health");
        } else if (area->name() == "morning") {
            ASSERT_EQ(area->routes().size(), 1);
            EXPECT_EQ(area->routes()[0].host, "today");
        } else {
            EXPECT_TRUE(area->routes().isEmpty()) << area->name().toStdString();
        }
        if (area->name() == "updates") {
            EXPECT_TRUE(area->menuItems().isEmpty());
        }
    }
    // the connections page is the MCP area's tab, which the settings window hosts
    const QList<AreaSettingsTab> tabs = areaPart<McpArea>(root.areas.list())->settingsTabs();
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_EQ(tabs[0].id, "connections");
}

// The dashboard's link, its status-menu item and the panel footer's button reach the one
// window over the pages every area brings, with the root's one side chat.
TEST(CompositionRoot, EveryWayIntoTheDashboardReachesTheOneWindow)
{
    RootWithAreas root;
    auto *dashboard = areaPart<DashboardArea>(root.areas.list());
    ASSERT_NE(dashboard, nullptr);
    const QList<AreaMenuItem> items = dashboard->menuItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].title, QString::fromUtf8("Dashboard"));
    EXPECT_EQ(dashboard->dashboard(), nullptr); // made on first use
    dashboard->routes().value(0).open(QUrl("mivel://dashboard?section=life"));
    DashboardWindow *window = dashboard->dashboard();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->window(), nullptr);
    EXPECT_TRUE(window->window()->isVisible());
    ASSERT_NE(dashboard->sideChat(), nullptr);
    // As many pages as the areas bring, one per section.
    int brought = 0;
    for (Area *area : root.areas.list())
        brought += int(area->dashboardPages().size());
    EXPECT_EQ(window->model().count(), brought);
    items[0].run();
    EXPECT_EQ(dashboard->dashboard(), window);
    const ShellServices services = root.areas.shellServices();
    ASSERT_TRUE(bool(services.panel.openDashboard));
    window->window()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->window() == nullptr; }, 10000));
    services.panel.openDashboard();
    ASSERT_NE(window->window(), nullptr);
    EXPECT_TRUE(window->window()->isVisible());
    EXPECT_EQ(dashboard->dashboard(), window);
}

// A file handed to the AI waits while the side chat holds words or files not sent yet: what the
// user typed or attached there is never sent with it or thrown away.
TEST(CompositionRoot, AFileHandedToTheAIKeepsTheSideChatsDraftAndAttachments)
{
    RootWithAreas root;
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue); // the drops are made with it
    auto *dashboard = areaPart<DashboardArea>(root.areas.list());
    auto *life = areaPart<LifeArea>(root.areas.list());
    ASSERT_TRUE(dashboard && life);
    dashboard->routes().value(0).open(QUrl("mivel://dashboard?section=life"));
    SideChat *side = dashboard->sideChat();
    ASSERT_NE(side, nullptr);
    const struct {
        QString draft;
        QStringList attachments;
    } cases[] = {{QStringLiteral("and compare it with May"), {}}, {QString(), {QStringLiteral("/tmp/receipt.pdf")}}};
    for (const auto &c : cases) {
        side->chat().setDraft(c.draft);
        side->chat().setAttachments(c.attachments);
        life->drops().handToAI(QUrl::fromLocalFile(QStringLiteral("/tmp/statement.csv")), false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return life->model().message().contains(QStringLiteral("side chat")); }, 10000));
        EXPECT_EQ(side->chat().draft(), c.draft);
        EXPECT_EQ(side->chat().attachments(), c.attachments);
        EXPECT_FALSE(side->hasTurns());
        life->model().setMessage(QString());
    }
    dashboard->dashboard()->window()->close();
}

// The dashboard's passes load the day area's sources: the window's model holds them, and a pass
// fills today's brief (blocked here: no calendar answer given).
TEST(CompositionRoot, TheDashboardLoadsTheDaysSources)
{
    RootWithAreas root;
    auto *dashboard = areaPart<DashboardArea>(root.areas.list());
    auto *day = areaPart<DayArea>(root.areas.list());
    ASSERT_TRUE(dashboard && day && day->today());
    dashboard->routes().value(0).open(QUrl("mivel://dashboard?section=life"));
    ASSERT_NE(dashboard->dashboard(), nullptr);
    EXPECT_EQ(dashboard->dashboard()->model().today(), day->today());
    ASSERT_TRUE(QTest::qWaitFor([&] { return day->today()->brief().has_value(); }, 15000));
    EXPECT_TRUE(day->today()->brief()->calendarBlocked);
    dashboard->dashboard()->window()->close();
}

// A file handed to the AI shows as the user's own words in the side chat; its full path and the
// tools to read it with go to the AI beside them.
TEST(CompositionRoot, AFileHandedToTheAIIsAskedInTheUsersWords)
{
    RootWithAreas root;
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue); // the drops are made with it
    auto *dashboard = areaPart<DashboardArea>(root.areas.list());
    auto *life = areaPart<LifeArea>(root.areas.list());
    ASSERT_TRUE(dashboard && life);
    dashboard->routes().value(0).open(QUrl("mivel://dashboard?section=life"));
    SideChat *side = dashboard->sideChat();
    ASSERT_NE(side, nullptr);
    life->drops().handToAI(QUrl::fromLocalFile(QStringLiteral("/tmp/Kontoauszug_2024-12.csv")), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !side->chat().turns().isEmpty(); }, 10000));
    EXPECT_EQ(side->chat().turns().front()->prompt(), "Add the transactions in Kontoauszug_2024-12.csv to my spending.");
    const QString context = side->chat().extraInstructions().value_or(QString());
    EXPECT_TRUE(context.contains("/tmp/Kontoauszug_2024-12.csv")) << context.toStdString();
    EXPECT_TRUE(context.contains("import_statement")) << context.toStdString();
    side->stop();
    dashboard->dashboard()->window()->close();
}

// The home area brings the dashboard's Home page, reached by "mivel://dashboard?section=home"
// and the section bar, over the one hub, with the life page's house bills card in its bills part.
TEST(CompositionRoot, TheHomePageIsTheHomeSectionOfTheDashboard)
{
    RootWithAreas root;
    auto *home = areaPart<HomeArea>(root.areas.list());
    ASSERT_NE(home, nullptr);
    const QList<AreaDashboardPage> pages = home->dashboardPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].section, "home");
    EXPECT_EQ(pages[0].page, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Home/HomeSectionPage.qml")));
    QObject owner;
    const QVariantMap properties = pages[0].properties(&owner);
    auto *section = qobject_cast<HomeSection *>(properties.value(QStringLiteral("home")).value<QObject *>());
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(section->canScan()) << "the root hands the page its network browser";
    EXPECT_EQ(properties.value(QStringLiteral("billsView")).toString(), "qrc:/qt/qml/Mivel/Life/HouseBillsCard.qml");
    EXPECT_EQ(properties.value(QStringLiteral("billsModel")).value<QObject *>(),
              static_cast<QObject *>(&areaPart<LifeArea>(root.areas.list())->houseBills()));
    // The link shows it in the one window.
    auto *dashboard = areaPart<DashboardArea>(root.areas.list());
    ASSERT_NE(dashboard, nullptr);
    dashboard->routes().value(0).open(QUrl("mivel://dashboard?section=home"));
    ASSERT_NE(dashboard->dashboard(), nullptr);
    EXPECT_EQ(dashboard->dashboard()->window()->title(), "Home");
    dashboard->dashboard()->window()->close();
}

// The home page's modes row offers the saved modes that work the home, from the one mode store.
TEST(CompositionRoot, TheHomeModesRowOffersTheModesThatWorkTheHome)
{
    RootWithAreas root;
    auto *proactive = areaPart<ProactiveArea>(root.areas.list());
    auto *home = areaPart<HomeArea>(root.areas.list());
    ASSERT_NE(proactive, nullptr);
    ASSERT_NE(home, nullptr);
    Mode evening;
    evening.id = QUuid::createUuid();
    evening.name = QStringLiteral("Evening");
    evening.symbol = QStringLiteral("moon.fill");
    evening.created = QDateTime::currentDateTimeUtc();
    evening.steps = {ModeStep{QStringLiteral("home_set"), QStringLiteral(R"({"device":"lamp","on":false})")}};
    Mode quiet;
    quiet.id = QUuid::createUuid();
    quiet.name = QStringLiteral("Quiet");
    quiet.symbol = QStringLiteral("speaker.slash");
    quiet.created = QDateTime::currentDateTimeUtc();
    quiet.steps = {ModeStep{QStringLiteral("set_volume"), QStringLiteral(R"({"level":0})")}};
    const auto kept = proactive->modes().upsert(evening);
    ASSERT_TRUE(kept) << kept.error().toStdString();
    ASSERT_TRUE(proactive->modes().upsert(quiet));
    QObject owner;
    const QVariantMap properties = home->dashboardPages().value(0).properties(&owner);
    auto *section = qobject_cast<HomeSection *>(properties.value(QStringLiteral("home")).value<QObject *>());
    ASSERT_NE(section, nullptr);
    section->turnOn();
    QStringList modes;
    for (const QVariant &pill : section->modesRow()->pills())
        if (pill.toMap().value("kind") == "mode")
            modes << pill.toMap().value("title").toString();
    EXPECT_EQ(modes, QStringList{"Evening"});
}

// The chat's cards and the answers' health link open the dashboard through the app's own link.
TEST(CompositionRoot, CardsOpenTheDashboardThroughItsLink)
{
    RootWithAreas root;
    auto *conversation = areaPart<ConversationArea>(root.areas.list());
    ASSERT_NE(conversation, nullptr);
    test::FakeAreaShell shell;
    conversation->attach(shell);
    conversation->cardOpener().showDashboard(QStringLiteral("life"));
    EXPECT_TRUE(shell.calls.contains(QStringLiteral("open mivel://dashboard?section=life"))) << shell.calls.join(", ").toStdString();
    EXPECT_TRUE(UiServices::instance().links().open(QStringLiteral("mivan:health")).has_value());
    EXPECT_TRUE(shell.calls.contains(QStringLiteral("open mivel://dashboard?section=health"))) << shell.calls.join(", ").toStdString();
}

// "mivel://dashboard?section=trips" opens the dashboard on the trips page the trips area brings.
TEST(CompositionRoot, TheTripsLinkShowsTheTripsPage)
{
    RootWithAreas root;
    auto *trips = areaPart<TripsArea>(root.areas.list());
    ASSERT_NE(trips, nullptr);
    const QList<AreaDashboardPage> pages = trips->dashboardPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].section, "trips");
    auto *dashboard = areaPart<DashboardArea>(root.areas.list());
    ASSERT_NE(dashboard, nullptr);
    dashboard->routes().value(0).open(QUrl("mivel://dashboard?section=trips"));
    DashboardWindow *window = dashboard->dashboard();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->model().sectionName(), "trips");
    ASSERT_NE(window->window(), nullptr);
    // The pager's pages are items of the window's tree.
    std::function<bool(QQuickItem *)> holdsPage = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems())
            if (child->objectName() == QLatin1String("tripsPage") || holdsPage(child))
                return true;
        return false;
    };
    ASSERT_TRUE(test::waitUntil([&] { return holdsPage(window->window()->contentItem()); }));
    window->window()->close();
}

// A booking read from mail while the trips page is open shows on it at once, without an Update.
TEST(CompositionRoot, ABookingReadFromMailShowsOnTheOpenTripsPage)
{
    QFile::remove(dataFolder() + "/mail-trips.json");
    {
        RootWithAreas root;
        auto *trips = areaPart<TripsArea>(root.areas.list());
        auto *mail = areaPart<MailArea>(root.areas.list());
        ASSERT_TRUE(trips && mail);
        QObject owner;
        const QVariantMap properties = trips->dashboardPages().value(0).properties(&owner);
        auto *page = qobject_cast<TripsPage *>(properties.value(QStringLiteral("trips")).value<QObject *>());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->loaded(); }, 10000));
        const auto showsTheFlight = [page] {
            return QJsonDocument::fromVariant(page->passes()).toJson().contains("LH 1862");
        };
        ASSERT_FALSE(showsTheFlight());

        MailSense::Leg leg;
        leg.mode = QStringLiteral("flight");
        leg.number = QStringLiteral("LH 1862");
        leg.fromCode = QStringLiteral("FCO");
        leg.toCode = QStringLiteral("MUC");
        leg.departs = QDateTime::currentDateTime().addDays(10).toString(QStringLiteral("yyyy-MM-dd'T'09:00"));
        MailSense::Reading reading;
        reading.kind = QStringLiteral("booking");
        reading.summary = QStringLiteral("Your flight to Munich");
        reading.legs = {leg};
        reading.reference = QStringLiteral("QX7TRP");
        reading.from = QStringLiteral("lufthansa.com");
        MailItem booking;
        booking.header.sender = QStringLiteral("Lufthansa <booking@lufthansa.com>");
        booking.header.subject = QStringLiteral("Your booking QX7TRP");
        booking.header.received = QDateTime::currentDateTimeUtc();
        booking.subject = booking.header.subject;
        booking.sense = reading;
        // As the mail reader hands its readings over.
        test::await(mail->routing().routeReadings({reading}, booking, false, QDateTime::currentDateTimeUtc()));
        EXPECT_TRUE(mail->routing().problems().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor(showsTheFlight, 10000)) << "the open page shows the booking without a reload";
    }
    QFile::remove(dataFolder() + "/mail-trips.json");
}

// A link names the computer's page by its own name or by the older word; a word that names no
// page opens Today and says so.
TEST(CompositionRoot, ADashboardLinkOpensItsPageOrSaysItNamesNone)
{
    RootWithAreas root;
    auto *dashboard = areaPart<DashboardArea>(root.areas.list());
    ASSERT_NE(dashboard, nullptr);
    const struct {
        const char *link;
        const char *section;
        const char *said;
    } cases[] = {
        {"mivel://dashboard?section=computer", "mac", ""},
        {"mivel://dashboard?section=mac", "mac", ""},
        {"mivel://dashboard?section=laptop", "today", "Mivel has no page called \u201Claptop\u201D, so here is Today."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        dashboard->routes().value(0).open(QUrl(QString::fromLatin1(c.link)));
        DashboardWindow *window = dashboard->dashboard();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->model().sectionName(), QLatin1String(c.section));
        EXPECT_EQ(window->model().missing(), QString::fromUtf8(c.said));
        window->model().clearMissing();
    }
}

// "mivel://dashboard?section=today" opens the dashboard on the today page the day area brings
// (Ctrl+1, the first section), not on a note that the page is missing.
TEST(CompositionRoot, TheTodayLinkShowsTheTodayPage)
{
    RootWithAreas root;
    auto *day = areaPart<DayArea>(root.areas.list());
    ASSERT_NE(day, nullptr);
    const QList<AreaDashboardPage> pages = day->dashboardPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].section, "today");
    // A holder loading the page again gets the model it had (its plan kept); another gets its own.
    {
        QObject holder;
        QObject other;
        auto *model = pages[0].properties(&holder).value(QStringLiteral("today")).value<QObject *>();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(pages[0].properties(&holder).value(QStringLiteral("today")).value<QObject *>(), model);
        EXPECT_NE(pages[0].properties(&other).value(QStringLiteral("today")).value<QObject *>(), model);
    }
    auto *dashboard = areaPart<DashboardArea>(root.areas.list());
    ASSERT_NE(dashboard, nullptr);
    dashboard->routes().value(0).open(QUrl("mivel://dashboard?section=today"));
    DashboardWindow *window = dashboard->dashboard();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->model().sectionName(), "today");
    EXPECT_EQ(window->model().index(), 0);
    EXPECT_TRUE(window->model().missing().isEmpty()) << window->model().missing().toStdString();
    ASSERT_NE(window->window(), nullptr);
    std::function<bool(QQuickItem *)> holdsPage = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems())
            if (child->objectName() == QLatin1String("todayPage") || holdsPage(child))
                return true;
        return false;
    };
    ASSERT_TRUE(test::waitUntil([&] { return holdsPage(window->window()->contentItem()); }));
    window->window()->close();
}

// The computer page carries the clean-desk card, over the app's own Trash and undo journal.
TEST(CompositionRoot, TheComputerPageCarriesTheCleanDeskCard)
{
    RootWithAreas root;
    auto *monitor = areaPart<MonitorArea>(root.areas.list());
    ASSERT_NE(monitor, nullptr);
    const QList<AreaDashboardPage> pages = monitor->dashboardPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].section, "mac");
    QObject owner;
    const QVariantMap properties = pages[0].properties(&owner);
    auto *card = qobject_cast<CleanDeskCard *>(properties.value(QStringLiteral("cleanDesk")).value<QObject *>());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->parent(), &owner);
    EXPECT_EQ(card->state(), QStringLiteral("ask"));
}

// "mivel://money" and money_dashboard open the dashboard's life page on its money part, and the
// life page is the dashboard page the life area brings, over the money area's stores.
TEST(CompositionRoot, TheMoneyLinkOpensTheLifePage)
{
    RootWithAreas root;
    auto *life = areaPart<LifeArea>(root.areas.list());
    ASSERT_NE(life, nullptr);
    test::FakeAreaShell shell;
    life->attach(shell);
    const QList<AreaRoute> routes = life->routes();
    ASSERT_EQ(routes.size(), 1);
    routes[0].open(QUrl(QStringLiteral("mivel://money")));
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("open mivel://dashboard?section=life&focus=money")});
    const QList<AreaDashboardPage> pages = life->dashboardPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].section, "life");
    EXPECT_EQ(pages[0].page, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Life/LifePage.qml")));
    const QList<AreaSettingsTab> tabs = life->settingsTabs();
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_EQ(tabs[0].id, "life");
    // The model reads the money area's one ledger: a record added there shows after a reload.
    auto *money = areaPart<MoneyArea>(root.areas.list());
    ASSERT_NE(money, nullptr);
    Expense e;
    e.merchant = QStringLiteral("Cafe Roma");
    e.amount = -4.5;
    e.currency = QStringLiteral("EUR");
    e.date = QDateTime::currentDateTime();
    ASSERT_TRUE(money->ledger().add({e}).has_value());
    QSignalSpy reloaded(&life->model(), &LifeModel::reloaded);
    life->model().reload();
    ASSERT_TRUE(reloaded.wait(10000));
    ASSERT_EQ(life->model().data().recent.size(), 1);
    EXPECT_EQ(life->model().data().recent[0].merchant, "Cafe Roma");
    // The page's bento, made when the page first opens (after the model's passes), shows at
    // once what the model holds.
    const QVariantMap properties = pages[0].properties(nullptr);
    auto *bento = qobject_cast<LifeBento *>(properties.value(QStringLiteral("bento")).value<QObject *>());
    ASSERT_NE(bento, nullptr);
    EXPECT_EQ(bento->recentCount(), 1);
    EXPECT_EQ(bento, qobject_cast<LifeBento *>(pages[0].properties(nullptr).value(QStringLiteral("bento")).value<QObject *>()));
    // The page offers the orders part, which the paperwork area brought before the page was
    // made (as the app hands the registry over after making its areas), and the part shows the
    // mails waiting for a reply.
    const ToolRegistry registry({}, ToolRegistry::Connection{});
    life->useRegistry(registry);
    const QVariantMap made = pages[0].properties(nullptr);
    auto *page = qobject_cast<LifePageActions *>(made.value(QStringLiteral("page")).value<QObject *>());
    ASSERT_NE(page, nullptr);
    QStringList offered;
    for (const QVariant &part : page->parts())
        offered << part.toMap().value(QStringLiteral("raw")).toString();
    EXPECT_TRUE(offered.contains(QStringLiteral("orders"))) << offered.join(u',').toStdString();
    auto *orders = qobject_cast<OrdersSectionModel *>(made.value(QStringLiteral("orders")).value<QObject *>());
    ASSERT_NE(orders, nullptr);
    EXPECT_NE(qobject_cast<LooseEndsModel *>(orders->looseEnds()), nullptr);
}

// The chats window's link and its status-menu item reach the one window, over the one archive
// the panel's history lists.
TEST(CompositionRoot, TheChatsLinkAndMenuItemOpenTheOneChatsWindow)
{
    RootWithAreas root;
    auto *conversation = areaPart<ConversationArea>(root.areas.list());
    ASSERT_NE(conversation, nullptr);
    const QList<AreaMenuItem> items = conversation->menuItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].title, QString::fromUtf8("Chats"));
    conversation->routes().value(0).open(QUrl("mivel://chats?id=not-an-id"));
    ChatsWindow *window = conversation->chatsWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->window(), nullptr);
    EXPECT_TRUE(window->window()->isVisible());
    items[0].run();
    EXPECT_EQ(conversation->chatsWindow(), window);
    EXPECT_EQ(&window->library().archive(), &conversation->chatArchive());
    EXPECT_TRUE(bool(conversation->panelServices().openConversation));
}

// The consent question opens from its link and from the status menu until the answer is yes,
// in one window while it shows; once closed the window goes (with its view and engine) and the
// next opening makes it again; the settings window hosts the Mail tab.
TEST(CompositionRoot, TheConsentWindowAndTheMailTab)
{
    RootWithAreas root;
    auto *mail = areaPart<MailArea>(root.areas.list());
    ASSERT_NE(mail, nullptr);
    const QList<AreaMenuItem> items = mail->menuItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].title, QString::fromUtf8("Let Your AI Read Your Mail\u2026"));
    mail->routes().value(0).open(QUrl("mivel://mail-consent"));
    QPointer<QQuickWindow> window = mail->consentWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    items[0].run();
    EXPECT_EQ(mail->consentWindow(), window.data()) << "shown again, not made twice";
    window->close();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(window.isNull()) << "a closed question keeps no window";
    EXPECT_EQ(mail->consentWindow(), nullptr);
    items[0].run();
    ASSERT_NE(mail->consentWindow(), nullptr);
    EXPECT_TRUE(mail->consentWindow()->isVisible());
    EXPECT_FALSE(mail->consentWindow()->contentItem()->childItems().isEmpty()) << "made again with its views";
    root.settings.setValue("understanding.consent", "yes");
    EXPECT_TRUE(mail->menuItems().isEmpty());

    auto *settings = areaPart<SettingsArea>(root.areas.list());
    settings->routes().value(0).open(QUrl("mivel://settings?tab=mail"));
    ASSERT_NE(settings->window().window(), nullptr) << settings->window().problem().toStdString();
    EXPECT_EQ(settings->window().currentTab(), SettingsTab::Mail);
}

// At launch the question opens while it is unanswered, with or without mail set up (it asks for
// the documents of Downloads too); answered, it opens no more by itself.
TEST(CompositionRoot, TheConsentQuestionOpensAtLaunchUntilItIsAnswered)
{
    RootWithAreas root;
    auto *mail = areaPart<MailArea>(root.areas.list());
    ASSERT_NE(mail, nullptr);
    root.settings.remove("understanding.consent");
    mail->askIfUnanswered();
    QPointer<QQuickWindow> window = mail->consentWindow();
    ASSERT_NE(window, nullptr) << "no mail is set up, and still it asks";
    EXPECT_TRUE(window->isVisible());
    window->close();
    QCoreApplication::sendPostedEvents();
    for (const char *answer : {"no", "yes"}) {
        root.settings.setValue("understanding.consent", answer);
        mail->askIfUnanswered();
        EXPECT_EQ(mail->consentWindow(), nullptr) << answer;
    }
}

// Every way into the settings window reaches the one window: its link (with or without a
// tab), the status menu's "Settings…", and the panel's settings button and "Engine settings…".
TEST(CompositionRoot, EveryWayIntoTheSettingsWindowReachesTheOneWindow)
{
    RootWithAreas root;
    auto *settings = areaPart<SettingsArea>(root.areas.list());
    ASSERT_NE(settings, nullptr);
    const AreaRoute route = settings->routes().value(0);
    route.open(QUrl("mivel://settings?tab=memory"));
    QQuickWindow *window = settings->window().window();
    ASSERT_NE(window, nullptr) << settings->window().problem().toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(settings->window().currentTab(), SettingsTab::Memory);
    EXPECT_TRUE(settings->window().shownTabs().contains(SettingsTab::Connections)) << "the MCP area's page is hosted";

    route.open(QUrl("mivel://settings?tab=Memory")); // no such tab: the window keeps its tab
    EXPECT_EQ(settings->window().currentTab(), SettingsTab::Memory);

    const ShellServices services = root.areas.shellServices();
    ASSERT_TRUE(bool(services.panel.openSettings)) << "the footer's button and Engine settings are shown";
    services.panel.openSettings(QStringLiteral("ai"));
    EXPECT_EQ(settings->window().currentTab(), SettingsTab::AI);

    window->close();
    const QList<AreaMenuItem> items = settings->menuItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].title, QString::fromUtf8("Settings\u2026"));
    EXPECT_EQ(items[0].shortcut, QKeySequence("Ctrl+,"));
    items[0].run();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(settings->window().currentTab(), SettingsTab::AI) << "no tab: the one it showed last";
    EXPECT_EQ(settings->window().window(), window);
    EXPECT_EQ(settings->window().builds(), 1);
}

// The Suggestions tab hosts a section of each area that brings one: the computer's alerts
// among them, whose switch writes its setting only when flipped.
TEST(CompositionRoot, TheSuggestionsTabHostsTheComputersAlertSwitch)
{
    RootWithAreas root;
    auto *settings = areaPart<SettingsArea>(root.areas.list());
    ASSERT_NE(settings, nullptr);
    settings->routes().value(0).open(QUrl("mivel://settings?tab=suggestions"));
    QQuickWindow *window = settings->window().window();
    ASSERT_NE(window, nullptr) << settings->window().problem().toStdString();
    EXPECT_EQ(settings->window().currentTab(), SettingsTab::Suggestions);
    QObject *row = nullptr;
    EXPECT_TRUE(test::waitUntil([&] { return (row = test::find(window, "macAlerts")) != nullptr; }));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->property("checked").toBool()) << "never set: on";
    // Once laid out, every switch sits beside its own title: wrapped titles settle after the
    // first pass and once left a switch over the next row's.
    (void)test::waitUntil([] { return false; }, std::chrono::milliseconds(500));
    QList<double> switchTops;
    for (const char *name : {"macAlerts", "meetingPrep", "diskAlert", "habits"}) {
        auto *line = qobject_cast<QQuickItem *>(test::find(window, name));
        ASSERT_NE(line, nullptr) << name;
        auto *toggle = qobject_cast<QQuickItem *>(test::findIn(line, "switch"));
        ASSERT_NE(toggle, nullptr) << name;
        const double lineTop = line->mapToScene(QPointF(0, 0)).y();
        const double top = toggle->mapToScene(QPointF(0, 0)).y();
        EXPECT_GE(top, lineTop - 1) << name;
        EXPECT_LE(top + toggle->height(), lineTop + line->height() + 1) << name;
        for (const double other : std::as_const(switchTops))
            EXPECT_GE(std::abs(top - other), toggle->height()) << name << " overlaps another switch";
        switchTops << top;
    }
    EXPECT_FALSE(root.settings.object("mac.alerts").has_value()) << "showing it writes nothing";
    QMetaObject::invokeMethod(row, "toggled", Q_ARG(bool, false));
    EXPECT_EQ(root.settings.object("mac.alerts"), std::optional<QVariant>(QVariant(false)));
    EXPECT_FALSE(row->property("checked").toBool());
    auto *monitor = areaPart<MonitorArea>(root.areas.list());
    ASSERT_NE(monitor, nullptr);
    EXPECT_FALSE(monitor->monitor().alertsEnabled()) << "the monitor reads it from the next sample on";
    window->close();
}

// The home area brings the settings window's Home tab: "mivel://settings?tab=home" shows it, and
// its switch writes "home.enabled", which the hub (its tools and its refresh) reads.
TEST(CompositionRoot, TheSettingsWindowHostsTheHomeTab)
{
    RootWithAreas root;
    auto *home = areaPart<HomeArea>(root.areas.list());
    ASSERT_NE(home, nullptr);
    const QList<AreaSettingsTab> tabs = home->settingsTabs();
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_EQ(tabs[0].id, "home");
    auto *settings = areaPart<SettingsArea>(root.areas.list());
    settings->routes().value(0).open(QUrl("mivel://settings?tab=home"));
    ASSERT_NE(settings->window().window(), nullptr) << settings->window().problem().toStdString();
    EXPECT_TRUE(settings->window().shownTabs().contains(SettingsTab::Home));
    EXPECT_EQ(settings->window().currentTab(), SettingsTab::Home);
    // The page by its name in the window's item tree (a hosted page is no QObject child).
    std::function<QObject *(QObject *)> findPage = [&](QObject *object) -> QObject * {
        if (!object)
            return nullptr;
        if (object->objectName() == QLatin1String("homeSettingsPage"))
            return object;
        if (auto *item = qobject_cast<QQuickItem *>(object))
            for (QQuickItem *child : item->childItems())
                if (QObject *found = findPage(child))
                    return found;
        for (QObject *child : object->children())
            if (QObject *found = findPage(child))
                return found;
        return nullptr;
    };
    QObject *page = findPage(settings->window().window()->contentItem());
    ASSERT_NE(page, nullptr) << "the tab shows the home area's page";
    auto *section = qobject_cast<HomeSettingsSection *>(page->property("section").value<QObject *>());
    ASSERT_NE(section, nullptr) << "the page is made over the home area's section";
    EXPECT_FALSE(home->hub().enabled());
    section->setEnabled(true);
    EXPECT_TRUE(root.settings.boolValue(QStringLiteral("home.enabled")));
    EXPECT_TRUE(home->hub().enabled());
}

TEST(CompositionRoot, ASettingsWindowThatDoesntOpenIsSaidInANoticeAndTriedAgain)
{
    RootWithAreas root;
    auto *settings = areaPart<SettingsArea>(root.areas.list());
    ASSERT_NE(settings, nullptr);
    const QUrl real = settings->window().windowUrl;
    settings->window().windowUrl = QUrl::fromLocalFile(root.folder.write("Broken.qml", "import QtQuick\nWindow {"));
    const AreaMenuItem item = settings->menuItems().value(0);
    item.run();
    ASSERT_EQ(root.notices.posted.size(), 1);
    EXPECT_EQ(root.notices.posted[0].title, "Settings didn't open");
    EXPECT_TRUE(root.notices.posted[0].body.startsWith("Mivel couldn't open its settings window (")) << root.notices.posted[0].body.toStdString();
    settings->window().windowUrl = real;
    item.run();
    ASSERT_NE(settings->window().window(), nullptr) << settings->window().problem().toStdString();
    EXPECT_TRUE(settings->window().window()->isVisible());
    EXPECT_EQ(root.notices.posted.size(), 1);
}

// What an area brings reaches the one registry and the card views through its interface.
TEST(CompositionRoot, AnAreasToolsAndCardKindsReachTheRegistryAndTheViews)
{
    test::FakeArea first(QStringLiteral("first"));
    first.withTool = true;
    first.kinds = {{QStringLiteral("fakeCard"), QUrl(QStringLiteral("qrc:/fake/First.qml")), {},
                    [](const QVariant &) { return QVariantMap{{"title", "First"}}; }}};
    test::FakeArea second(QStringLiteral("second"));
    second.kinds = {{QStringLiteral("fakeCard"), QUrl(QStringLiteral("qrc:/fake/Second.qml")), {}, {}},
                    {QStringLiteral("otherCard"), QUrl(QStringLiteral("qrc:/fake/Other.qml")), {}, {}}};

    ToolCatalogue catalogue;
    const ToolRegistry registry = plugInAreas({&first, &second}, catalogue);
    EXPECT_NE(registry.find("update_plan"), nullptr);
    EXPECT_EQ(first.calls, (QStringList{"add tools", "registry"}));
    EXPECT_EQ(second.calls, (QStringList{"add tools", "registry"}));
    // every area is handed the finished registry, the others' tools included
    EXPECT_TRUE(second.registryNames.contains("update_plan"));
    // the first area to name a card kind keeps it
    EXPECT_EQ(CardViews::viewFor("fakeCard"), QUrl(QStringLiteral("qrc:/fake/First.qml")));
    EXPECT_EQ(CardViews::viewFor("otherCard"), QUrl(QStringLiteral("qrc:/fake/Other.qml")));
    const std::optional<CardKind> registered = cardkinds::find("fakeCard");
    ASSERT_TRUE(registered && registered->summary);
    EXPECT_EQ(registered->summary(QVariant()).value("title"), "First");
    CardViews::unregisterView("fakeCard");
    CardViews::unregisterView("otherCard");
}

// The tool socket is the MCP area's service: it opens at service start and its file goes at
// shut-down.
TEST(CompositionRoot, TheToolSocketOpensAtServiceStartAndGoesAtShutDown)
{
    RootWithAreas root;
    McpArea *mcp = areaPart<McpArea>(root.areas.list());
    ASSERT_NE(mcp, nullptr);
    mcp->setSocketServices(std::make_shared<SilentToolSocket>());
    ShellEnvironment environment;
    environment.settings = &root.settings;
    environment.appFolder = root.folder.path();
    environment.dataFolder = root.folder.path();
    environment.arguments = {"mivel", "--selftest"};
    environment.testRun = true;
    ShellServices services;
    services.areas = {mcp};
    services.journal = &root.journal;
    services.chatPorts = &areaPart<ConversationArea>(root.areas.list())->chatPorts();
    services.panel.engines = &root.engines;
    AppDelegate delegate(environment, ShellPlatform{}, std::move(services));
    delegate.launch();
    EXPECT_TRUE(delegate.ranSteps().contains("tool socket"));
    ASSERT_NE(mcp->toolSocket(), nullptr);
    const auto path = toolSocketPath();
    ASSERT_TRUE(path);
    EXPECT_EQ(mcp->toolSocket()->path(), *path);
    QLocalSocket peer;
    peer.connectToServer(*path);
    EXPECT_TRUE(peer.waitForConnected(2000));

    delegate.shutDown();
    EXPECT_EQ(mcp->toolSocket(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(*path));
}

// Plugged in as the app plugs them, every built area's tools reach the one registry and the
// memory's and the trips' card kinds reach the answers' views.
TEST(CompositionRoot, EveryAreasToolsReachTheOneRegistry)
{
    RootWithAreas root;
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    // The insight tools that read the memory are there before its database is open.
    for (const char *name : {"run_command", "update_plan", "look_at_screen", "list_facts", "memory_search", "clipboard",
                             "file_history", "projects", "person", "time_report", "focus", "habits",
                             "start_meeting_notes", "stop_meeting_notes", "promises"})
        EXPECT_NE(registry.find(QString::fromLatin1(name)), nullptr) << name;
    // The panel's meeting bar shows the voice area's one meeting recorder.
    ASSERT_NE(areaPart<VoiceArea>(root.areas.list()), nullptr);
    EXPECT_EQ(areaPart<ConversationArea>(root.areas.list())->panelServices().meetingNotes,
              static_cast<MeetingNotesSource *>(&areaPart<VoiceArea>(root.areas.list())->meetingNotes()));
    EXPECT_EQ(CardViews::viewFor("memoryHits"), QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Memory/MemoryHitsCard.qml")));
    EXPECT_EQ(CardViews::viewFor("timeline"), QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Memory/TimelineCard.qml")));
    // The trips tool's cards are drawn as the whole trip card, inset on the thread's panel.
    EXPECT_EQ(CardViews::viewFor("trip"), QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Trips/TripThreadCard.qml")));
    // The promises tool's cards are drawn as the promise card with its actions.
    EXPECT_EQ(CardViews::viewFor("promise"), QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Promises/PromiseThreadCard.qml")));
    // The memory's summaries come with its views: a hits card made by the memory reads as its note.
    MemoryHitsCard::Hit hit;
    hit.app = QStringLiteral("Firefox");
    hit.title = QStringLiteral("Invoice 12");
    const ChatItem hits = ChatItem::make(
        std::get<Card::Area>(memorycards::card(MemoryHitsCard{QStringLiteral("invoice"), {hit}}).value));
    ASSERT_TRUE(cardkinds::find("memoryHits") && cardkinds::find("memoryHits")->summary);
    EXPECT_TRUE(cardkinds::hasView(hits));
    EXPECT_EQ(cardkinds::summary(hits).value("title").toString(), QStringLiteral("1 memory for “invoice”"));
    // The cards' views open through the conversation area's one opener.
    ASSERT_NE(areaPart<ConversationArea>(root.areas.list()), nullptr);
    EXPECT_EQ(CardActions::opener(), &areaPart<ConversationArea>(root.areas.list())->cardOpener());
    CardViews::unregisterView("memoryHits");
    CardViews::unregisterView("timeline");
    CardViews::unregisterView("trip");
    CardViews::unregisterView("promise");
}

// Every tool a text written for the model names (a tool's reply, description or note, an app's
// hint, the system prompt as the app builds it) is one the model can call: registered in the
// one registry, or one the memory brings when its database opens. The texts are read from the
// sources: each string literal with a space in it, outside comments.
TEST(CompositionRoot, EveryToolATextNamesIsRegistered)
{
    RootWithAreas root;
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    const QStringList names = registry.names();
    auto callable = [&names](const QString &name) {
        const std::optional<ToolCatalogue::Entry> entry = ToolCatalogue::entry(name);
        return names.contains(name) || (entry && entry->needs == ToolCatalogue::Needs::Memory);
    };
    static const QRegularExpression toolWord(QStringLiteral(R"(\b[a-z][a-z0-9]*(?:_[a-z0-9]+)+\b)"));
    auto unregisteredIn = [&callable](const QString &text) {
        QStringList found;
        for (const QRegularExpressionMatch &m : toolWord.globalMatch(text))
            if (ToolCatalogue::entry(m.captured()) && !callable(m.captured()))
                found << m.captured();
        return found;
    };

    // The prompt keeps only the clauses that name registered tools.
    SystemPromptInputs inputs;
    inputs.tools = names;
    inputs.homeFolder = QStringLiteral("/home/someone");
    inputs.now = QStringLiteral("Monday");
    EXPECT_TRUE(unregisteredIn(buildSystemPrompt(inputs)).isEmpty())
        << unregisteredIn(buildSystemPrompt(inputs)).join(QLatin1Char(' ')).toStdString();

    static const QRegularExpression raw(QStringLiteral(R"re(R"\((.*?)\)")re"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression quoted(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    static const QRegularExpression comment(QStringLiteral(R"(^\s*//[^\n]*$)"), QRegularExpression::MultilineOption);
    QStringList problems;
    QDirIterator files(QStringLiteral(MIVEL_SOURCE_DIR "/Mivan"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Its pieces are kept or cut by the registered names (above).
        if (path.endsWith(QLatin1String("/agent/chat/systemprompt.cpp")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QString source = QString::fromUtf8(file.readAll());
        source.remove(comment);
        QStringList texts;
        for (const QRegularExpressionMatch &m : raw.globalMatch(source))
            texts << m.captured(1);
        source.remove(raw);
        for (const QRegularExpressionMatch &m : quoted.globalMatch(source))
            texts << m.captured(1);
        for (const QString &text : std::as_const(texts))
            if (text.contains(u' '))
                for (const QString &name : unregisteredIn(text))
                    problems << QDir(QStringLiteral(MIVEL_SOURCE_DIR)).relativeFilePath(path) + QStringLiteral(": ") + name;
    }
    problems.removeDuplicates();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// A test run (--selftest, --snapshot) reads nothing of the user's own folders and watches
// nothing of the computer: the Downloads watch, the computer monitor and the snap listener (the
// microphone) start outside test runs only, with the scheduler and the mail reader.
TEST(CompositionRoot, ATestRunStartsNoWatchOfTheUsersFoldersOrTheComputer)
{
    RootWithAreas root;
    QMap<QString, AreaStep::When> when;
    for (Area *area : root.areas.list())
        for (const AreaStep &step : area->steps())
            when.insert(step.name, step.when);
    for (const char *name : {"downloads watch", "Computer monitor", "routine scheduler", "mail reader", "snap listener"}) {
        ASSERT_TRUE(when.contains(QLatin1String(name))) << name;
        EXPECT_EQ(when.value(QLatin1String(name)), AreaStep::When::ServicesNotInTestRun) << name;
    }
}

// A request naming a saved mode, sent in a chat of the app, runs that mode in the chat through
// the automations' runner: no engine is asked, the done card names the mode, each failed step
// is its own item and the mode's last run is stamped.
TEST(CompositionRoot, AChatRunsTheSavedModeItsRequestNames)
{
    RootWithAreas root;
    auto *proactive = areaPart<ProactiveArea>(root.areas.list());
    auto *talk = areaPart<ConversationArea>(root.areas.list());
    ASSERT_TRUE(proactive && talk);
    proactive->useRegistry(ToolRegistry({}, ToolRegistry::Connection{}));
    Mode focus;
    focus.id = QUuid::createUuid();
    focus.name = QStringLiteral("Focus");
    focus.created = QDateTime::currentDateTime();
    focus.steps = {ModeStep{QStringLiteral("no_such_tool"), QStringLiteral("{}")}};
    const std::expected<void, QString> saved = proactive->modes().upsert(focus);
    ASSERT_TRUE(saved) << saved.error().toStdString();

    Chat chat(nullptr, root.journal, QString(), talk->chatPorts());
    chat.send(QStringLiteral("Focus mode"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat.isRunning(); }, 10000));
    ASSERT_EQ(chat.turns().size(), 1);
    const TurnPtr turn = chat.turns().first();
    ASSERT_EQ(turn->items().size(), 2);
    ASSERT_NE(turn->items().first().doneState(), nullptr) << "a done card, not the engine's error";
    EXPECT_EQ(turn->items().first().doneState()->title(), QStringLiteral("Focus mode on"));
    EXPECT_TRUE(turn->items().at(1).errorMessage().value_or(QString()).startsWith(QStringLiteral("Couldn't: ")))
        << turn->items().at(1).errorMessage().value_or(QString()).toStdString();
    EXPECT_TRUE(proactive->modes().find(focus.id)->lastRun.has_value());
}

// A saved mode's Retry, through the automations' runner, runs again only the steps that failed:
// the step that worked isn't done a second time.
TEST(CompositionRoot, ASavedModesRetryRunsOnlyItsFailedSteps)
{
    RootWithAreas root;
    auto *proactive = areaPart<ProactiveArea>(root.areas.list());
    auto *talk = areaPart<ConversationArea>(root.areas.list());
    ASSERT_TRUE(proactive && talk);
    auto works = std::make_shared<test::ScriptedTool>(QStringLiteral("works"), Risk::Safe, true);
    proactive->useRegistry(ToolRegistry({works}, ToolRegistry::Connection{}));
    // The modes an earlier test of this process saved in the data folder are not this one's.
    for (const Mode &kept : proactive->modes().list())
        ASSERT_TRUE(proactive->modes().remove(kept.id));
    Mode focus;
    focus.id = QUuid::createUuid();
    focus.name = QStringLiteral("Focus");
    focus.created = QDateTime::currentDateTime();
    focus.steps = {ModeStep{QStringLiteral("works"), QStringLiteral("{}")}, ModeStep{QStringLiteral("no_such_tool"), QStringLiteral("{}")}};
    const std::expected<void, QString> saved = proactive->modes().upsert(focus);
    ASSERT_TRUE(saved) << saved.error().toStdString();

    Chat chat(nullptr, root.journal, QString(), talk->chatPorts());
    chat.send(QStringLiteral("Focus mode"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat.isRunning(); }, 10000));
    ASSERT_EQ(works->runs, 1);
    const TurnPtr first = chat.turns().last();
    ASSERT_TRUE(first->modeRun().has_value());
    EXPECT_EQ(first->modeRun()->failedSteps, QList<int>{1});

    chat.retry(*first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat.isRunning(); }, 10000));
    ASSERT_EQ(chat.turns().size(), 2);
    EXPECT_EQ(works->runs, 1) << "the step that worked ran again";
    ASSERT_TRUE(chat.turns().last()->modeRun().has_value());
    EXPECT_EQ(chat.turns().last()->modeRun()->failedSteps, QList<int>{1}) << "its place in the saved mode";
}

// The panel's mode buttons (the quick commands' and the automations page's) run the mode as a
// turn of the panel's chat; while that chat is answering, the mode runs on its own instead.
TEST(CompositionRoot, ThePanelsModeButtonsRunTheModeInThePanelsChat)
{
    RootWithAreas root;
    auto *proactive = areaPart<ProactiveArea>(root.areas.list());
    auto *talk = areaPart<ConversationArea>(root.areas.list());
    ASSERT_TRUE(proactive && talk);
    proactive->useRegistry(ToolRegistry({}, ToolRegistry::Connection{}));
    Mode quiet;
    quiet.id = QUuid::createUuid();
    quiet.name = QStringLiteral("Lamplight");
    quiet.created = QDateTime::currentDateTime();
    quiet.steps = {ModeStep{QStringLiteral("no_such_tool"), QStringLiteral("{}")}};
    ASSERT_TRUE(proactive->modes().upsert(quiet));
    Chat panel(nullptr, root.journal, QString(), talk->chatPorts());
    talk->usePanelChat([&panel] { return &panel; });

    const std::function<void()> quick = [&] {
        const PanelServices services = root.areas.shellServices().panel;
        ASSERT_TRUE(services.quickModes);
        const QList<QuickMode> modes = services.quickModes();
        const auto mine = std::find_if(modes.crbegin(), modes.crend(), [](const QuickMode &m) { return m.name == "Lamplight"; });
        ASSERT_NE(mine, modes.crend());
        mine->run();
    };
    const std::function<void()> page = [&] {
        AutomationList list;
        list.runMode(quiet.id.toString());
    };
    for (const auto &[button, run] : {std::pair{"quick command", quick}, std::pair{"automations page", page}}) {
        SCOPED_TRACE(button);
        panel.setTurns({});
        run();
        ASSERT_EQ(panel.turns().size(), 1) << "the run is a turn of the panel's chat";
        const TurnPtr turn = panel.turns().first();
        EXPECT_EQ(turn->prompt(), QStringLiteral("Lamplight mode"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.isRunning(); }, 10000));
        ASSERT_FALSE(turn->items().isEmpty());
        ASSERT_NE(turn->items().first().doneState(), nullptr);
        EXPECT_EQ(turn->items().first().doneState()->title(), QStringLiteral("Lamplight mode on"));
    }

    // Busy with an answer: the chat is left alone and the mode still runs.
    auto busy = std::make_shared<Turn>(QStringLiteral("Summarise my week"));
    panel.setTurns({busy});
    ASSERT_TRUE(panel.isRunning());
    const std::optional<QDateTime> before = proactive->modes().find(quiet.id)->lastRun;
    quick();
    EXPECT_EQ(panel.turns().size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return proactive->modes().find(quiet.id)->lastRun != before; }, 10000));
    busy->setRunning(false);
}

// The app hands the panel's chat to the conversation: the chats window and the mode buttons reach it.
TEST(CompositionRoot, TheConversationReachesThePanelsChat)
{
    RootWithAreas root;
    auto *talk = areaPart<ConversationArea>(root.areas.list());
    ASSERT_NE(talk, nullptr);
    ShellEnvironment environment;
    environment.settings = &root.settings;
    environment.appFolder = root.folder.path();
    environment.dataFolder = root.folder.path();
    environment.arguments = {"mivel", "--selftest"};
    environment.testRun = true;
    ShellServices services;
    services.areas = {talk};
    services.journal = &root.journal;
    services.chatPorts = &talk->chatPorts();
    services.panel.engines = &root.engines;
    {
        AppDelegate delegate(environment, ShellPlatform{}, std::move(services));
        delegate.launch();
        ASSERT_NE(delegate.chat(), nullptr);
        EXPECT_EQ(talk->panelChat(), delegate.chat());
        ChatsWindow *window = talk->chatsWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->panelChat(), delegate.chat());
        delegate.shutDown();
    }
    EXPECT_EQ(talk->panelChat(), nullptr) << "gone with the app";
}

// An update waits while a routine runs: the proactive area is busy from the run's start to its end.
TEST(CompositionRoot, ARunningRoutineKeepsTheAppBusy)
{
    RootWithAreas root;
    auto *proactive = areaPart<ProactiveArea>(root.areas.list());
    ASSERT_NE(proactive, nullptr);
    RoutineRunner *runner = proactive->routineRunner();
    ASSERT_NE(runner, nullptr);
    EXPECT_FALSE(proactive->busy());
    Routine routine;
    routine.id = QUuid::createUuid();
    routine.name = QStringLiteral("Tidy");
    routine.instruction = QStringLiteral("Clear old installers out of Downloads");
    routine.trigger = Trigger::every(60);
    ASSERT_TRUE(runner->enqueue(routine, QStringLiteral("Run by hand")));
    EXPECT_TRUE(proactive->busy());
    ASSERT_TRUE(QTest::qWaitFor([runner] { return !runner->current(); }, 20000));
    EXPECT_FALSE(proactive->busy());
}

// The status menu over the real areas: the windows first (the day, chats, the dashboard, its
// health and life pages, pairing), then the voice's switches, the memory's block with the
// settings, the areas' own questions. "Snap to Talk" can be chosen only while voice is on, and
// choosing it turns snapping on and off; "Health" and "Money & Documents" open their pages.
TEST(CompositionRoot, TheStatusMenuOverTheAreasListsItsItemsInOrder)
{
    RootWithAreas root;
    test::FakeAreaShell shell;
    for (Area *area : root.areas.list())
        area->attach(shell);
    MemoryArea *memory = areaPart<MemoryArea>(root.areas.list());
    ASSERT_NE(memory, nullptr);
    for (const AreaStep &step : memory->steps())
        step.run();
    ASSERT_TRUE(QTest::qWaitFor([memory] { return !memory->menuItems().isEmpty(); }, 10000));

    const auto menu = [&root] {
        QList<QList<AreaMenuItem>> items;
        for (const Area *area : root.areas.list())
            items << area->menuItems();
        return statusMenuEntries(items, true);
    };
    const auto entry = [](const QList<MenuEntry> &entries, const QString &title) {
        for (const MenuEntry &e : entries)
            if (e.title == title)
                return e;
        ADD_FAILURE() << "no item " << title.toStdString();
        return MenuEntry{};
    };
    QStringList titles;
    for (const MenuEntry &e : menu())
        titles << (e.separator ? QStringLiteral("---") : e.title);
    EXPECT_EQ(titles, (QStringList{"Open Mivel", "Your Day", "Chats", "Dashboard", "Health", "Money & Documents",
                                   "Pair Phone…", "Talk by Voice", "Snap to Talk", "Take Meeting Notes", "---",
                                   "Pause Memory", "Forget Last Hour", "Settings…", "---",
                                   "Let Your AI Read Your Mail…", "---", "Set Up Mivel…", "---", "Quit Mivel"}));
    // Keys only where the menu gives them: Ctrl+, for the settings and Ctrl+Q to quit.
    for (const MenuEntry &e : menu())
        if (!e.separator)
            EXPECT_EQ(e.shortcut, e.title == QStringLiteral("Settings…") ? QKeySequence(QStringLiteral("Ctrl+,"))
                                  : e.title == QStringLiteral("Quit Mivel") ? QKeySequence(QStringLiteral("Ctrl+Q"))
                                                                            : QKeySequence())
                << e.title.toStdString();

    VoiceArea *voice = areaPart<VoiceArea>(root.areas.list());
    ASSERT_NE(voice, nullptr);
    struct Case {
        bool voiceOn;
        bool snapOn;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.voiceOn ? "voice on" : "voice off") + (c.snapOn ? ", snap on" : ", snap off"));
        voice->dictation().setVoiceEnabled(c.voiceOn);
        root.settings.setValue(QStringLiteral("snap.enabled"), c.snapOn);
        const MenuEntry snap = entry(menu(), QStringLiteral("Snap to Talk"));
        EXPECT_TRUE(snap.checkable);
        EXPECT_EQ(snap.checked, c.snapOn);
        // Snapping listens through the voice: choosable only while voice can work (on, with a
        // sound server to listen through).
        const bool works = c.voiceOn && voice->soundServer();
        EXPECT_EQ(snap.enabled, works);
        if (!works) {
            EXPECT_FALSE(bool(snap.run));
            continue;
        }
        ASSERT_TRUE(bool(snap.run));
        snap.run();
        EXPECT_EQ(root.settings.storedBool(QStringLiteral("snap.enabled"), !c.snapOn), !c.snapOn);
        EXPECT_EQ(voice->snapListener().enabled(), !c.snapOn);
    }
    voice->shutDown();

    shell.calls.clear();
    entry(menu(), QStringLiteral("Health")).run();
    entry(menu(), QStringLiteral("Money & Documents")).run();
    EXPECT_EQ(shell.calls, (QStringList{"open mivel://dashboard?section=health", "open mivel://dashboard?section=life"}));
}

// The memory's status-menu items appear once its database is open, name the next step, and
// tell the shell when the state changed.
TEST(CompositionRoot, TheMemorysMenuItemsFollowItsDatabaseAndPause)
{
    RootWithAreas root;
    MemoryArea *memory = areaPart<MemoryArea>(root.areas.list());
    ASSERT_NE(memory, nullptr);
    test::FakeAreaShell shell;
    memory->attach(shell);
    EXPECT_TRUE(memory->menuItems().isEmpty()) << "no item before the database is open";
    // The area's service step opens its database (and starts the recorder on it).
    for (const AreaStep &step : memory->steps())
        step.run();
    ASSERT_TRUE(QTest::qWaitFor([memory] { return !memory->menuItems().isEmpty(); }, 10000));

    QList<AreaMenuItem> items = memory->menuItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].title, "Pause Memory");
    EXPECT_EQ(items[1].title, "Forget Last Hour");
    for (const AreaMenuItem &item : items)
        EXPECT_EQ(item.place, AreaMenuItem::Place::Memory);
    items[0].run();
    EXPECT_TRUE(memory->paused());
    EXPECT_TRUE(root.settings.boolValue("memory.paused"));
    EXPECT_GE(shell.statusChanges, 1);
    EXPECT_EQ(memory->menuItems().value(0).title, "Resume Memory");
    memory->menuItems()[0].run();
    EXPECT_FALSE(memory->paused());
}

namespace mivel {

// A mail card's row link opens that message in the user's mail program (the program that takes
// "mid:" links), else the mail program itself; a link without a usable Message-ID starts the
// mail program.
TEST(CompositionRoot, AMailRowsLinkOpensTheMessageInTheMailProgram)
{
    struct Case {
        const char *name;
        const char *link;
        bool midHandler;
        QList<QUrl> opened;
        QStringList launched;
    } cases[] = {
        {"a program for mid:", "mivel://mail?mid=a%2Bb%40example.org", true, {QUrl("mid:a%2Bb@example.org")}, {}},
        {"none for mid:", "mivel://mail?mid=a%2Bb%40example.org", false, {}, {"thunderbird"}},
        {"no Message-ID", "mivel://mail", true, {}, {"thunderbird"}},
        {"a Message-ID without @", "mivel://mail?mid=nothing", true, {}, {"thunderbird"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RootWithAreas root;
        auto *mail = areaPart<MailArea>(root.areas.list());
        ASSERT_NE(mail, nullptr);
        auto client = std::make_shared<FakeMailClient>();
        client->handlers.insert(QStringLiteral("mailto"), QStringLiteral("thunderbird"));
        if (c.midHandler)
            client->handlers.insert(QStringLiteral("mid"), QStringLiteral("thunderbird"));
        mail->useMailClient(client);
        bool routed = false;
        for (const AreaRoute &route : mail->routes())
            if (route.host == QLatin1String("mail")) {
                route.open(QUrl(QString::fromUtf8(c.link)));
                routed = true;
            }
        ASSERT_TRUE(routed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !client->opened.isEmpty() || !client->launched.isEmpty(); }, 5000));
        EXPECT_EQ(client->opened, c.opened);
        EXPECT_EQ(client->launched, c.launched);
    }
}

// The mail reader's gate in the app: only the answer "yes" opens it, a pause closes it, and once
// the area shuts down it stays closed whatever the settings say; no pass runs meanwhile.
TEST(CompositionRoot, TheMailReaderReadsOnlyAfterYes)
{
    struct Case {
        const char *name;
        std::optional<QVariant> consent;
        std::optional<bool> paused;
        bool allowed;
    };
    const QList<Case> cases{
        {"never asked", std::nullopt, std::nullopt, false},
        {"no", QVariant("no"), std::nullopt, false},
        {"yes in capitals", QVariant("YES"), std::nullopt, false},
        {"true", QVariant(true), std::nullopt, false},
        {"yes, paused", QVariant("yes"), true, false},
        {"yes", QVariant("yes"), std::nullopt, true},
        {"yes, not paused", QVariant("yes"), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RootWithAreas root;
        if (c.consent)
            root.settings.setValue(kUnderstandingConsentKey, *c.consent);
        if (c.paused)
            root.settings.setValue(kUnderstandingPausedKey, *c.paused);
        auto *mail = areaPart<MailArea>(root.areas.list());
        ASSERT_NE(mail, nullptr);
        EXPECT_EQ(mail->readingAllowed(), c.allowed);
        EXPECT_FALSE(mail->busy());
        if (!c.allowed) {
            EXPECT_EQ(test::await(mail->reader().run(QDateTime::currentDateTimeUtc(), true, 40)), 0);
        }
        mail->shutDown();
        EXPECT_FALSE(mail->readingAllowed());
        EXPECT_EQ(test::await(mail->reader().run(QDateTime::currentDateTimeUtc(), true, 40)), 0);
    }
}

// The routing hands readings to every feature that has landed, and to none that hasn't: their
// readings stay in the store for the re-apply once they land.
TEST(CompositionRoot, TheMailRoutingReachesTheLandedFeatures)
{
    RootWithAreas root;
    auto *mail = areaPart<MailArea>(root.areas.list());
    ASSERT_NE(mail, nullptr);
    const QSet<ReadingFeature> landed{ReadingFeature::MailFiles, ReadingFeature::LooseEnds, ReadingFeature::Bills,
                                      ReadingFeature::Expenses, ReadingFeature::Subscriptions, ReadingFeature::Orders,
                                      ReadingFeature::Upkeep, ReadingFeature::Trips,
                                      ReadingFeature::BoardingPasses, ReadingFeature::Receipts, ReadingFeature::FollowUps};
    for (const ReadingFeature feature : readingFeatures())
        EXPECT_EQ(mail->routing().hasHandler(feature), landed.contains(feature)) << featureName(feature).toStdString();
}

// New files reach the features that keep files (statements, bills, bookings, receipts,
// documents) through the mail reader's file reading; the intake starts its Downloads watcher
// with the services and looks at Downloads on the scheduler's minute.
TEST(CompositionRoot, TheFileIntakeRoutesToTheLandedFeatures)
{
    RootWithAreas root;
    auto *mail = areaPart<MailArea>(root.areas.list());
    ASSERT_NE(mail, nullptr);
    const QSet<FileRouteKind> landed{FileRouteKind::LabReport, FileRouteKind::Statement, FileRouteKind::Bill,
                                     FileRouteKind::Booking,   FileRouteKind::Receipt,   FileRouteKind::Document};
    for (const FileRouteKind kind : {FileRouteKind::LabReport, FileRouteKind::Statement, FileRouteKind::Booking,
                                     FileRouteKind::Bill, FileRouteKind::Receipt, FileRouteKind::Document})
        EXPECT_EQ(mail->fileReader().hasRoute(kind), landed.contains(kind)) << int(kind);
    auto *intake = areaPart<IntakeArea>(root.areas.list());
    ASSERT_NE(intake, nullptr);
    QStringList steps;
    for (const AreaStep &step : intake->steps())
        steps << step.name;
    EXPECT_EQ(steps, QStringList{"downloads watch"});
    QStringList refreshes;
    for (const AreaRefresh &refresh : intake->refreshes())
        refreshes << refresh.name;
    EXPECT_EQ(refreshes, QStringList{"downloads scan"});
}

// A blood test report that needs the user reaches the notice queue with its request: sent at
// once by day, held with it overnight.
TEST(CompositionRoot, ALabReportThatNeedsTheUserIsToldWithItsRequest)
{
    RootWithAreas root;
    auto *intake = areaPart<IntakeArea>(root.areas.list());
    auto *proactive = areaPart<ProactiveArea>(root.areas.list());
    ASSERT_NE(intake, nullptr);
    ASSERT_NE(proactive, nullptr);
    test::TempFolder dir;
    const QString report = dir.write("referto.pdf", "%PDF-1.4 x");
    const std::optional<NoticePrompt> request =
        NoticePrompt::labReportRequest(dataFolder() + "/lab-inbox/0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B.pdf");
    ASSERT_TRUE(request);
    intake->router().announce(FileOutcome::LabNeedsYou{request}, report, std::nullopt);
    QList<std::optional<NoticePrompt>> prompts;
    for (const DesktopNotification &sent : root.notices.posted)
        if (sent.title == QStringLiteral("A blood test report arrived"))
            prompts << sent.prompt;
    for (const Notice &held : proactive->notices().pending())
        if (held.title == QStringLiteral("A blood test report arrived"))
            prompts << held.prompt;
    EXPECT_EQ(prompts, (QList<std::optional<NoticePrompt>>{request}));
}

// A statement a mail brings whose payments the ledger can't save is told to the user as a
// failure, its copy stays and waits to be read again; once the ledger can be saved, the next
// reading takes its payments in.
TEST(CompositionRoot, AStatementFromMailThatCannotBeSavedIsToldAndWaits)
{
    RootWithAreas root;
    auto *mail = areaPart<MailArea>(root.areas.list());
    auto *money = areaPart<MoneyArea>(root.areas.list());
    auto *proactive = areaPart<ProactiveArea>(root.areas.list());
    auto *intake = areaPart<IntakeArea>(root.areas.list());
    ASSERT_NE(mail, nullptr);
    ASSERT_NE(money, nullptr);
    ASSERT_NE(proactive, nullptr);
    ASSERT_NE(intake, nullptr);
    ASSERT_TRUE(mail->routing().hasHandler(ReadingFeature::MailFiles));
    (void)WaitingFiles::shared().takeAll();
    // Where the ledger's file should be, a folder: nothing can be saved over it.
    const QString ledger = MoneyStore::defaultFile();
    QFile::remove(ledger);
    ASSERT_TRUE(QDir().mkpath(ledger + "/held"));

    MailItem item;
    item.header.subject = QStringLiteral("Your March statement");
    item.header.sender = QStringLiteral("Banca Rossi <estratti@bancarossi.example>");
    item.header.received = QDateTime::currentDateTimeUtc();
    item.subject = item.header.subject;
    item.files = {MailItem::File{QStringLiteral("estratto.csv"),
                                 QByteArray("Date;Description;Amount\n01/03/2024;CAFE ROMA;-3,50\n02/03/2024;ENEL;-84,20\n")}};
    MailSense::Reading reading;
    reading.kind = QStringLiteral("statement");
    reading.summary = QStringLiteral("March statement");
    test::await(mail->routing().routeReadings({reading}, item, false, QDateTime::currentDateTimeUtc()));

    const QString title = QStringLiteral("A file's reading wasn't saved");
    QStringList bodies;
    for (const DesktopNotification &sent : root.notices.posted)
        if (sent.title == title)
            bodies << sent.body;
    for (const Notice &held : proactive->notices().pending())
        if (held.title == title)
            bodies << held.body;
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_TRUE(bodies[0].contains(QStringLiteral("from the email “Your March statement”: Couldn't save your spending")))
        << bodies[0].toStdString();
    const QList<WaitingFile> waiting = WaitingFiles::shared().files();
    ASSERT_EQ(waiting.size(), 1);
    const QString copy = waiting[0].path;
    EXPECT_TRUE(QFileInfo(copy).isFile());
    EXPECT_TRUE(copy.endsWith(QStringLiteral("-estratto.csv"))) << copy.toStdString();

    // The ledger can be saved again: the waiting copy is read in.
    ASSERT_TRUE(QDir(ledger).removeRecursively());
    (void)WaitingFiles::shared().takeAll();
    const FileRouteOutcome outcome =
        test::await(intake->router().route(copy, std::nullopt, QDateTime::currentDateTimeUtc(), std::nullopt, false));
    ASSERT_TRUE(std::holds_alternative<FileOutcome::Statement>(outcome)) << FileRouter::outcomeName(outcome).toStdString();
    EXPECT_EQ(std::get<FileOutcome::Statement>(outcome).added, 2);
    EXPECT_TRUE(WaitingFiles::shared().files().isEmpty());
    (void)money->ledger().takeSource(copy);
    QFile::remove(copy);
}

// A booking in a file goes to the trips read from files under where it came from and the file's
// name; the user is told the booking's summary with the number of each leg that has one.
TEST(CompositionRoot, ABookingFileIsKeptUnderWhereItCameFrom)
{
    RootWithAreas root;
    auto *mail = areaPart<MailArea>(root.areas.list());
    ASSERT_NE(mail, nullptr);
    test::TempFolder dir;
    const QString departs = QDateTime::currentDateTime().addDays(20).toString(QStringLiteral("yyyy-MM-dd'T'09:00"));
    auto leg = [&](std::optional<QString> number, const char *to) {
        MailSense::Leg l;
        l.mode = QStringLiteral("flight");
        l.number = std::move(number);
        l.fromCode = QStringLiteral("FCO");
        l.toCode = QString::fromLatin1(to);
        l.departs = departs;
        return l;
    };
    struct Case {
        const char *name;
        bool fromMail;
        std::optional<QList<MailSense::Leg>> legs;
        std::optional<MailSense::Leg> trip;
        const char *file;
        QString source;
        QString told;
    };
    const QList<Case> cases{
        {"from Downloads, two legs", false, QList<MailSense::Leg>{leg(QStringLiteral("AZ 204"), "LHR"), leg(std::nullopt, "CDG")},
         std::nullopt, "ticket.pdf", QStringLiteral("Downloads · ticket.pdf"), QStringLiteral("Rome trip · AZ 204")},
        {"from a mail, one leg", true, std::nullopt, leg(QStringLiteral("AZ 7504"), "MXP"), "booking.pdf",
         QStringLiteral("Mail · booking.pdf"), QStringLiteral("Rome trip · AZ 7504")},
        {"no numbers", false, QList<MailSense::Leg>{leg(std::nullopt, "BCN")}, std::nullopt, "bcn.pdf",
         QStringLiteral("Downloads · bcn.pdf"), QStringLiteral("Rome trip")},
    };
    for (const Case &c : cases) {
        FileReading reading;
        reading.file = dir.write(c.file, "%PDF-1.4 booking");
        reading.readAt = QDateTime::currentDateTimeUtc();
        reading.fromMail = c.fromMail;
        reading.reading.kind = QStringLiteral("booking");
        reading.reading.summary = QStringLiteral("Rome trip");
        reading.reading.legs = c.legs;
        reading.reading.trip = c.trip;
        reading.mail.header.received = reading.readAt;
        const std::optional<FileRouteOutcome> outcome = test::await(mail->fileReader().routeReading(reading));
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_EQ(*outcome, FileRouteOutcome(FileOutcome::Trip{c.told})) << c.name;
    }
    QFile kept(dataFolder() + QStringLiteral("/file-trips.json"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    QStringList sources;
    for (const QJsonValue &trip : QJsonDocument::fromJson(kept.readAll()).array())
        sources << trip.toObject().value(QStringLiteral("source")).toString();
    sources.removeDuplicates();
    std::sort(sources.begin(), sources.end());
    EXPECT_EQ(sources, (QStringList{QStringLiteral("Downloads · bcn.pdf"), QStringLiteral("Downloads · ticket.pdf"),
                                    QStringLiteral("Mail · booking.pdf")}));
    kept.close();
    QFile::remove(kept.fileName());

    // Where the trips' file should be, a folder: a booking that can't be saved is told as not
    // saved, and its file waits to be read again.
    ASSERT_TRUE(QDir().mkpath(kept.fileName() + QStringLiteral("/held")));
    (void)WaitingFiles::shared().takeAll();
    FileReading unsaved;
    unsaved.file = dir.write("lisbon.pdf", "%PDF-1.4 booking");
    unsaved.readAt = QDateTime::currentDateTimeUtc();
    unsaved.reading.kind = QStringLiteral("booking");
    unsaved.reading.summary = QStringLiteral("Lisbon trip");
    unsaved.reading.legs = QList<MailSense::Leg>{leg(QStringLiteral("TP 841"), "LIS")};
    const std::optional<FileRouteOutcome> outcome = test::await(mail->fileReader().routeReading(unsaved));
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(std::holds_alternative<FileOutcome::Unsaved>(*outcome)) << outcome->index();
    EXPECT_EQ(WaitingFiles::shared().files(), (QList<WaitingFile>{{unsaved.file, 0}}));
    (void)WaitingFiles::shared().takeAll();
    ASSERT_TRUE(QDir(kept.fileName()).removeRecursively());
}

// A bill in a file goes on the bills list with the file as its copy; the same bill read again is
// still told (the list knew it already), by its payee, amount and due day.
TEST(CompositionRoot, ABillFileIsListedWithItsFileAndToldAgain)
{
    RootWithAreas root;
    auto *mail = areaPart<MailArea>(root.areas.list());
    auto *money = areaPart<MoneyArea>(root.areas.list());
    ASSERT_NE(mail, nullptr);
    ASSERT_NE(money, nullptr);
    test::TempFolder dir;
    const QDate due = QDate::currentDate().addDays(12);
    FileReading reading;
    reading.file = dir.write("bolletta.pdf", "%PDF-1.4 bill");
    reading.readAt = QDateTime::currentDateTimeUtc();
    reading.mail.header.sender = QStringLiteral("a file on their computer");
    reading.mail.header.received = reading.readAt;
    reading.reading.kind = QStringLiteral("bill");
    reading.reading.summary = QStringLiteral("Water bill");
    reading.reading.payee = QStringLiteral("Acquedotto Pugliese");
    reading.reading.amount = 40.5;
    reading.reading.currency = QStringLiteral("EUR");
    reading.reading.due = due.toString(Qt::ISODate);
    const QString told = QStringLiteral("Acquedotto Pugliese · €40.50 · due ") + formattedDay(due, DayForm::DayMonthYear);
    for (const char *round : {"new", "known"}) {
        const std::optional<FileRouteOutcome> outcome = test::await(mail->fileReader().routeReading(reading));
        ASSERT_TRUE(outcome) << round;
        EXPECT_EQ(*outcome, FileRouteOutcome(FileOutcome::Bill{told})) << round;
    }
    const std::vector<Bill> listed = money->bills().listed();
    const auto kept = std::find_if(listed.begin(), listed.end(),
                                   [](const Bill &b) { return b.payee == QStringLiteral("Acquedotto Pugliese"); });
    ASSERT_NE(kept, listed.end());
    EXPECT_EQ(kept->file, std::optional<QString>(reading.file));
    EXPECT_EQ(kept->source, std::optional<QString>(QStringLiteral("file")));
    (void)money->bills().list().store().modify([](FoundKept<Bill> &k) { k.list.clear(); });
    (void)money->bills().list().store().save();
}

// The launch report asks the mail area's look at its store: in a home without a notmuch store,
// not set up.
TEST(CompositionRoot, TheLaunchReportAsksTheMailAreaForItsSource)
{
    RootWithAreas root;
    const ShellServices services = root.areas.shellServices();
    ASSERT_TRUE(bool(services.mailSource));
    EXPECT_EQ(test::await(services.mailSource()), MailSourceState::NotSetUp);
}

// A file read as a document (a download, a drop, a mail's attachment) shows on the open
// Documents section without the page being reloaded; the page's reload it queues is dropped
// when the app goes away first (it ran on the freed area).
TEST(CompositionRoot, AFileReadAsADocumentShowsOnTheOpenDocumentsSection)
{
    {
        RootWithAreas root;
        auto *mail = areaPart<MailArea>(root.areas.list());
        auto *documents = areaPart<DocumentsArea>(root.areas.list());
        ASSERT_NE(mail, nullptr);
        ASSERT_NE(documents, nullptr);
        QObject page;
        const QVariantMap parts = documents->recordsProperties(&page);
        auto *section = qobject_cast<DocumentsSection *>(parts.value(QStringLiteral("documents")).value<QObject *>());
        ASSERT_NE(section, nullptr);
        const qsizetype before = section->documents().size();
        test::TempFolder dir;
        FileReading reading;
        reading.file = dir.write("polizza-auto.pdf", "%PDF-1.4 policy");
        reading.text = QStringLiteral("Polizza RC Auto");
        reading.readAt = QDateTime::currentDateTimeUtc();
        reading.reading.kind = QStringLiteral("document");
        reading.reading.documentKind = QStringLiteral("insurance");
        reading.reading.due = QDate::currentDate().addDays(200).toString(Qt::ISODate);
        const std::optional<FileRouteOutcome> outcome = test::await(mail->fileReader().routeReading(reading));
        ASSERT_TRUE(outcome);
        ASSERT_TRUE(std::holds_alternative<FileOutcome::Document>(*outcome));
        EXPECT_TRUE(test::waitUntil([&] { return section->documents().size() == before + 1; }));
        // Its tile is the one that glows.
        EXPECT_EQ(section->landed(), 1);
        for (const LifeDocument &d : documents->documents().all())
            if (d.file == reading.file) {
                EXPECT_EQ(section->lastDocument(), d.id.toString(QUuid::WithoutBraces));
                documents->documents().remove(d.id);
            }
    }
    // The reload queued by the change above: run with the root gone.
    (void)test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
}

// The calendar the mail reader reads bookings from is the one the calendar tools reach, and only
// while the user has let Mivel use the calendars.
TEST(CompositionRoot, TheReaderSeesTheCalendarOnlyWithAccess)
{
    RootWithAreas root;
    const QString folder = root.folder.file("calendars/home");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(2);
    QFile ics(folder + "/flight.ics");
    ASSERT_TRUE(ics.open(QIODevice::WriteOnly));
    ics.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:flight-1\r\n"
                             "DTSTAMP:20250101T000000Z\r\nDTSTART:%1\r\nDTEND:%2\r\nSUMMARY:Flight AZ 7504\r\n"
                             "END:VEVENT\r\nEND:VCALENDAR\r\n")
                  .arg(start.toString("yyyyMMddTHHmmssZ"), start.addSecs(7200).toString("yyyyMMddTHHmmssZ"))
                  .toUtf8());
    ics.close();
    root.settings.setValue("apps.calendarFolders", QStringList{root.folder.file("calendars")});
    auto *apps = areaPart<AppsArea>(root.areas.list());
    ASSERT_NE(apps, nullptr);
    const std::shared_ptr<const EventSource> calendar = apps->calendar();
    ASSERT_NE(calendar, nullptr);
    const QDateTime from = QDateTime::currentDateTimeUtc();
    const QDateTime to = from.addDays(7);

    struct Step {
        const char *name;
        std::optional<bool> access;
        EventSource::Access expected;
        qsizetype events;
    };
    const QList<Step> steps{
        {"not asked yet", std::nullopt, EventSource::Access::None, 0},
        {"allowed", true, EventSource::Access::Full, 1},
        {"taken back", false, EventSource::Access::None, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.access)
            root.settings.setValue("apps.calendarAccess", *step.access);
        EXPECT_EQ(calendar->access(), step.expected);
        EXPECT_EQ(calendar->events(from, to).size(), step.events);
    }
}

// The health insights' day table reads the meetings of the calendar the user allowed: a
// meeting, not an all-day event; nothing before the access is given.
TEST(CompositionRoot, TheHealthInsightsReadTheAllowedCalendarsMeetings)
{
    RootWithAreas root;
    const QString folder = root.folder.file("calendars/home");
    ASSERT_TRUE(QDir().mkpath(folder));
    QDateTime start = QDateTime::currentDateTimeUtc().addDays(-2);
    start.setTime(QTime(start.time().hour(), start.time().minute()));
    auto write = [&](const char *name, const QString &body) {
        QFile ics(folder + "/" + name);
        ASSERT_TRUE(ics.open(QIODevice::WriteOnly));
        ics.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n%1"
                                 "DTSTAMP:20250101T000000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
                      .arg(body)
                      .toUtf8());
    };
    write("standup.ics", QStringLiteral("UID:standup\r\nDTSTART:%1\r\nDTEND:%2\r\nSUMMARY:Standup\r\n")
                             .arg(start.toString("yyyyMMddTHHmmssZ"), start.addSecs(1800).toString("yyyyMMddTHHmmssZ")));
    write("holiday.ics", QStringLiteral("UID:holiday\r\nDTSTART;VALUE=DATE:%1\r\nSUMMARY:Holiday\r\n")
                             .arg(start.date().toString("yyyyMMdd")));
    root.settings.setValue("apps.calendarFolders", QStringList{root.folder.file("calendars")});
    auto *health = areaPart<HealthArea>(root.areas.list());
    ASSERT_NE(health, nullptr);
    const auto &meetings = health->dayReaders().meetings;
    ASSERT_TRUE(meetings);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_TRUE(meetings(now.addDays(-7), now).isEmpty()) << "no access given yet";
    root.settings.setValue("apps.calendarAccess", true);
    const QList<health::TimeSpan> read = meetings(now.addDays(-7), now);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().start, start);
    EXPECT_EQ(read.first().end, start.addSecs(1800));
}

TEST(CompositionRoot, TheFirstRunConnectPageReachesTheMailAndTheCalendar)
{
    RootWithAreas root;
    ASSERT_TRUE(QDir().mkpath(root.folder.file("calendars/home")));
    root.settings.setValue("apps.calendarFolders", QStringList{root.folder.file("calendars")});
    auto *onboarding = areaPart<OnboardingArea>(root.areas.list());
    ASSERT_NE(onboarding, nullptr);
    OnboardingModel &model = onboarding->firstRun().model();
    auto row = [&](const char *id) {
        for (const QVariant &r : model.connectRows())
            if (r.toMap().value("id") == QLatin1String(id))
                return r.toMap();
        return QVariantMap();
    };
    ASSERT_FALSE(row("mail").isEmpty()) << "the mail row is there";
    ASSERT_FALSE(row("calendar").isEmpty()) << "the calendar row is there";

    // No mail store on this machine: the look ends in words, and the row keeps its button.
    model.connectRow("mail");
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.mailFound().has_value(); }, 60000));
    EXPECT_FALSE(row("mail").value("done").toBool());
    EXPECT_TRUE(row("mail").value("detail").toString().startsWith("No mail accounts on this computer yet"));

    // The calendar yes is the access the apps area's calendar reads.
    auto *apps = areaPart<AppsArea>(root.areas.list());
    ASSERT_NE(apps, nullptr);
    EXPECT_EQ(apps->calendar()->access(), EventSource::Access::None);
    model.connectRow("calendar");
    EXPECT_EQ(apps->calendar()->access(), EventSource::Access::Full);
    EXPECT_TRUE(row("calendar").value("done").toBool());
}

// ---- money ------------------------------------------------------------------------------

namespace {

// The money stores of the test run's data folder start empty for each test.
void clearMoneyFiles()
{
    for (const char *name : {"money.json", "subscriptions.json", "subscriptions-mail.json", "rates.json", "locked-files.json"})
        QFile::remove(dataFolder() + QLatin1Char('/') + QLatin1String(name));
}

QJsonObject replyObject(const std::expected<ToolReply, ToolError> &reply)
{
    if (!reply)
        return QJsonObject{{"error", reply.error().message}};
    return QJsonDocument::fromJson(reply->text.toUtf8()).object();
}

// A chat's side of a tool run: cards kept, nothing asked.
class QuietContext final : public ToolContext
{
public:
    QCoro::Task<void> show(Card card) override
    {
        shown << card;
        co_return;
    }
    QCoro::Task<bool> confirm(ConfirmRequest) override { co_return false; }
    UndoJournal &journal() override { return m_journal; }
    QString origin() const override { return QStringLiteral("test chat"); }
    QList<Card> shown;

private:
    UndoJournal m_journal{std::nullopt};
};

std::expected<ToolReply, ToolError> runTool(const ToolRegistry &registry, const QString &name, const QJsonObject &arguments)
{
    const ToolPtr tool = registry.find(name);
    if (!tool)
        return std::unexpected(ToolError{name + " is not in the registry"});
    QuietContext context;
    return test::await(tool->run(arguments, context));
}

Expense payment(const QString &merchant, double amount, const QString &currency, const QDateTime &date,
                ExpenseCategory category = ExpenseCategory::Shopping)
{
    Expense e;
    e.merchant = merchant;
    e.amount = amount;
    e.currency = currency;
    e.date = date;
    e.category = category;
    e.source = QStringLiteral("statement.csv");
    return e;
}

} // namespace

// The subscription tools are in the one registry as the catalogue lists them (none asks first;
// only the list is read-only), and they work on the app's one "subscriptions.json" (owner-only).
TEST(CompositionRootMoney, TheSubscriptionToolsWorkOnTheAppsStore)
{
    clearMoneyFiles();
    RootWithAreas root;
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    const std::pair<const char *, bool> tools[] = {
        {"add_subscription", false}, {"subscriptions", true}, {"remove_subscription", false}, {"find_subscriptions", false}};
    for (const auto &[name, readOnly] : tools) {
        const ToolPtr tool = registry.find(QString::fromLatin1(name));
        ASSERT_NE(tool, nullptr) << name;
        EXPECT_EQ(tool->risk(), Risk::Safe) << name;
        EXPECT_EQ(tool->readOnly(), readOnly) << name;
        EXPECT_FALSE(tool->traits().description.isEmpty()) << name;
    }

    const QString next = QDate::currentDate().addDays(10).toString(Qt::ISODate);
    const auto added = runTool(registry, "add_subscription",
                               {{"name", "Netflix"}, {"amount", 12.99}, {"currency", "€"}, {"next", next}, {"period", "monthly"}});
    ASSERT_TRUE(added.has_value()) << added.error().message.toStdString();
    const QString file = dataFolder() + "/subscriptions.json";
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions{});
    auto *money = areaPart<MoneyArea>(root.areas.list());
    ASSERT_NE(money, nullptr);
    ASSERT_EQ(money->subscriptions().current().size(), 1u);
    EXPECT_EQ(money->subscriptions().current()[0].name, "Netflix");
    // money_forecast reads the same list.
    const QList<MoneyWatch::SubscriptionDue> due = MoneyArea::subscriptionsDue(money->subscriptions());
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due[0].amount, 12.99);

    const QJsonObject listed = replyObject(runTool(registry, "subscriptions", {}));
    EXPECT_TRUE(QJsonDocument(listed).toJson(QJsonDocument::Compact).contains("Netflix")) << QJsonDocument(listed).toJson().toStdString();
    // Stopping one asks first, and no automatic approval answers for the user.
    const auto asked = registry.find("remove_subscription")->confirmation({{"name", "netflix"}});
    ASSERT_TRUE(asked && *asked);
    EXPECT_EQ((*asked)->title, "Stop tracking netflix?");
    EXPECT_TRUE(ToolCatalogue::mustAskReason("remove_subscription", {{"name", "netflix"}}));
    ASSERT_TRUE(runTool(registry, "remove_subscription", {{"name", "netflix"}}).has_value());
    EXPECT_TRUE(money->subscriptions().current().empty());

    // Without a currency, one is in the user's home currency.
    ASSERT_TRUE(runTool(registry, "add_subscription", {{"name", "Gym"}, {"amount", 30}, {"next", next}}).has_value());
    ASSERT_EQ(money->subscriptions().current().size(), 1u);
    EXPECT_EQ(money->subscriptions().current()[0].currency, currencySymbol(homeRegion(settingsDefaults()).homeCurrency()));
    clearMoneyFiles();
}

// A subscription notice read from mail reaches the subscriptions through the mail routing.
TEST(CompositionRootMoney, ASubscriptionReadingFromMailReachesTheStore)
{
    clearMoneyFiles();
    RootWithAreas root;
    auto *mail = areaPart<MailArea>(root.areas.list());
    auto *money = areaPart<MoneyArea>(root.areas.list());
    ASSERT_NE(mail, nullptr);
    ASSERT_NE(money, nullptr);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    MailSense::Reading reading;
    reading.kind = "subscription";
    reading.summary = "Your Premium plan renews";
    reading.period = "monthly";
    reading.amount = 10.99;
    reading.currency = "EUR";
    reading.renews = now.addDays(12).date().toString(Qt::ISODate);
    // The mail's signature vouches for Spotify's own domain, as the mail reader's check records:
    // only then is a renewal notice kept without asking.
    reading.verifiedFrom = "spotify.com";
    MailItem item;
    item.header.messageID = "<renewal-1@spotify.com>";
    item.header.sender = "Spotify <no-reply@spotify.com>";
    item.header.subject = "Your Premium plan renews soon";
    item.header.received = now.addDays(-1);
    item.subject = item.header.subject;
    item.body = "Your Premium plan renews on the date below.";
    test::await(mail->routing().routeReadings({reading}, item, false, now));
    ASSERT_TRUE(QTest::qWaitFor([money] { return !money->subscriptions().current().empty(); }, 5000));
    const Subscription found = money->subscriptions().current().at(0);
    EXPECT_EQ(found.name, "Spotify");
    EXPECT_EQ(found.amount, 10.99);
    EXPECT_EQ(found.source, Subscription::Source::Mail);
    QFile file(dataFolder() + "/subscriptions.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Spotify"));
    clearMoneyFiles();
}

// An import into the ledger starts a finder pass by itself: three steady monthly charges of a
// known service become a tracked subscription without anyone asking.
TEST(CompositionRootMoney, ALedgerChangeRunsTheFinder)
{
    clearMoneyFiles();
    RootWithAreas root;
    auto *money = areaPart<MoneyArea>(root.areas.list());
    ASSERT_NE(money, nullptr);
    const QDateTime now = QDateTime::currentDateTime();
    QList<Expense> charges;
    for (int back : {70, 40, 10})
        charges << payment("NETFLIX.COM", -12.99, "€", now.addDays(-back), ExpenseCategory::Subscriptions);
    ASSERT_TRUE(money->ledger().add(charges).has_value());
    ASSERT_TRUE(QTest::qWaitFor([money] { return !money->subscriptions().current().empty(); }, 10000));
    EXPECT_EQ(money->subscriptions().current().at(0).brand, QStringLiteral("netflix"));
    EXPECT_EQ(money->subscriptions().current().at(0).source, Subscription::Source::Statement);
    clearMoneyFiles();
}

// A shop that charged the same amount twice is told after the life sweep, once, as a money
// notice that asks to check the charges; with money alerts off nothing is told.
TEST(CompositionRootMoney, TheLifeSweepTellsTheMoneyFlagsOnce)
{
    clearMoneyFiles();
    for (const bool alertsOn : {false, true}) {
        RootWithAreas root;
        root.settings.setValue(QStringLiteral("life.moneyAlerts"), alertsOn);
        auto *money = areaPart<MoneyArea>(root.areas.list());
        auto *life = areaPart<LifeArea>(root.areas.list());
        auto *proactive = areaPart<ProactiveArea>(root.areas.list());
        ASSERT_TRUE(money && life && proactive);
        const QDateTime now = QDateTime::currentDateTime();
        ASSERT_TRUE(money->ledger()
                        .add({payment("Palestra Aurora", -45, "€", now.addDays(-3), ExpenseCategory::Health),
                              payment("Palestra Aurora", -45, "€", now.addDays(-2), ExpenseCategory::Health)})
                        .has_value());
        const auto sweepOnce = [&] {
            for (AreaRefresh &refresh : life->refreshes())
                if (refresh.name == QStringLiteral("life sweep"))
                    test::await(refresh.run(now));
        };
        const auto told = [&] {
            QList<Notice> found;
            for (const DesktopNotification &sent : root.notices.posted)
                if (sent.title.contains(QStringLiteral("Palestra Aurora"))) {
                    Notice n;
                    n.title = sent.title;
                    n.prompt = sent.prompt;
                    found << n;
                }
            for (const Notice &held : proactive->notices().pending())
                if (held.key.startsWith(QStringLiteral("flag|")))
                    found << held;
            return found;
        };
        sweepOnce();
        sweepOnce();
        const QList<Notice> notices = told();
        if (!alertsOn) {
            EXPECT_TRUE(notices.isEmpty());
            clearMoneyFiles();
            continue;
        }
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].prompt, std::optional<NoticePrompt>(MoneyWatch::FlagNotice::kCheckCharges));
        clearMoneyFiles();
    }
}

// After the scheduled subscriptions look, a trial ending in two days and a service the screen
// memory hasn't seen for 75 days are told once each, as notices that ask for the subscriptions;
// a key in "subscriptions.told" keeps its notice back.
TEST(CompositionRootMoney, TheSubscriptionsLookTellsTrialsAndUnusedServicesOnce)
{
    for (const bool unusedTold : {false, true}) {
        clearMoneyFiles();
        RootWithAreas root;
        auto *money = areaPart<MoneyArea>(root.areas.list());
        auto *proactive = areaPart<ProactiveArea>(root.areas.list());
        ASSERT_TRUE(money && proactive);
        const QDateTime now = QDateTime::currentDateTime();
        const QString unusedKey = "unused|netflix|" + QString::number(now.toSecsSinceEpoch() / 2592000);
        if (unusedTold)
            root.settings.setValue(QStringLiteral("subscriptions.told"), QStringList{unusedKey});
        money->useScreenUsage([now](QDateTime) -> QCoro::Task<std::optional<UsageMap>> {
            std::optional<UsageMap> usage = UsageMap{{QStringLiteral("netflix"), now.addDays(-75)}};
            co_return usage;
        });
        Subscription trial;
        trial.name = "Lingua Viva";
        trial.amount = 9.99;
        trial.currency = "€";
        trial.next = now.addDays(2);
        trial.trialEnds = now.addDays(2);
        trial.source = Subscription::Source::You;
        Subscription netflix;
        netflix.name = "Netflix";
        netflix.brand = "netflix";
        netflix.amount = 12.99;
        netflix.currency = "€";
        netflix.next = now.addDays(10);
        netflix.charges = QList<QDateTime>{now.addDays(-110), now.addDays(-80), now.addDays(-50), now.addDays(-20)};
        netflix.source = Subscription::Source::Statement;
        ASSERT_TRUE(money->subscriptions().upsert(trial).has_value());
        ASSERT_TRUE(money->subscriptions().upsert(netflix).has_value());

        const auto lookOnce = [&] {
            for (AreaRefresh &refresh : money->refreshes())
                if (refresh.name == QStringLiteral("subscriptions"))
                    test::await(refresh.run(now));
        };
        // What reached the user or waits for the morning.
        const auto told = [&] {
            QList<Notice> found;
            for (const DesktopNotification &sent : root.notices.posted)
                if (sent.title.contains(QStringLiteral("Lingua Viva")) || sent.title.contains(QStringLiteral("Netflix"))) {
                    Notice n;
                    n.title = sent.title;
                    n.prompt = sent.prompt;
                    found << n;
                }
            for (const Notice &held : proactive->notices().pending())
                if (held.key.startsWith(QStringLiteral("sub.")))
                    found << held;
            return found;
        };
        lookOnce();
        lookOnce();
        const QList<Notice> notices = told();
        QStringList titles;
        for (const Notice &n : notices) {
            titles << n.title;
            EXPECT_EQ(n.prompt, std::optional<NoticePrompt>(SubscriptionNotice::kOpenSubscriptions)) << n.title.toStdString();
        }
        titles.sort();
        QStringList expected{QStringLiteral("Lingua Viva's free trial ends in 2 days")};
        if (!unusedTold)
            expected << QStringLiteral("You haven't used Netflix in 75 days");
        EXPECT_EQ(titles.join(" / ").toStdString(), expected.join(" / ").toStdString());
        clearMoneyFiles();
    }
}

// The Life tab's badge counts the bills due within three days and the subscriptions charging
// within three days; a bill further off counts nothing.
TEST(CompositionRootMoney, TheLifeTabCountsWhatIsDueWithinThreeDays)
{
    clearMoneyFiles();
    QFile::remove(dataFolder() + "/bills.json");
    RootWithAreas root;
    auto *life = areaPart<LifeArea>(root.areas.list());
    auto *money = areaPart<MoneyArea>(root.areas.list());
    ASSERT_TRUE(life && money);
    const QList<AreaDashboardPage> pages = life->dashboardPages();
    ASSERT_EQ(pages.size(), 1);
    ASSERT_TRUE(pages[0].badge);
    EXPECT_EQ(pages[0].badge(), 0);
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto &[payee, days] : {std::pair{"Enel Energia", 1}, std::pair{"Acme Water", 20}}) {
        Bill b;
        b.id = QUuid::createUuid();
        b.payee = QString::fromUtf8(payee);
        b.amount = 40;
        b.currency = QStringLiteral("EUR");
        b.due = now.addDays(days);
        ASSERT_TRUE(money->bills().upsert(b).has_value());
    }
    Subscription s;
    s.name = QStringLiteral("Netflix");
    s.amount = 12.99;
    s.currency = QStringLiteral("€");
    s.next = now.addDays(2);
    ASSERT_TRUE(money->subscriptions().upsert(s).has_value());
    EXPECT_EQ(money->bills().dueSoon(3, now).size(), 1u);
    EXPECT_EQ(money->subscriptions().upcoming(3, now).size(), 1u);
    EXPECT_EQ(pages[0].badge(), 2);
    QFile::remove(dataFolder() + "/bills.json");
    clearMoneyFiles();
}

// The palette's life places are the parts the page has; the forecast only while bills are on.
TEST(CompositionRoot, TheLifePlacesAreThePagesParts)
{
    RootWithAreas root;
    auto *life = areaPart<LifeArea>(root.areas.list());
    ASSERT_NE(life, nullptr);
    const auto titles = [life] {
        QStringList out;
        for (const AreaDashboardPlace &p : life->dashboardPages().value(0).places)
            out << p.title;
        return out;
    };
    EXPECT_EQ(titles(), (QStringList{"Money", "Payments", "Subscriptions", "Money forecast", "Orders", "Receipts", "Documents"}));
    LifeSettings(root.settings).setOn(LifeFeature::Bills, false);
    EXPECT_FALSE(titles().contains("Money forecast"));
    LifeSettings(root.settings).setOn(LifeFeature::Bills, true);
}

// money_dashboard offers the documents tab the life page has.
TEST(CompositionRoot, MoneyDashboardOffersTheDocumentsTab)
{
    RootWithAreas root;
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    const ToolPtr tool = registry.find(QStringLiteral("money_dashboard"));
    ASSERT_NE(tool, nullptr);
    const QJsonArray tabs = tool->schema().value("properties").toObject().value("tab").toObject().value("enum").toArray();
    EXPECT_EQ(tabs, (QJsonArray{"money", "documents"}));
}

// Subscriptions the finder finds after an import show on the life page without another reload.
TEST(CompositionRootMoney, SubscriptionsFoundAfterAnImportReachTheLifePage)
{
    clearMoneyFiles();
    RootWithAreas root;
    auto *money = areaPart<MoneyArea>(root.areas.list());
    auto *life = areaPart<LifeArea>(root.areas.list());
    ASSERT_TRUE(money && life);
    life->model().reload();
    QTest::qWait(300);
    ASSERT_TRUE(life->model().data().subscriptions.empty());
    const QDateTime now = QDateTime::currentDateTime();
    QList<Expense> charges;
    for (int back : {70, 40, 10})
        charges << payment("NETFLIX.COM", -12.99, "€", now.addDays(-back), ExpenseCategory::Subscriptions);
    ASSERT_TRUE(money->ledger().add(charges).has_value());
    EXPECT_TRUE(QTest::qWaitFor([life] { return !life->model().data().subscriptions.empty(); }, 10000));
    clearMoneyFiles();
}

// A bill added from a chat shows on the life page at once, without waiting for the next reload.
TEST(CompositionRootMoney, ABillAddedFromAChatReachesTheLifePage)
{
    clearMoneyFiles();
    QFile::remove(dataFolder() + "/bills.json");
    RootWithAreas root;
    auto *life = areaPart<LifeArea>(root.areas.list());
    ASSERT_NE(life, nullptr);
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    life->model().reload();
    const auto listsAcme = [life] {
        const QVariantList bills = life->model().billsValue();
        return std::any_of(bills.begin(), bills.end(), [](const QVariant &b) {
            return b.toMap().value(QStringLiteral("payee")).toString().contains(QStringLiteral("Acme Water"));
        });
    };
    QTest::qWait(500);
    ASSERT_FALSE(listsAcme());
    const QDate due = QDate::currentDate().addDays(5);
    const auto added = runTool(registry, "add_bill",
                               {{"payee", "Acme Water"}, {"amount", 31.5}, {"currency", "EUR"}, {"due", due.toString(Qt::ISODate)}});
    ASSERT_TRUE(added.has_value()) << added.error().message.toStdString();
    EXPECT_TRUE(QTest::qWaitFor(listsAcme, 10000));
    QFile::remove(dataFolder() + "/bills.json");
    clearMoneyFiles();
}

// An order sent back three weeks ago whose money hasn't come back: the life page flags it, and
// money_forecast names it among what is worth a look; once the refund is in the ledger, neither
// does.
TEST(CompositionRootMoney, AReturnedOrderWithoutItsRefundIsFlaggedOnTheLifePageAndInTheForecast)
{
    clearMoneyFiles();
    QFile::remove(dataFolder() + "/orders.json");
    RootWithAreas root;
    root.settings.setValue(QStringLiteral("life.moneyAlerts"), true);
    auto *money = areaPart<MoneyArea>(root.areas.list());
    auto *life = areaPart<LifeArea>(root.areas.list());
    auto *paperwork = areaPart<PaperworkArea>(root.areas.list());
    ASSERT_TRUE(money && life && paperwork);
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    const QDateTime now = QDateTime::currentDateTime();
    Order order;
    order.merchant = QStringLiteral("Zalando");
    order.number = QStringLiteral("10-4471");
    order.total = 59.9;
    order.currency = QStringLiteral("EUR");
    order.ordered = now.addDays(-30);
    order.status = Order::Status::Returned;
    order.returned = now.addDays(-21);
    order.updated = now.addDays(-21);
    ASSERT_TRUE(paperwork->orders().confirm(order).has_value());
    // Spending goes on after the return: the statement is recent enough to hold the refund.
    ASSERT_TRUE(money->ledger()
                    .add({payment("Zalando", -59.9, "€", now.addDays(-29)), payment("Esselunga", -23.4, "€", now.addDays(-2))})
                    .has_value());

    const auto lifeFlags = [life] {
        QStringList titles;
        for (const QVariant &f : life->model().flagsValue())
            if (f.toMap().value(QStringLiteral("kind")).toString() == QLatin1String("refund"))
                titles << f.toMap().value(QStringLiteral("title")).toString();
        return titles;
    };
    const auto forecastFlags = [&] {
        QStringList titles;
        for (const QJsonValue &w : replyObject(runTool(registry, "money_forecast", {})).value("worth_a_look").toArray())
            titles << w.toObject().value("what").toString();
        return titles;
    };
    const QStringList flagged{QStringLiteral("No refund yet from Zalando")};
    life->model().reload();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lifeFlags() == flagged; }, 10000)) << lifeFlags().join(", ").toStdString();
    EXPECT_EQ(forecastFlags(), flagged);

    // The refund arrives.
    ASSERT_TRUE(money->ledger().add({payment("Zalando", 59.9, "€", now.addDays(-3))}).has_value());
    life->model().reload();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lifeFlags().isEmpty(); }, 10000)) << lifeFlags().join(", ").toStdString();
    EXPECT_TRUE(forecastFlags().isEmpty());
    QFile::remove(dataFolder() + "/orders.json");
    clearMoneyFiles();
}

// A bill is settled by the spending that paid it as soon as that payment reaches the ledger,
// before anyone lists the bills.
TEST(CompositionRootMoney, APaymentInTheLedgerSettlesItsBill)
{
    clearMoneyFiles();
    QFile::remove(dataFolder() + "/bills.json");
    RootWithAreas root;
    auto *money = areaPart<MoneyArea>(root.areas.list());
    ASSERT_NE(money, nullptr);
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    const QDate due = QDate::currentDate().addDays(3);
    const auto added = runTool(registry, "add_bill",
                               {{"payee", "Enel Energia"}, {"amount", 84.3}, {"currency", "EUR"}, {"due", due.toString(Qt::ISODate)}});
    ASSERT_TRUE(added.has_value()) << added.error().message.toStdString();
    ASSERT_EQ(money->bills().openBills().size(), 1);
    ASSERT_FALSE(money->bills().openBills()[0].paid);
    ASSERT_TRUE(money->ledger()
                    .add({payment("ENEL ENERGIA SPA", -84.3, "€", QDateTime::currentDateTime().addSecs(-3600),
                                  ExpenseCategory::Bills)})
                    .has_value());
    EXPECT_TRUE(QTest::qWaitFor([money] { return money->bills().openBills().value(0).paid; }, 10000));
    QFile::remove(dataFolder() + "/bills.json");
    clearMoneyFiles();
}

// The day's renewal check is the scheduler's and reaches the documents; a saved mode is a quick
// command that runs its steps through the one registry.
TEST(CompositionRoot, RenewalsAndModesReachTheScheduleAndTheQuickCommands)
{
    QFile::remove(dataFolder() + "/" + ModeStore::fileName());
    RootWithAreas root;
    auto *proactive = areaPart<ProactiveArea>(root.areas.list());
    ASSERT_NE(proactive, nullptr);
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    const QDateTime ten(QDate(2026, 6, 15), QTime(10, 0));
    proactive->proactive().checkRenewals(ten);
    EXPECT_EQ(root.settings.object("pro.lastRenewals").value_or(QVariant()).toString(), ten.toUTC().date().toString(Qt::ISODate))
        << "the documents area's reminders are the check's";

    Mode night;
    night.id = QUuid::createUuid();
    night.name = "Night";
    night.symbol = "moon.fill";
    night.created = QDateTime::currentDateTime();
    night.steps = {{"no_such_tool", "{}"}};
    const auto saved = proactive->modes().upsert(night);
    ASSERT_TRUE(saved) << saved.error().toStdString();
    const ShellServices services = root.areas.shellServices();
    ASSERT_TRUE(bool(services.panel.quickModes));
    const QList<QuickMode> modes = services.panel.quickModes();
    ASSERT_EQ(modes.size(), 1);
    EXPECT_EQ(modes.first().steps, QStringList{"No such tool"});
    const qsizetype before = root.notices.posted.size();
    modes.first().run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.notices.posted.size() > before; }, 10000));
    EXPECT_EQ(root.notices.posted.last().title, QStringLiteral("Night mode"));
    EXPECT_EQ(root.notices.posted.last().body, QStringLiteral("0 done \u00B7 couldn't: No such tool (Unknown tool no_such_tool.)"));
    QFile::remove(dataFolder() + "/" + ModeStore::fileName());
}

// The built-in meeting and disk routines are installed over the root's routine store and follow
// their switches; each routine is a "Run …" quick command that hands it to the one runner, whose
// windowless turn is kept as a chat History lists and told in a notice.
TEST(CompositionRoot, RoutinesAreQuickCommandsTheOneRunnerRuns)
{
    QFile::remove(dataFolder() + "/" + RoutineStore::routinesFileName());
    QFile::remove(dataFolder() + "/" + RoutineStore::runsFileName());
    RootWithAreas root;
    // An engine that answers at once that it can't be reached.
    root.engines.setSelected(EngineSettings::Kind::Ollama);
    root.engines.setOllamaURL(QStringLiteral("http://127.0.0.1:9"));
    auto *proactive = areaPart<ProactiveArea>(root.areas.list());
    ASSERT_NE(proactive, nullptr);
    RoutineRunner *runner = proactive->routineRunner();
    ASSERT_NE(runner, nullptr);
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    const ShellServices services = root.areas.shellServices();
    QuickCommandActions actions;
    actions.routines = services.panel.quickRoutines;
    ASSERT_TRUE(bool(actions.routines));
    // The panel is told of the run as it goes: its name at the start, then how it ended.
    QStringList shownRuns;
    QList<QuickRunNews> news;
    actions.showRun = [&shownRuns, &news](const QString &name) -> QuickRunReport {
        shownRuns << name;
        return [&news](const QuickRunNews &n) { news << n; };
    };
    const std::optional<QList<QuickCommand>> listed = matchingQuickCommands(QStringLiteral("/run"), actions);
    ASSERT_TRUE(listed.has_value());
    QStringList titles;
    for (const QuickCommand &command : *listed)
        titles << command.title + " | " + command.subtitle;
    EXPECT_EQ(titles, (QStringList{"Run Get me ready before meetings | Automation", "Run Make room when the disk is low | Automation"}));

    std::optional<RoutineRun> finished;
    QObject::connect(runner, &RoutineRunner::runFinished, [&finished](const RoutineRun &run) { finished = run; });
    listed->last().run();
    EXPECT_EQ(runner->current(), std::optional<QUuid>(QUuid(QStringLiteral("0B000000-0000-0000-0000-000000000003"))));
    ASSERT_TRUE(test::waitUntil([&] { return finished.has_value(); }, std::chrono::seconds(30)));
    EXPECT_EQ(finished->status, QStringLiteral("failed")) << "no engine answered";
    EXPECT_EQ(shownRuns, QStringList{"Make room when the disk is low"});
    ASSERT_EQ(news.size(), 1);
    EXPECT_TRUE(news[0].finished && news[0].failed);
    EXPECT_EQ(news[0].text, finished->summary);
    const QList<SavedChat> chats = services.panel.history.loadChats();
    EXPECT_TRUE(std::any_of(chats.cbegin(), chats.cend(), [](const SavedChat &c) {
        return c.title.startsWith(QStringLiteral("\u26A1 Make room when the disk is low: "));
    })) << "the run's chat is kept";
    ASSERT_FALSE(root.notices.posted.isEmpty());
    EXPECT_EQ(root.notices.posted.last().title, QStringLiteral("\u26A1 Make room when the disk is low"));
    // A click on the notice opens the run's kept chat.
    const auto kept = std::find_if(chats.cbegin(), chats.cend(), [](const SavedChat &c) {
        return c.title.startsWith(QStringLiteral("\u26A1 Make room when the disk is low: "));
    });
    ASSERT_NE(kept, chats.cend());
    EXPECT_EQ(root.notices.posted.last().chat, std::optional<QUuid>(kept->id));

    // The meeting switch turned off in the settings takes its routine out.
    root.settings.setValue(QStringLiteral("pro.ant.meetings"), false);
    const QList<QuickRoutine> after = services.panel.quickRoutines();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.first().name, QStringLiteral("Make room when the disk is low"));
    QFile::remove(dataFolder() + "/" + RoutineStore::routinesFileName());
    QFile::remove(dataFolder() + "/" + RoutineStore::runsFileName());
}

// The areas' background refreshes reach the proactive scheduler's minute in their steps' order,
// the calendar gives meeting preparation, and marking a bill paid takes back exactly its own
// notices from the queue, not those of a bill whose key begins the same.
TEST(CompositionRootMoney, RefreshesMeetingsAndBillNoticesReachTheProactiveArea)
{
    clearMoneyFiles();
    QFile::remove(dataFolder() + "/bills.json");
    RootWithAreas root;
    auto *proactive = areaPart<ProactiveArea>(root.areas.list());
    auto *money = areaPart<MoneyArea>(root.areas.list());
    ASSERT_NE(proactive, nullptr);
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(proactive->backgroundRefreshes().names(),
              (QStringList{"mail understanding", "downloads scan", "subscriptions", "promises", "life sweep", "upkeep notices", "vault notices", "dashboard", "home devices", "trip reminders", "entry rules", "wearables", "health insights", "health nudges", "follow-ups"}));
    EXPECT_NE(proactive->meetingPrep(), nullptr);
    EXPECT_TRUE(proactive->features().meetingPrep);

    Bill first;
    first.id = QUuid::createUuid();
    first.payee = "Acme";
    first.ref = "inv-1";
    first.amount = 10;
    first.due = QDateTime::currentDateTime().addDays(1);
    Bill second = first;
    second.id = QUuid::createUuid();
    second.ref = "inv-12";
    money->bills().list().store().modify([&](FoundKept<Bill> &k) { k.list = {first, second}; });
    money->bills().list().store().save();
    Notices &notices = proactive->notices();
    const QDateTime night(QDate::currentDate(), QTime(23, 0));
    for (const Bill &bill : {first, second}) {
        Notice n;
        n.key = "bill.1|" + bill.key();
        n.title = bill.payee + " bill due tomorrow";
        ASSERT_TRUE(notices.post(n, night));
    }
    notices.deliver(night);
    ASSERT_EQ(notices.pending().size(), 2);
    ASSERT_TRUE(money->bills().markPaid(first, QDateTime::currentDateTime()).has_value());
    ASSERT_TRUE(test::waitUntil([&] { return notices.pending().size() == 1; }));
    EXPECT_EQ(notices.pending().value(0).key, "bill.1|" + second.key());
    QFile::remove(dataFolder() + "/bills.json");
    clearMoneyFiles();
}

// A payment to a service the user tracks as a subscription is filed under subscriptions when a
// statement is imported, though nothing else about its name says so.
TEST(CompositionRootMoney, AnImportFilesATrackedServicesPaymentsAsSubscriptions)
{
    clearMoneyFiles();
    RootWithAreas root;
    auto *money = areaPart<MoneyArea>(root.areas.list());
    ASSERT_NE(money, nullptr);
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    Subscription gym;
    gym.name = "Studio Aurora";
    gym.amount = 45;
    gym.currency = "€";
    gym.next = QDateTime::currentDateTime().addDays(3);
    money->subscriptions().upsert(gym);
    const QString folder = QDir::homePath() + "/Downloads";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString csv = folder + "/gym-statement.csv";
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QString day = QDate::currentDate().addDays(-2).toString("dd/MM/yyyy");
    file.write(QStringLiteral("Data operazione;Descrizione;Importo;Divisa\n%1;STUDIO AURORA ROMA;-45,00;EUR\n"
                              "%1;FERRAMENTA BIANCHI;-12,00;EUR\n")
                   .arg(day)
                   .toUtf8());
    file.close();
    const auto imported = runTool(registry, "import_statement", {{"path", csv}});
    ASSERT_TRUE(imported.has_value()) << imported.error().message.toStdString();
    QHash<QString, ExpenseCategory> categories;
    for (const Expense &e : money->ledger().all())
        categories.insert(e.merchant, e.category);
    ASSERT_EQ(categories.size(), 2) << imported->text.toStdString();
    for (auto it = categories.cbegin(); it != categories.cend(); ++it)
        EXPECT_EQ(it.value() == ExpenseCategory::Subscriptions, it.key().contains("Aurora", Qt::CaseInsensitive))
            << it.key().toStdString();
    QFile::remove(csv);
    clearMoneyFiles();
}

// A statement locked with a password (by the real qpdf) is refused by the import in words, waits
// in "locked-files.json", does not open with a wrong password, and with the right one lands in
// the ledger through the locked files' router; the password is in no file of the app's.
TEST(CompositionRootMoney, ALockedStatementWaitsAndItsUnlockedCopyReachesTheLedger)
{
    clearMoneyFiles();
    RootWithAreas root;
    auto *money = areaPart<MoneyArea>(root.areas.list());
    ASSERT_NE(money, nullptr);
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);

    const QString day1 = QDate::currentDate().addDays(-9).toString("dd/MM/yyyy");
    const QString day2 = QDate::currentDate().addDays(-4).toString("dd/MM/yyyy");
    const QByteArray page = QStringLiteral("BT /F1 11 Tf 72 720 Td (BANCA ESEMPIO ESTRATTO CONTO) Tj 0 -18 Td "
                                           "(%1    SPOTIFY AB STOCKHOLM      -10,99) Tj 0 -18 Td "
                                           "(%2    TRENITALIA ROMA           -29,90) Tj ET")
                                .arg(day1, day2)
                                .toLatin1();
    const QByteArray text =
        "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>endobj\n"
        "4 0 obj<</Length " + QByteArray::number(page.size()) + ">>stream\n" + page + "\nendstream endobj\n"
        "5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Courier>>endobj\ntrailer<</Size 6/Root 1 0 R>>\n%%EOF\n";
    const QString folder = QDir::homePath() + "/Downloads";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString raw = root.folder.write("raw.pdf", text);
    const QString plain = root.folder.file("plain.pdf");
    const QString locked = folder + "/estratto-bloccato.pdf";
    QFile::remove(locked);
    auto qpdf = [](const QStringList &arguments) {
        QProcess p;
        p.start("qpdf", arguments);
        p.waitForFinished(30000);
        return p.exitCode();
    };
    // qpdf rebuilds the hand-written cross-reference table (exit 3: done, with warnings)
    ASSERT_NE(qpdf({raw, plain}), 2);
    ASSERT_NE(qpdf({"--encrypt", "segreto 42", "owner-pw", "256", "--", plain, locked}), 2);
    ASSERT_TRUE(QFileInfo::exists(locked));

    const auto refused = runTool(registry, "import_statement", {{"path", locked}});
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().message.startsWith("That PDF is locked with a password")) << refused.error().message.toStdString();
    EXPECT_TRUE(money->ledger().all().isEmpty());
    ASSERT_EQ(money->lockedFiles().items().size(), 1u);
    const LockedFileItem waiting = money->lockedFiles().items()[0];
    EXPECT_EQ(waiting.path, locked);
    EXPECT_EQ(waiting.from, "Downloads");

    EXPECT_EQ(test::await(money->lockedFiles().unlock(waiting, "segreto")), std::unexpected(PdfOpen::WrongPassword));
    EXPECT_EQ(money->lockedFiles().items().size(), 1u);
    EXPECT_EQ(test::await(money->lockedFiles().unlock(waiting, "segreto 42")), QStringLiteral("statement"));
    EXPECT_TRUE(money->lockedFiles().items().empty());
    QStringList merchants;
    for (const Expense &e : money->ledger().all())
        merchants << e.merchant;
    EXPECT_EQ(merchants.size(), 2) << merchants.join(" | ").toStdString();
    EXPECT_TRUE(merchants.join(' ').contains("Spotify", Qt::CaseInsensitive)) << merchants.join(" | ").toStdString();

    QDirIterator files(dataFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        if (f.fileName().endsWith(".pdf") || !f.open(QIODevice::ReadOnly))
            continue;
        EXPECT_FALSE(f.readAll().contains("segreto 42")) << f.fileName().toStdString();
    }
    QFile::remove(locked);
    QDir(dataFolder() + "/unlocked").removeRecursively();
    clearMoneyFiles();
}

// The spending tool converts another currency with the app's cached euro rates; without a rate
// for it, the amount stays apart in its own currency.
TEST(CompositionRootMoney, SpendingConvertsWithTheCachedRates)
{
    struct Case {
        const char *name;
        bool rates;
        double spent;
        int others;
    };
    const Case cases[] = {{"with the day's rate", true, 60.0, 0}, {"without rates", false, 40.0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearMoneyFiles();
        const QDateTime day = QDateTime(QDate::currentDate().addDays(-2), QTime(12, 0));
        if (c.rates) {
            // the feed's day as the rate cache keeps it: 1.25 dollars to the euro
            const QByteArray stored = QStringLiteral(R"([{"date": %1, "perEuro": {"USD": 1.25, "JPY": 160.5}}])")
                                          .arg(day.toSecsSinceEpoch())
                                          .toUtf8();
            QFile file(dataFolder() + "/rates.json");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(stored);
        }
        RootWithAreas root;
        auto *money = areaPart<MoneyArea>(root.areas.list());
        ASSERT_NE(money, nullptr);
        EXPECT_EQ(money->rates().days().size(), c.rates ? 1 : 0);
        ToolCatalogue catalogue;
        const ToolRegistry registry = root.areas.plugIn(catalogue);
        ASSERT_TRUE(money->ledger()
                        .add({payment("Coop", -30, "€", day), payment("Zara", -10, "€", day.addSecs(60)),
                              payment("Amazon US", -25, "$", day.addSecs(120))})
                        .has_value());
        const QJsonObject reply = replyObject(runTool(registry, "spending",
                                                      {{"from", day.addDays(-1).date().toString(Qt::ISODate)},
                                                       {"to", day.addDays(1).date().toString(Qt::ISODate)}}));
        EXPECT_DOUBLE_EQ(reply.value("spent").toDouble(), c.spent) << QJsonDocument(reply).toJson().toStdString();
        EXPECT_EQ(reply.value("other_currencies").toArray().size(), c.others) << QJsonDocument(reply).toJson().toStdString();
    }
    clearMoneyFiles();
}

} // namespace mivel

namespace {

// The prompt's inputs for a home folder and a day, with the registry's tools.
mivel::SystemPromptInputs promptInputs(const mivel::ToolRegistry &registry)
{
    mivel::SystemPromptInputs inputs;
    inputs.homeFolder = QStringLiteral("/home/ada");
    inputs.now = QStringLiteral("Saturday");
    inputs.tools = registry.names();
    return inputs;
}

} // namespace

// The trips area brings flight_prices to the registry.
TEST(CompositionRoot, TheTripsAreaBringsFlightPrices)
{
    RootWithAreas root;
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    const auto tool = registry.find(QStringLiteral("flight_prices"));
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->risk(), Risk::Safe);
    EXPECT_FALSE(tool->readOnly());
}

// The trip checks read the passports kept in the documents, as the documents store has them.
TEST(CompositionRoot, TheTripsAreaReadsTheDocumentsPassports)
{
    RootWithAreas root;
    auto *trips = areaPart<TripsArea>(root.areas.list());
    auto *documents = areaPart<DocumentsArea>(root.areas.list());
    ASSERT_NE(trips, nullptr);
    ASSERT_NE(documents, nullptr);
    LifeDocument passport;
    passport.kind = LifeDocument::Kind::Passport;
    passport.title = QStringLiteral("Passport");
    passport.expires = QDateTime::currentDateTimeUtc().addYears(3);
    passport.country = QStringLiteral("DE");
    ASSERT_TRUE(documents->documents().upsert(passport).has_value());
    const QList<TravelDocument> read = trips->preparation().documentList();
    EXPECT_TRUE(read.contains(TravelDocument{true, passport.expires, passport.country}));
    documents->documents().remove(passport.id);
}

// The prompt over the app's own registry: what the fixed pieces tell the model about a
// registered tool reaches it (a piece that also names a tool that isn't registered keeps its
// other clauses), and the prompt names no catalogued tool that isn't registered.
TEST(CompositionRoot, ThePromptTellsOfEveryRegisteredToolAndOfNoOther)
{
    RootWithAreas root;
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    SystemPromptInputs inputs = promptInputs(registry);
    const QString prompt = buildSystemPrompt(inputs);
    const QString fixed = fixedPromptPieces(inputs.homeFolder, inputs.now).join(u'\n');
    for (const ToolCatalogue::Entry &entry : ToolCatalogue::entries()) {
        // One-word names ("trips", "bills") also read as prose: only names with an underscore.
        if (!entry.name.contains(u'_'))
            continue;
        const QRegularExpression word(QStringLiteral("\\b") + QRegularExpression::escape(entry.name) + QStringLiteral("\\b"));
        if (registry.find(entry.name))
            EXPECT_EQ(prompt.contains(word), fixed.contains(word)) << entry.name.toStdString();
        else
            EXPECT_FALSE(prompt.contains(word)) << entry.name.toStdString();
    }
}

// The prompt over the app's own registry promises only what this build has: nothing of areas
// it doesn't have (a phone, a watch), not even a piece's clauses that name no tool, and
// nothing in other systems' words.
TEST(CompositionRoot, ThePromptPromisesOnlyTheAreasThisBuildHas)
{
    RootWithAreas root;
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    SystemPromptInputs inputs = promptInputs(registry);
    // Every conditional piece too.
    inputs.voice = inputs.autopilot = true;
    inputs.screenRecording = inputs.accessibility = inputs.allowComputer = inputs.allowWeb = false;
    const QString prompt = buildSystemPrompt(inputs);
    const QRegularExpression missing(
        QStringLiteral(R"(\b(iPhone|your phone|Apple Watch|Screen Recording)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &line : prompt.split(u'\n')) {
        const QRegularExpressionMatch found = missing.match(line);
        EXPECT_FALSE(found.hasMatch()) << found.captured().toStdString() << " in: " << line.toStdString();
    }
    // Nor do the registered tools' own descriptions, which the model reads word for word.
    for (const ToolPtr &tool : registry.tools()) {
        const QRegularExpressionMatch found = missing.match(tool->description());
        EXPECT_FALSE(found.hasMatch()) << found.captured().toStdString() << " in " << tool->name().toStdString()
                                       << ": " << tool->description().toStdString();
    }
}

// A mail's PDF and picture attachments are read with read_file's readers, so their text reaches
// the mail reading (and the check that keeps ids and amounts found in it).
TEST(CompositionRoot, AttachmentsAreReadWithTheDocumentReaders)
{
    RootWithAreas root;
    auto *mail = areaPart<MailArea>(root.areas.list());
    ASSERT_NE(mail, nullptr);
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(14);
        painter.setFont(font);
        painter.drawText(QPointF(200, 400), QStringLiteral("Invoice 4711 total 82.40 EUR"));
    }
    QByteArray png;
    {
        QImage image(900, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(64);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, 900, 200), Qt::AlignCenter, QStringLiteral("Meeting at noon"));
        painter.end();
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const QList<std::tuple<QString, QByteArray, QString>> cases = {
        {QStringLiteral("Bill.PDF"), pdf, QStringLiteral("Invoice 4711 total 82.40 EUR")},
        {QStringLiteral("photo.png"), png, QStringLiteral("Meeting at noon")},
    };
    for (const auto &[name, data, words] : cases) {
        const std::optional<QString> text = test::await(mail->lister().attachmentText(name, data));
        ASSERT_TRUE(text) << name.toStdString();
        EXPECT_TRUE(text->contains(words)) << name.toStdString() << ": " << text->toStdString();
    }
}

// Statements and bills that come as files reach the money area through its file routes: the
// statement's payments go into the ledger and its closing balance to the money watch; a bill goes
// on the list. A reading no route takes gives nothing.
TEST(CompositionRootMoney, StatementAndBillFilesReachMoneyThroughTheirRoutes)
{
    clearMoneyFiles();
    for (const char *name : {"balance.json", "bills.json", "bills-paid-notes.json"})
        QFile::remove(dataFolder() + QLatin1Char('/') + QLatin1String(name));
    RootWithAreas root;
    auto *money = areaPart<MoneyArea>(root.areas.list());
    auto *mail = areaPart<MailArea>(root.areas.list());
    ASSERT_NE(money, nullptr);
    ASSERT_NE(mail, nullptr);
    const QDateTime now = QDateTime::currentDateTime();
    const QString day = QDate::currentDate().addDays(-3).toString("dd/MM/yyyy");
    const QString csv = root.folder.write("estratto.csv", QStringLiteral("Data operazione;Descrizione;Importo;Divisa\n"
                                                                         "%1;ESSELUNGA MILANO;-54,20;EUR\n"
                                                                         "%1;FARMACIA CENTRALE;-12,00;EUR\n")
                                                              .arg(day)
                                                              .toUtf8());
    auto fileReading = [&](MailSense::Reading reading, const QString &file) {
        reading.summary = reading.kind + " from the bank";
        reading.read = now;
        FileReading r{reading, file, QString(), fileMailItem(file, QString(), QStringLiteral("Banca Esempio <estratti@banca.example>"), now, now), true, now};
        return r;
    };

    MailSense::Reading statement;
    statement.kind = "statement";
    statement.balance = 1500.25;
    statement.currency = "EUR";
    const auto placed = test::await(mail->fileReader().routeReading(fileReading(statement, csv)));
    ASSERT_TRUE(placed);
    ASSERT_TRUE(std::holds_alternative<FileOutcome::Statement>(*placed));
    const FileOutcome::Statement read = std::get<FileOutcome::Statement>(*placed);
    EXPECT_EQ(read.payments, 2);
    EXPECT_EQ(read.added, 2);
    EXPECT_TRUE(read.undo && root.journal.entry(*read.undo)); // the ledger's change can be undone
    EXPECT_EQ(money->ledger().all().size(), 2);
    ASSERT_TRUE(money->watch().balance());
    EXPECT_DOUBLE_EQ(money->watch().balance()->amount, 1500.25);
    EXPECT_EQ(money->watch().balance()->source, "statement");

    MailSense::Reading bill;
    bill.kind = "bill";
    bill.payee = "Enel Energia";
    bill.amount = 82.40;
    bill.currency = "EUR";
    bill.due = QDate::currentDate().addDays(12).toString(Qt::ISODate);
    const QString pdf = root.folder.write("bolletta.pdf", "%PDF-1.4\n");
    const auto listed = test::await(mail->fileReader().routeReading(fileReading(bill, pdf)));
    ASSERT_TRUE(listed);
    ASSERT_TRUE(std::holds_alternative<FileOutcome::Bill>(*listed));
    const std::vector<Bill> bills = money->bills().listed();
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills.front().payee, "Enel Energia");
    EXPECT_TRUE(std::get<FileOutcome::Bill>(*listed).text.startsWith("Enel Energia · €82.40 · due "))
        << std::get<FileOutcome::Bill>(*listed).text.toStdString();

    // A bill that names no currency is told in the home region's.
    root.settings.setValue(QStringLiteral("life.region"), QStringLiteral("GB"));
    MailSense::Reading unnamed = bill;
    unnamed.payee = "Thames Water";
    unnamed.currency.reset();
    unnamed.due.reset();
    const auto home = test::await(mail->fileReader().routeReading(fileReading(unnamed, root.folder.write("water.pdf", "%PDF-1.4\n"))));
    ASSERT_TRUE(home && std::holds_alternative<FileOutcome::Bill>(*home));
    EXPECT_EQ(std::get<FileOutcome::Bill>(*home).text, "Thames Water · £82.40");
    root.settings.remove(QStringLiteral("life.region"));

    // A statement nothing can be read from isn't placed: the file waits.
    const QString empty = root.folder.write("vuoto.csv", "nothing here\n");
    EXPECT_FALSE(test::await(mail->fileReader().routeReading(fileReading(statement, empty))));

    // Where the balance's file should be, a folder: the balance can't be saved, which is told as
    // not saved, and the file waits; read once more when it can be, the balance is kept.
    const QString balanceFile = dataFolder() + QStringLiteral("/balance.json");
    QFile::remove(balanceFile);
    ASSERT_TRUE(QDir().mkpath(balanceFile + "/held"));
    (void)WaitingFiles::shared().takeAll();
    MailSense::Reading later = statement;
    later.balance = 1320.10;
    const QString april = root.folder.write("aprile.csv", QStringLiteral("Data operazione;Descrizione;Importo;Divisa\n"
                                                                         "%1;BAR CENTRALE;-2,40;EUR\n")
                                                              .arg(QDate::currentDate().addDays(-1).toString("dd/MM/yyyy"))
                                                              .toUtf8());
    const auto unsaved = test::await(mail->fileReader().routeReading(fileReading(later, april)));
    ASSERT_TRUE(unsaved);
    ASSERT_TRUE(std::holds_alternative<FileOutcome::Unsaved>(*unsaved)) << FileRouter::outcomeName(*unsaved).toStdString();
    EXPECT_TRUE(std::get<FileOutcome::Unsaved>(*unsaved).error.startsWith("Couldn't save the closing balance of aprile.csv"))
        << std::get<FileOutcome::Unsaved>(*unsaved).error.toStdString();
    EXPECT_EQ(WaitingFiles::shared().files(), (QList<WaitingFile>{{april, 0}}));
    EXPECT_EQ(money->ledger().all().size(), 3); // its payment is kept
    ASSERT_TRUE(QDir(balanceFile).removeRecursively());
    (void)WaitingFiles::shared().takeAll();
    // Read again as the waiting files are, on this computer without the AI (a CSV states no
    // balance): the balance read before is saved now.
    auto *intake = areaPart<IntakeArea>(root.areas.list());
    ASSERT_NE(intake, nullptr);
    const FileRouteOutcome again = test::await(intake->router().route(april, std::nullopt, now, std::nullopt, false));
    ASSERT_TRUE(std::holds_alternative<FileOutcome::Statement>(again)) << FileRouter::outcomeName(again).toStdString();
    EXPECT_EQ(money->ledger().all().size(), 3);
    EXPECT_DOUBLE_EQ(MoneyWatch::Stores(dataFolder()).balance().value_or(MoneyWatch::Balance{}).amount, 1320.10);
}

// A bank statement saved to Downloads that the app's own reader reads goes into the spending on
// the next scan, with the AI off (mail reading never agreed to): it is told in a notice, and the
// one undo takes its payments out again. A table that is no statement is left to the AI: it
// waits, and the spending is as it was.
TEST(CompositionRootMoney, AStatementSavedToDownloadsIsReadWithoutTheAI)
{
    struct Case {
        const char *name;
        const char *text;
        int imported;
        std::optional<double> balance = std::nullopt; // the closing balance the watch keeps
    };
    const Case cases[] = {
        {"kontoauszug-review.csv",
         "Buchungstag;Empfänger;Verwendungszweck;Betrag;Währung\n"
         "%1;REWE Markt GmbH;Kartenzahlung girocard;-54,37;EUR\n"
         "%1;Stadtwerke München GmbH;Stromabschlag;-62,00;EUR\n",
         2},
        {"kontakte-review.csv", "Name;E-Mail\nAnna;anna@example.org\n", 0},
        // A PDF whose text layer holds a statement, with the closing balance it states.
        {"estratto-conto.pdf",
         "%1 PAGAMENTO POS CAFE ROMA 3,50 €\n"
         "%1 ESSELUNGA MILANO 54,37 €\n"
         "%1 FARMACIA CENTRALE 12,40 €\n"
         "Saldo finale 1.500,25 €\n",
         3, 1500.25},
        // One line is no statement (a bill, a receipt), nor are an invoice's dated lines without
        // a balance: the AI reads them, when it may.
        {"ricevuta.pdf", "%1 FARMACIA CENTRALE 12,40 €\n", 0},
        {"fattura.pdf",
         "%1 Consulenza marzo 500,00 €\n"
         "%1 Trasferta Milano 120,00 €\n"
         "%1 Materiali 35,50 €\n"
         "Totale da pagare 655,50 €\n",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearMoneyFiles();
        QFile::remove(dataFolder() + QStringLiteral("/balance.json"));
        WaitingFiles::shared().takeAll();
        RootWithAreas root;
        auto *money = areaPart<MoneyArea>(root.areas.list());
        auto *intake = areaPart<IntakeArea>(root.areas.list());
        auto *mail = areaPart<MailArea>(root.areas.list());
        auto *proactive = areaPart<ProactiveArea>(root.areas.list());
        ASSERT_TRUE(money && intake && mail && proactive);
        ASSERT_FALSE(mail->readingAllowed());
        ASSERT_TRUE(QDir().mkpath(intake->scan().folder()));
        const QString path = intake->scan().folder() + QLatin1Char('/') + QLatin1String(c.name);
        QFile::remove(path);
        const QString text = QString::fromUtf8(c.text).arg(QDate::currentDate().addDays(-2).toString("dd.MM.yyyy"));
        if (path.endsWith(QLatin1String(".pdf"))) {
            QPdfWriter pdf(path);
            pdf.setResolution(300);
            QPainter painter(&pdf);
            QFont font("DejaVu Sans");
            font.setPointSize(10);
            painter.setFont(font);
            int y = 300;
            for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
                painter.drawText(150, y, line);
                y += 60;
            }
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
        }
        const QDateTime now = QDateTime::currentDateTime().addSecs(10); // written well before the scan
        EXPECT_EQ(test::await(intake->scan().scan(now)), 1);

        QList<Expense> fromFile;
        for (const Expense &e : money->ledger().all())
            if (e.source == path)
                fromFile << e;
        EXPECT_EQ(fromFile.size(), c.imported);
        QStringList told;
        for (const DesktopNotification &sent : root.notices.posted)
            told << sent.title;
        for (const Notice &held : proactive->notices().pending())
            told << held.title;
        QStringList waiting;
        for (const WaitingFile &w : WaitingFiles::shared().files())
            waiting << w.path;
        if (c.imported == 0) {
            EXPECT_FALSE(told.contains("Statement added to Money"));
            EXPECT_TRUE(waiting.contains(path));
        } else {
            EXPECT_TRUE(told.contains("Statement added to Money")) << told.join(", ").toStdString();
            EXPECT_FALSE(waiting.contains(path));
            const std::optional<UndoJournal::Entry> change = root.journal.lastUndoable();
            ASSERT_TRUE(change);
            EXPECT_EQ(change->title, QStringLiteral("Added %1 payments from %2").arg(c.imported).arg(QLatin1String(c.name)));
            if (c.balance) {
                const std::optional<MoneyWatch::Balance> kept = money->watch().balance();
                ASSERT_TRUE(kept);
                EXPECT_DOUBLE_EQ(kept->amount, *c.balance);
                EXPECT_EQ(kept->source, QStringLiteral("statement"));
            }

            const auto undone = test::await(root.desktop.undoer.undo(change->id));
            ASSERT_TRUE(undone) << undone.error().message.toStdString();
            for (const Expense &e : money->ledger().all())
                EXPECT_NE(e.source, path) << e.merchant.toStdString();
        }
        QFile::remove(path);
    }
    WaitingFiles::shared().takeAll();
}

// A statement left waiting for the AI by an older build (Downloads files went only to the AI) is
// read on this computer at the run's first Downloads pass, once; a Downloads file only the AI can
// read keeps waiting with the tries it had, and a waiting file elsewhere is the mail area's.
TEST(CompositionRootMoney, AStatementLeftWaitingForTheAIIsReadAtTheRunsFirstPass)
{
    clearMoneyFiles();
    WaitingFiles &waiting = WaitingFiles::shared();
    waiting.takeAll();
    RootWithAreas root;
    auto *money = areaPart<MoneyArea>(root.areas.list());
    auto *intake = areaPart<IntakeArea>(root.areas.list());
    auto *mail = areaPart<MailArea>(root.areas.list());
    ASSERT_TRUE(money && intake && mail);
    ASSERT_FALSE(mail->readingAllowed());
    ASSERT_TRUE(QDir().mkpath(intake->scan().folder()));
    const QString day = QDate::currentDate().addDays(-4).toString("dd.MM.yyyy");
    const QString statement = intake->scan().folder() + QStringLiteral("/kontoauszug-alt.csv");
    const QString contacts = intake->scan().folder() + QStringLiteral("/kontakte-alt.csv");
    const QString elsewhere = dataFolder() + QStringLiteral("/rechnung-aus-mail.csv");
    const QList<std::pair<QString, QString>> files{
        {statement, QStringLiteral("Buchungstag;Empfänger;Verwendungszweck;Betrag;Währung\n"
                                   "%1;REWE Markt GmbH;Kartenzahlung girocard;-54,37;EUR\n"
                                   "%1;Stadtwerke München GmbH;Stromabschlag;-62,00;EUR\n")
                        .arg(day)},
        {contacts, QStringLiteral("Name;E-Mail\nAnna;anna@example.org\n")},
        {elsewhere, QStringLiteral("Name;E-Mail\nBen;ben@example.org\n")}};
    for (const auto &[path, text] : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        // Days old: no new file of Downloads for the scan.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }
    for (const auto &[path, tries] : {std::pair{statement, 2}, std::pair{contacts, 3}, std::pair{elsewhere, 1}}) {
        ASSERT_TRUE(waiting.add(path));
        waiting.setTries(path, tries);
    }
    const auto fromStatement = [&] {
        int n = 0;
        for (const Expense &e : money->ledger().all())
            n += e.source == statement;
        return n;
    };
    const auto waitingNow = [&] {
        QHash<QString, int> out;
        for (const WaitingFile &w : waiting.files())
            out.insert(w.path, w.tries);
        return out;
    };
    const QList<AreaRefresh> refreshes = intake->refreshes();
    ASSERT_EQ(refreshes.size(), 1);
    test::await(refreshes[0].run(QDateTime::currentDateTime()));
    EXPECT_EQ(fromStatement(), 2);
    EXPECT_EQ(waitingNow(), (QHash<QString, int>{{contacts, 3}, {elsewhere, 1}}));
    // Later passes leave the waiting files to the AI's drain.
    test::await(refreshes[0].run(QDateTime::currentDateTime()));
    EXPECT_EQ(fromStatement(), 2);
    EXPECT_EQ(waitingNow(), (QHash<QString, int>{{contacts, 3}, {elsewhere, 1}}));
    for (const auto &[path, text] : files)
        QFile::remove(path);
    waiting.takeAll();
}

// Every tool that changes something records the undo entry that puts it back, or the catalogue
// says why it doesn't; a read-only tool says nothing of undo. Run as the app runs them (after the
// user said yes), every writing tool of the catalogue ties a new entry of the app's journal to its
// call; a writing tool that is neither run below nor says why it has no undo fails the test. The
// desktop's settings and windows are doubles, and the browser a DevTools endpoint on the loopback.
TEST(CompositionRootMoney, AToolThatChangesSomethingRecordsItsUndoOrTheCatalogueSaysWhyNot)
{
    for (const ToolCatalogue::Entry &entry : ToolCatalogue::entries()) {
        if (entry.readOnly) {
            EXPECT_FALSE(entry.noUndo) << entry.name.toStdString();
        } else if (entry.noUndo) {
            EXPECT_FALSE(entry.noUndo->trimmed().isEmpty()) << entry.name.toStdString();
        }
    }

    clearMoneyFiles();
    FakeDesktopSettings desktopSettings;
    FakeWindowControl windows;
    RunningApp editor;
    editor.pid = 4242;
    editor.name = QStringLiteral("Text Editor");
    editor.appId = QStringLiteral("org.gnome.TextEditor");
    editor.installed = true;
    editor.windows = {AppWindow{7, QStringLiteral("notes.txt"), QRect(0, 0, 600, 400), false}};
    windows.apps = {editor};
    // A browser that lets Mivel in: its debug port named in its profile, as Chromium writes it.
    test::LoopbackServer devTools;
    QStringList closedTabs;
    devTools.setHandler([&closedTabs](const test::LoopbackServer::Request &request) {
        if (request.path() == "/json/list")
            return test::LoopbackServer::Script::complete(
                200, QJsonDocument(QJsonArray{QJsonObject{{"type", "page"}, {"id", "T1"}, {"title", "Old news"},
                                                          {"url", "https://news.example.org/old"}}})
                         .toJson());
        if (request.path().startsWith("/json/close/")) {
            closedTabs << QString::fromUtf8(request.path().mid(12));
            return test::LoopbackServer::Script::complete(200, "Target is closing", "text/plain");
        }
        return test::LoopbackServer::Script::complete(404, "", "text/plain");
    });
    const QString profile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/chromium");
    ASSERT_TRUE(QDir().mkpath(profile));
    {
        QFile port(profile + QStringLiteral("/DevToolsActivePort"));
        ASSERT_TRUE(port.open(QIODevice::WriteOnly));
        port.write(QByteArray::number(devTools.port()) + "\n/devtools/browser/test\n");
    }
    RootWithAreas root({&desktopSettings, &windows});
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    test::TempFolder files;
    const QString day = QDate::currentDate().addDays(-2).toString("dd.MM.yyyy");
    const QString statement = files.write("umsatz.csv", QStringLiteral("Buchungstag;Empfänger;Verwendungszweck;Betrag\n"
                                                                      "%1;Bäckerei Müller;Kartenzahlung;-4,20\n")
                                                           .arg(day)
                                                           .toUtf8());
    const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
    root.desktop.facts.restore({forgottenFact()});
    // The files the file tools change, each in a folder of its own.
    const QString trashed = files.write("old/draft.txt", "draft");
    files.write("loose/a.txt", "a");
    files.write("loose/b.pdf", "b");
    const QString renamed = files.write("names/IMG_0001.txt", "x");
    const QString moved = files.write("from/moved.txt", "m");
    // Files are moved only into folders of the home folder (the test's own).
    const QString into = QDir::homePath() + QStringLiteral("/Moved here");
    ASSERT_TRUE(QDir().mkpath(into));
    const QString picture = files.file("pictures/dot.png");
    QDir().mkpath(files.file("pictures"));
    QImage dot(8, 8, QImage::Format_RGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(dot.save(picture));
    const QString packed = files.write("pack/notes.txt", "notes");
    // A chat's context over the app's one journal, as the chats have: a mode's steps and its
    // group entry go there too.
    class Approving final : public ToolContext
    {
    public:
        explicit Approving(UndoJournal &journal)
            : m_journal(journal)
        {
        }
        QCoro::Task<void> show(Card) override { co_return; }
        QCoro::Task<bool> confirm(ConfirmRequest) override { co_return true; }
        UndoJournal &journal() override { return m_journal; }
        QString origin() const override { return QStringLiteral("test chat"); }
        void madeUndoEntry(const QUuid &id) override { named << id; }
        QList<QUuid> named;

    private:
        UndoJournal &m_journal;
    };
    // A mode's step that asks nobody: a file written in Documents.
    const QString documents = QDir::homePath() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    const struct {
        const char *tool;
        QJsonObject arguments;
    } runs[] = {
        {"create_event", {{"title", "Dentist"}, {"start", tomorrow + "T10:00"}, {"duration_minutes", 30}}},
        {"import_statement", {{"path", statement}}},
        {"save_expenses",
         {{"expenses", QJsonArray{QJsonObject{{"date", tomorrow}, {"merchant", "Kiosk am Eck"}, {"amount", -3.5}, {"currency", "€"}}}}}},
        {"forget_statement", {{"path", statement}}},
        {"add_subscription", {{"name", "Netflix"}, {"amount", 12.99}, {"currency", "€"}, {"next", tomorrow}, {"period", "monthly"}}},
        {"remove_subscription", {{"name", "Netflix"}}},
        {"write_file", {{"path", files.file("note.txt")}, {"content", "hello"}}},
        {"trash_files", {{"paths", QJsonArray{trashed}}}},
        {"organize_folder", {{"folder", files.file("loose")}}},
        {"rename_files", {{"renames", QJsonArray{QJsonObject{{"path", renamed}, {"new_name", "holiday.txt"}}}}}},
        {"move_files", {{"paths", QJsonArray{moved}}, {"folder", into}}},
        {"convert_images", {{"paths", QJsonArray{picture}}, {"format", "jpeg"}}},
        {"compress_files", {{"paths", QJsonArray{packed}}, {"zip_path", files.file("pack/notes.zip")}}},
        {"forget_fact", {{"matching", "spare key"}}},
        {"create_automation",
         {{"name", "Morning news"}, {"trigger", QJsonObject{{"kind", "daily"}, {"time", "07:05"}}}, {"instruction", "Read me the news"}}},
        {"change_automation", {{"name", "Morning news"}, {"enabled", false}}},
        {"delete_automation", {{"name", "Morning news"}}},
        {"create_mode",
         {{"name", "Quiet"}, {"steps", QJsonArray{QJsonObject{{"tool", "write_file"},
                                                               {"arguments", QJsonObject{{"path", documents + "/quiet.txt"}, {"content", "q"}}}}}}}},
        {"run_mode", {{"name", "Quiet"}}},
        {"delete_mode", {{"name", "Quiet"}}},
        // The reminder complete_reminder marks done next.
        {"create_reminder", {{"title", "Call the dentist"}, {"due", tomorrow + "T09:00"}}},
        {"complete_reminder", {{"title", "Call the dentist"}}},
        {"notes_create", {{"title", "Shopping"}, {"body", "Oats, milk"}}},
        {"schedule_activity", {{"activity", "run"}, {"start", tomorrow + "T18:00"}, {"minutes", 30}}},
        {"log_meal",
         {{"title", "Porridge"},
          {"items", QJsonArray{QJsonObject{{"name", "Oats"}, {"grams", 60}, {"calories", 230}, {"protein", 8}, {"carbs", 40}, {"fat", 4}}}}}},
        {"update_meal",
         {{"id", "last"},
          {"items", QJsonArray{QJsonObject{{"name", "Oats"}, {"grams", 80}, {"calories", 300}, {"protein", 10}, {"carbs", 52}, {"fat", 5}}}}}},
        {"remove_meal", {{"id", "last"}}},
        {"set_nutrition_goals", {{"calories", 2200}, {"protein", 130}}},
        {"add_supplement", {{"name", "Vitamin D"}, {"dose", "1000 IU"}}},
        {"log_habit", {{"kind", "water"}, {"value", 250}}},
        {"log_strength", {{"exercise", "Row"}, {"sets", QJsonArray{QJsonObject{{"reps", 8}, {"kg", 40}}}}}},
        {"set_weight_goal", {{"clear", true}}},
        {"schedule_training", {}},
        // Night mode: the colour scheme dark and the volume down to 25 from 40, through the
        // mode's own system_settings steps.
        {"wind_down", {}},
        {"system_settings", {{"setting", "volume"}, {"value", "60"}}},
        {"quit_apps", {{"apps", QJsonArray{"Text Editor"}}}},
        {"close_tabs", {{"matching", "news"}}},
    };
    QStringList ran;
    for (const auto &run : runs) {
        SCOPED_TRACE(run.tool);
        ran << QString::fromLatin1(run.tool);
        const std::optional<ToolCatalogue::Entry> entry = ToolCatalogue::entry(QString::fromLatin1(run.tool));
        EXPECT_TRUE(entry && !entry->readOnly && !entry->noUndo);
        auto context = std::make_shared<Approving>(root.journal);
        QSet<QUuid> before;
        for (const UndoJournal::Entry &e : root.journal.entries())
            before.insert(e.id);
        const ToolReply reply = test::await(registry.run(QString::fromLatin1(run.tool), run.arguments, context));
        EXPECT_FALSE(reply.isError) << reply.text.toStdString();
        if (reply.isError)
            continue;
        const QList<UndoJournal::Entry> after = root.journal.entries();
        ASSERT_FALSE(after.isEmpty()) << reply.text.toStdString();
        EXPECT_FALSE(before.contains(after.last().id)) << "no new entry: " << reply.text.toStdString();
        EXPECT_EQ(context->named, QList<QUuid>{after.last().id}) << reply.text.toStdString();
    }
    // The doubles saw the changes the entries put back.
    EXPECT_TRUE(desktopSettings.dark);
    EXPECT_EQ(desktopSettings.soundNow.level, 60);
    EXPECT_EQ(windows.closed, QList<qint32>{editor.pid});
    EXPECT_EQ(closedTabs, QStringList{"T1"});
    QFile::remove(profile + QStringLiteral("/DevToolsActivePort"));
    QDir(into).removeRecursively();
    QStringList leftOut;
    for (const ToolCatalogue::Entry &entry : ToolCatalogue::entries())
        if (!entry.readOnly && !entry.noUndo && !ran.contains(entry.name))
            leftOut << entry.name;
    EXPECT_TRUE(leftOut.isEmpty()) << "writing tools neither run here nor saying why they have no undo: "
                                   << leftOut.join(", ").toStdString();
}

// The subscriptions tool names a service the screen memory hasn't seen used for a long time:
// the use comes from the memory through the root, read off the call.
TEST(CompositionRootMoney, TheSubscriptionsToolKnowsTheUseFromTheScreenMemory)
{
    clearMoneyFiles();
    RootWithAreas root;
    auto *money = areaPart<MoneyArea>(root.areas.list());
    ASSERT_NE(money, nullptr);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::optional<Brand> netflix = Brand::match("Netflix");
    ASSERT_TRUE(netflix);
    int reads = 0;
    money->useScreenUsage([&reads, id = netflix->id, now](QDateTime) -> QCoro::Task<std::optional<UsageMap>> {
        ++reads;
        std::optional<UsageMap> usage = UsageMap{{id, now.addDays(-75)}};
        co_return usage;
    });
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    Subscription s;
    s.name = "Netflix";
    s.brand = netflix->id;
    s.amount = 12.99;
    s.currency = "€";
    s.next = now.addDays(10);
    s.charges = QList<QDateTime>{now.addDays(-110), now.addDays(-80), now.addDays(-50), now.addDays(-20)};
    s.source = Subscription::Source::Statement;
    money->subscriptions().upsert(s);

    bool read = false;
    money->refreshUsage([&read] { read = true; });
    ASSERT_TRUE(test::waitUntil([&] { return read; }));
    const QJsonObject listed = replyObject(runTool(registry, "subscriptions", {}));
    const QJsonArray entries = listed.value("subscriptions").toArray();
    ASSERT_EQ(entries.size(), 1) << QJsonDocument(listed).toJson().toStdString();
    EXPECT_GE(entries[0].toObject().value("not_used_for_days").toInt(), 75) << QJsonDocument(listed).toJson().toStdString();
    EXPECT_EQ(reads, 1);
}

// While the screen memory can't be read yet (it opens after the launch), the next ask reads it
// again instead of going an hour without.
TEST(CompositionRootMoney, AUseReadThatFoundNothingIsTriedAgainAtTheNextAsk)
{
    clearMoneyFiles();
    RootWithAreas root;
    auto *money = areaPart<MoneyArea>(root.areas.list());
    ASSERT_NE(money, nullptr);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::optional<Brand> netflix = Brand::match("Netflix");
    ASSERT_TRUE(netflix);
    int reads = 0;
    money->useScreenUsage([&reads, id = netflix->id, now](QDateTime) -> QCoro::Task<std::optional<UsageMap>> {
        std::optional<UsageMap> usage;
        if (++reads > 1)
            usage = UsageMap{{id, now.addDays(-75)}};
        co_return usage;
    });
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    Subscription s;
    s.name = "Netflix";
    s.brand = netflix->id;
    s.amount = 12.99;
    s.currency = "€";
    s.next = now.addDays(10);
    s.charges = QList<QDateTime>{now.addDays(-110), now.addDays(-80), now.addDays(-50), now.addDays(-20)};
    s.source = Subscription::Source::Statement;
    money->subscriptions().upsert(s);

    bool read = false;
    money->refreshUsage([&read] { read = true; });
    ASSERT_TRUE(test::waitUntil([&] { return read; }));
    ASSERT_EQ(reads, 1);
    // Nothing was read: the next ask reads the memory again.
    (void)runTool(registry, "subscriptions", {});
    ASSERT_TRUE(test::waitUntil([&] { return reads == 2; }));
    const QJsonArray after = replyObject(runTool(registry, "subscriptions", {})).value("subscriptions").toArray();
    ASSERT_EQ(after.size(), 1);
    EXPECT_GE(after[0].toObject().value("not_used_for_days").toInt(), 75) << QJsonDocument(QJsonObject{{"s", after}}).toJson().toStdString();
}

// The health insights' day table reads the money area's ledger through the root: a bank
// statement's week gives its days' spending, a phone dinner late at night marks the night; a
// change of the ledger schedules a refresh of the insights.
TEST(CompositionRootMoney, TheHealthInsightsReadTheLedgersDaysAndRefreshOnItsChange)
{
    clearMoneyFiles();
    RootWithAreas root;
    auto *money = areaPart<MoneyArea>(root.areas.list());
    auto *health = areaPart<HealthArea>(root.areas.list());
    ASSERT_TRUE(money && health && health->insights());
    ASSERT_TRUE(health->dayReaders().expenses) << "the root hands the ledger to the day table";
    const QTimeZone zone = health->store().zone();
    const QDateTime now(QDate(2026, 3, 12), QTime(9, 0), zone);
    QList<Expense> records;
    for (int back = 9; back >= 3; --back)
        records << payment("Coop", -20, "€", now.addDays(-back), ExpenseCategory::Groceries);
    Expense dinner = payment("Trattoria", -45, "€", QDateTime(QDate(2026, 3, 10), QTime(22, 30), zone),
                             ExpenseCategory::EatingOut);
    dinner.source = QStringLiteral("Apple Pay");
    records << dinner;
    ASSERT_TRUE(money->ledger().add(records, zone).has_value());
    const QList<LifeDay> days = health::buildDayTable(health->store(), now, 10, health->dayReaders());
    ASSERT_EQ(days.size(), 10);
    // days[9] is now's day, days[9 - n] the day n days back.
    EXPECT_EQ(days[4].values.at(DayFeature::Spent), 20.0);
    EXPECT_EQ(days[7].values.at(DayFeature::LateOut), 1.0) << "the tenth's late dinner";
    EXPECT_FALSE(days[8].values.contains(DayFeature::Spent)) << "after the statement's last day";
    clearMoneyFiles();
}

TEST(CompositionRootMoney, ALedgerChangeSchedulesAHealthInsightsRefresh)
{
    clearMoneyFiles();
    RootWithAreas root;
    auto *money = areaPart<MoneyArea>(root.areas.list());
    auto *health = areaPart<HealthArea>(root.areas.list());
    ASSERT_TRUE(money && health && health->insights());
    ASSERT_FALSE(health->insights()->pendingDelaySeconds().has_value());
    ASSERT_TRUE(money->ledger().add({payment("Coop", -20, "€", QDateTime(QDate(2026, 3, 2), QTime(12, 0)))}).has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return health->insights()->pendingDelaySeconds().has_value(); }, 5000));
    clearMoneyFiles();
}

// The user's answers on the insights' findings reach the signal marks through the root, where
// the next run of the links reads them: "That's right" confirms, "Not right" keeps its reason.
TEST(CompositionRoot, TheHealthFindingsAnswersAreKeptAsSignalMarks)
{
    QFile::remove(SignalMarks::defaultFile());
    RootWithAreas root;
    auto *health = areaPart<HealthArea>(root.areas.list());
    ASSERT_TRUE(health && health->insights());
    health::HealthInsights &insights = *health->insights();
    insights.confirmFinding(QStringLiteral("late-meal-recovery"));
    insights.dismissFinding(QStringLiteral("caffeine-sleep"), QStringLiteral("alreadyDone"));
    insights.dismissFinding(QStringLiteral("steps-hrv"), QStringLiteral("no such reason"));
    SignalMarks &marks = root.areas.signalMarks();
    const auto right = marks.latestMark(SignalKind::Health, QStringLiteral("late-meal-recovery"));
    ASSERT_TRUE(right.has_value());
    EXPECT_TRUE(right->confirmed);
    EXPECT_FALSE(right->reason.has_value());
    const auto wrong = marks.latestMark(SignalKind::Health, QStringLiteral("caffeine-sleep"));
    ASSERT_TRUE(wrong.has_value());
    EXPECT_FALSE(wrong->confirmed);
    EXPECT_EQ(wrong->reason, NotRight::AlreadyDone);
    EXPECT_TRUE(marks.isSettled(SignalKind::Health, QStringLiteral("caffeine-sleep")));
    EXPECT_FALSE(marks.latestMark(SignalKind::Health, QStringLiteral("steps-hrv")).has_value());
    // Both answers are on disk for the next start.
    SignalMarks reread(SignalMarks::defaultFile());
    EXPECT_EQ(reread.latestMark(SignalKind::Health, QStringLiteral("caffeine-sleep"))->reason, NotRight::AlreadyDone);
    QFile::remove(SignalMarks::defaultFile());
}

// A saved chat open in the dashboard's side chat lets go there when the chats window loads it,
// and when it is deleted in the window: the side chat starts fresh, so nothing it does later
// writes the chat's file again.
TEST(CompositionRoot, TheChatsWindowTakesASavedChatFromTheSideChat)
{
    RootWithAreas root;
    auto *conversation = areaPart<ConversationArea>(root.areas.list());
    auto *dashboard = areaPart<DashboardArea>(root.areas.list());
    ASSERT_TRUE(conversation && dashboard);
    dashboard->routes().value(0).open(QUrl("mivel://dashboard?section=life"));
    SideChat *side = dashboard->sideChat();
    ASSERT_NE(side, nullptr);
    ChatsWindow *window = conversation->chatsWindow();
    ASSERT_NE(window, nullptr);
    ChatArchive &archive = conversation->chatArchive();

    const auto saved = [&archive](const QString &prompt) {
        SavedChat chat;
        chat.id = QUuid::createUuid();
        chat.title = prompt;
        chat.created = QDateTime::currentDateTime().addSecs(-120);
        chat.updated = chat.created.addSecs(60);
        chat.turns = {SavedChat::SavedTurn{prompt, {SavedChat::SavedItem{SavedChat::SavedItem::Text{QStringLiteral("Sure.")}}},
                                           std::nullopt}};
        EXPECT_TRUE(archive.save(chat));
        return chat;
    };

    // Loaded in the window: the side chat is left empty.
    const SavedChat first = saved(QStringLiteral("alpha side one"));
    side->openSaved(first);
    ASSERT_EQ(side->chat().chatID(), first.id);
    window->load(first);
    EXPECT_EQ(window->chat().chatID(), first.id);
    EXPECT_NE(side->chat().chatID(), first.id);
    EXPECT_EQ(side->chat().turnCount(), 0);

    // Deleted in the window while the side chat shows it: a new chat there writes nothing back.
    const SavedChat second = saved(QStringLiteral("gamma side three"));
    window->newChat(false);
    side->openSaved(second);
    ASSERT_EQ(side->chat().chatID(), second.id);
    window->deleteChat(ChatsModel::text(second.id));
    EXPECT_FALSE(QFile::exists(archive.fileFor(second.id)));
    EXPECT_NE(side->chat().chatID(), second.id);
    side->chat().reset(true);
    EXPECT_FALSE(QFile::exists(archive.fileFor(second.id)));
    dashboard->dashboard()->window()->close();
}

// The footer's day button and the "/today" quick command open today's brief in the morning
// window; the footer names what the day and the dashboard hold.
TEST(CompositionRoot, TheFootersDayButtonOpensTheMorningWindow)
{
    RootWithAreas root;
    auto *morning = areaPart<MorningArea>(root.areas.list());
    ASSERT_NE(morning, nullptr);
    const ShellServices services = root.areas.shellServices();
    ASSERT_TRUE(bool(services.panel.openToday));

    QuickCommandActions actions;
    actions.openToday = services.panel.openToday;
    const std::optional<QList<QuickCommand>> listed = matchingQuickCommands(QStringLiteral("/today"), actions);
    ASSERT_TRUE(listed.has_value());
    const auto today = std::find_if(listed->begin(), listed->end(), [](const QuickCommand &c) { return c.title == "Today"; });
    ASSERT_NE(today, listed->end());
    EXPECT_EQ(today->subtitle, QStringLiteral("Your day at a glance"));

    EXPECT_FALSE(morning->window().isOpen());
    today->run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return morning->window().isOpen(); }, 15000));
    morning->window().close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !morning->window().isOpen(); }, 15000));

    // The footer over the app's own panel services shows the sun (its button is drawn only
    // while this is true), and the sun's click opens the morning window again.
    Chat chat(nullptr, root.journal, QString(), areaPart<ConversationArea>(root.areas.list())->chatPorts());
    PanelState state;
    PanelContext context(chat, state, services.panel);
    ASSERT_NE(context.footer(), nullptr);
    EXPECT_TRUE(context.footer()->dayAvailable());
    context.footer()->openDay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return morning->window().isOpen(); }, 15000));
    morning->window().close();
}

// daily_brief's card has the day area's view in the chats, loaded with the area's setup.
TEST(CompositionRoot, TheBriefCardIsDrawnByTheDayAreasView)
{
    RootWithAreas root;
    ToolCatalogue catalogue;
    const ToolRegistry registry = root.areas.plugIn(catalogue);
    EXPECT_NE(registry.find("daily_brief"), nullptr);
    const QUrl view = CardViews::viewFor(QStringLiteral("brief")).value_or(QUrl());
    EXPECT_EQ(view, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/BriefCard.qml")));
    const std::optional<CardKind> kind = cardkinds::find(QStringLiteral("brief"));
    ASSERT_TRUE(kind && kind->setup);
    QQmlEngine engine;
    kind->setup(engine);
    QQmlComponent component(&engine, view);
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    brief::Brief b;
    b.greeting = QStringLiteral("Good evening");
    b.date = QDateTime::currentDateTime();
    b.reminders = {{QStringLiteral("uid-1"), QStringLiteral("Water the plants"), std::nullopt, {}, {}}};
    const QVariantMap value = day::briefCard(b).as<Card::Area>()->payload.toVariantMap();
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("value"), value}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    QObject *model = made->property("model").value<QObject *>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->property("greeting").toString(), QStringLiteral("Good evening"));
    EXPECT_TRUE(model->property("canTick").toBool()) << "the root hands the card its task lists";
    EXPECT_TRUE(model->property("canSettle").toBool()) << "and its promise marks";
}
