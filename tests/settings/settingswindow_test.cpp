// The settings window offscreen: built once, the tabs that have something to show in toolbar
// order, a tab chosen by its caller and kept between showings, another area's page hosted with
// its model, and destructive buttons that ask first.
#include "agent/chat/savedchat.h"
#include "agent/engines/enginesettings.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "app/updateinstaller.h"
#include "app/updates.h"
#include "platform/fakeidletime.h"
#include "coach/userprofile.h"
#include "platform/memorysecretstore.h"
#include "platform/trashdouble.h"
#include "settings/aboutyousection.h"
#include "settings/aiconnectionssection.h"
#include "settings/autonomysection.h"
#include "settings/calendarsection.h"
#include "settings/enginesection.h"
#include "settings/generalsettings.h"
#include "settings/loginitem.h"
#include "settings/settingswindow.h"
#include "settings/savedchats.h"
#include "settings/updatessection.h"
#include "support/testenv.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uiservices.h"

#include <QQuickItem>
#include <QDir>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "support/chosenrow.h"
#include "support/finditem.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {


struct Window {
    TempFolder folder;
    SettingsStore settings{folder.path(), "test"};
    ChatArchive archive{folder.file("data")};
    TrashDouble trash{folder.file("trash")};
    UndoJournal journal{folder.file("undo.json")};
    LoginItem login{folder.file("autostart"), "mivel"};
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    EngineSettings engines{settings, secrets};
    QString hosted = folder.write("Hosted.qml", "import QtQuick\nItem { objectName: \"hostedPage\"; property var model: null; "
                                                "implicitHeight: 40 }\n");
    int pagesMade = 0;
    QString chosenFolder; // what the folder chooser answers
    SettingsWindow window{
        [this](QObject *owner) {
            ++pagesMade;
            QVariantMap models;
            models.insert("general", QVariant::fromValue<QObject *>(new GeneralSettings(
                                         {.settings = &settings, .loginItem = &login, .chats = &archive,
                                          .trash = &trash, .journal = &journal},
                                         owner)));
            models.insert("engines", QVariant::fromValue<QObject *>(new EngineSection(engines, owner)));
            models.insert("calendars", QVariant::fromValue<QObject *>(new CalendarSection(
                                           settings, owner, [this](std::function<void(const QString &)> chosen) {
                                               chosen(chosenFolder);
                                           })));
            return models;
        },
        [this] {
            AreaSettingsTab tab{"connections", "Connections", QUrl::fromLocalFile(hosted), {}, {}};
            tab.properties = [](QObject *owner) {
                auto *model = new QObject(owner);
                model->setObjectName("connectionsModel");
                return QVariantMap{{"model", QVariant::fromValue(model)}};
            };
            return QList<AreaSettingsTab>{tab};
        }};
};

} // namespace

TEST(SettingsWindow, BuiltOnceWithTheTabsThatHaveSomethingToShow)
{
    Window w;
    EXPECT_EQ(w.window.window(), nullptr) << "nothing before the first call";
    w.window.showSettingsWindow();
    ASSERT_NE(w.window.window(), nullptr) << w.window.problem().toStdString();
    QQuickWindow *first = w.window.window();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(w.window.shownTabs(), (QList<SettingsTab>{SettingsTab::General, SettingsTab::AI, SettingsTab::Connections}));
    EXPECT_EQ(w.window.currentTab(), SettingsTab::General);
    EXPECT_TRUE(first->title().startsWith("General"));

    w.window.showSettingsWindow(SettingsTab::AI);
    EXPECT_EQ(w.window.currentTab(), SettingsTab::AI);
    EXPECT_TRUE(first->title().startsWith("AI"));
    first->close();
    w.window.showSettingsWindow(); // no tab: the one it showed last
    EXPECT_EQ(w.window.currentTab(), SettingsTab::AI);
    w.window.showSettingsWindow(SettingsTab::Voice); // hidden: the tab stays
    EXPECT_EQ(w.window.currentTab(), SettingsTab::AI);
    EXPECT_EQ(w.window.window(), first);
    EXPECT_EQ(w.window.builds(), 1);
    EXPECT_EQ(w.pagesMade, 1);

    // Every tab has a button, and the hosted page got its model.
    for (const char *id : {"tab_general", "tab_ai", "tab_connections"})
        EXPECT_NE(find(first, id), nullptr) << id;
    EXPECT_EQ(find(first, "tab_voice"), nullptr);
    QObject *hosted = find(first, "hostedPage");
    ASSERT_NE(hosted, nullptr);
    QObject *model = hosted->property("model").value<QObject *>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->objectName(), "connectionsModel");
}

TEST(SettingsWindow, ClosedItBringsBackThePanelItWasOpenedFrom)
{
    Window w;
    bool panel = true;
    int panelShown = 0;
    w.window.panelVisible = [&] { return panel; };
    w.window.showPanel = [&] {
        ++panelShown;
        panel = true;
    };
    // From the panel's settings button: the panel hides as the window opens.
    w.window.showSettingsWindow();
    ASSERT_NE(w.window.window(), nullptr) << w.window.problem().toStdString();
    panel = false;
    w.window.window()->close();
    EXPECT_EQ(panelShown, 1) << "closing Settings leaves the user with the panel, not an empty screen";

    // Opened with no panel showing (the status menu, a link): closing it opens nothing.
    panel = false;
    w.window.showSettingsWindow();
    w.window.window()->close();
    EXPECT_EQ(panelShown, 1);

    // The panel still showing when it closes: nothing more.
    panel = true;
    w.window.showSettingsWindow();
    w.window.window()->close();
    EXPECT_EQ(panelShown, 1);
}

TEST(SettingsWindow, AWindowThatCouldntBeBuiltIsTriedAgainAndTheUserTold)
{
    Window w;
    QStringList told;
    w.window.failed = [&told](const QString &message) { told << message; };
    const QUrl real = w.window.windowUrl;
    const struct {
        const char *name;
        QByteArray qml;
    } broken[] = {
        {"Broken.qml", "import QtQuick\nWindow { width: }\n"},
        {"NoWindow.qml", "import QtQuick\nItem { property var tabs; property var models }\n"},
    };
    int tries = 0;
    for (const auto &view : broken) {
        SCOPED_TRACE(view.name);
        w.window.windowUrl = QUrl::fromLocalFile(w.folder.write(QString::fromLatin1(view.name), view.qml));
        // Each "Settings…" tries again and says why it failed.
        for (int i = 0; i < 2; ++i) {
            w.window.showSettingsWindow();
            ++tries;
            EXPECT_EQ(w.window.window(), nullptr);
            EXPECT_EQ(w.window.builds(), tries);
            ASSERT_EQ(told.size(), tries);
            EXPECT_TRUE(told.last().startsWith("Mivel couldn't open its settings window (")) << told.last().toStdString();
            EXPECT_FALSE(w.window.problem().isEmpty());
        }
    }
    // Once the view loads, the window opens with every tab, and only once.
    w.window.windowUrl = real;
    w.window.showSettingsWindow(SettingsTab::AI);
    ASSERT_NE(w.window.window(), nullptr) << w.window.problem().toStdString();
    EXPECT_TRUE(w.window.window()->isVisible());
    EXPECT_TRUE(w.window.problem().isEmpty());
    EXPECT_EQ(w.window.shownTabs(), (QList<SettingsTab>{SettingsTab::General, SettingsTab::AI, SettingsTab::Connections}));
    EXPECT_EQ(w.window.currentTab(), SettingsTab::AI);
    w.window.showSettingsWindow();
    EXPECT_EQ(w.window.builds(), tries + 1);
    EXPECT_EQ(told.size(), tries);
}

TEST(SettingsWindow, ClearChatHistoryAsksFirst)
{
    Window w;
    ASSERT_TRUE(w.archive.save(savedChat("kept")));
    w.window.showSettingsWindow(SettingsTab::General);
    ASSERT_NE(w.window.window(), nullptr);
    QObject *clear = find(w.window.window(), "clearChats");
    ASSERT_NE(clear, nullptr);
    QMetaObject::invokeMethod(clear, "clicked");
    QObject *dialog = find(w.window.window(), "clearDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->property("opened").toBool() || dialog->property("visible").toBool());
    EXPECT_EQ(w.archive.loadAll().size(), 1) << "nothing cleared before the answer";

    QObject *confirm = find(w.window.window(), "confirmClear");
    ASSERT_NE(confirm, nullptr);
    QMetaObject::invokeMethod(confirm, "clicked");
    EXPECT_TRUE(w.archive.loadAll().isEmpty());
}

TEST(SettingsWindow, TypingInstructionsWritesThem)
{
    Window w;
    w.window.showSettingsWindow(SettingsTab::General);
    ASSERT_NE(w.window.window(), nullptr);
    auto *editor = qobject_cast<QQuickItem *>(find(w.window.window(), "instructions"));
    ASSERT_NE(editor, nullptr);
    w.window.window()->requestActivate();
    editor->forceActiveFocus();
    for (const QChar c : QStringLiteral("Be brief"))
        QTest::sendKeyEvent(QTest::KeyAction::Click, w.window.window(), Qt::Key_unknown, c.toLatin1(), Qt::NoModifier);
    EXPECT_EQ(w.settings.stringValue("customInstructions"), "Be brief");
}

TEST(SettingsWindow, AboutYouOpensTheFirstRunWindow)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    int opened = 0;
    // The first-run window, as the user goes through it: it comes up over the settings, stores
    // the answers and closes, leaving the settings window open behind it.
    QWindow firstRun;
    firstRun.resize(200, 200);
    SettingsWindow window(
        [&](QObject *owner) {
            auto *section = new AboutYouSection(settings, owner, [&] {
                ++opened;
                firstRun.show();
                firstRun.requestActivate();
            });
            return QVariantMap{{"general", QVariant::fromValue<QObject *>(new GeneralSettings({.settings = &settings}, owner))},
                               {"aboutYou", QVariant::fromValue<QObject *>(section)}};
        },
        {});
    window.showSettingsWindow(SettingsTab::General);
    ASSERT_NE(window.window(), nullptr) << window.problem().toStdString();
    QObject *button = find(window.window(), "setUp");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->property("visible").toBool()) << "shown before the first run, to start it";
    EXPECT_EQ(button->property("text").toString(), QString::fromUtf8("Set up Mivel\u2026"));
    // The planning switch is there from the start, off: it doesn't need the answers.
    QObject *planning = find(window.window(), "planMovement");
    ASSERT_NE(planning, nullptr);
    EXPECT_TRUE(planning->property("visible").toBool());
    QMetaObject::invokeMethod(button, "clicked");
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(waitUntil([&] { return firstRun.isActive(); }));

    UserProfile profile;
    profile.onboarded = true;
    profile.save(settings);
    firstRun.close();
    window.window()->requestActivate();
    // Back in the settings window, About you has the answers without anything else done.
    ASSERT_TRUE(waitUntil([&] { return button->property("text").toString() == QString::fromUtf8("Change my answers\u2026"); }))
        << button->property("text").toString().toStdString();

    // The planning switch, from the keyboard: the morning brief books the day's movement on its
    // own while it is on; either way the offer of automatic planning counts as answered.
    auto *toggle = qobject_cast<QQuickItem *>(findIn(planning, "switch"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->property("checked").toBool());
    toggle->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window.window(), Qt::Key_Space);
    EXPECT_TRUE(settings.boolValue(QLatin1String(UserProfile::kAutoKey)));
    EXPECT_TRUE(settings.boolValue(QLatin1String(UserProfile::kAutoOfferedKey)));
    EXPECT_TRUE(toggle->property("checked").toBool());
    QTest::keyClick(window.window(), Qt::Key_Space);
    EXPECT_FALSE(settings.boolValue(QLatin1String(UserProfile::kAutoKey)));
    EXPECT_TRUE(settings.boolValue(QLatin1String(UserProfile::kAutoOfferedKey)));
    EXPECT_FALSE(toggle->property("checked").toBool());
}

TEST(SettingsWindow, TheGeneralTabSetsCalendarAccessAndFolders)
{
    Window w;
    w.window.showSettingsWindow(SettingsTab::General);
    ASSERT_NE(w.window.window(), nullptr) << w.window.problem().toStdString();
    for (const auto &[row, key] : {std::pair{"calendarsAllowed", "apps.calendarAccess"},
                                   std::pair{"remindersAllowed", "apps.remindersAccess"}}) {
        QObject *line = find(w.window.window(), QLatin1String(row));
        ASSERT_NE(line, nullptr) << row;
        EXPECT_TRUE(line->property("visible").toBool());
        QObject *toggle = findIn(line, "switch");
        ASSERT_NE(toggle, nullptr);
        EXPECT_FALSE(toggle->property("checked").toBool());
        // As the user's click does: the switch flips, then says so.
        QMetaObject::invokeMethod(toggle, "toggle");
        QMetaObject::invokeMethod(toggle, "toggled");
        QCoreApplication::processEvents();
        EXPECT_EQ(w.settings.object(QLatin1String(key)).value_or(QVariant()), QVariant(true)) << key;
        EXPECT_TRUE(toggle->property("checked").toBool());
    }
    QDir().mkpath(w.folder.file("calendars-here"));
    w.chosenFolder = w.folder.file("calendars-here");
    QObject *add = find(w.window.window(), "addCalendarFolder");
    ASSERT_NE(add, nullptr);
    QMetaObject::invokeMethod(add, "clicked");
    EXPECT_EQ(w.settings.object("apps.calendarFolders").value_or(QVariant()).toStringList(),
              QStringList{w.folder.file("calendars-here")});
}

// On the tab the window fills itself (Suggestions), each area's page is a section above the
// window's own "Mivel acts on its own", with its model, in the order of the areas.
TEST(SettingsWindow, EachAreasSectionShowsAboveTheSuggestionsTabsOwn)
{
    TempFolder folder;
    SettingsStore settings{folder.path(), "test"};
    const auto sectionFile = [&folder](const QString &name) {
        return QUrl::fromLocalFile(folder.write(name + ".qml", ("import QtQuick\nItem { objectName: \"" + name
                                                                    + "\"; property var model: null; implicitHeight: 40 }\n").toUtf8()));
    };
    const QUrl first = sectionFile("firstSection");
    const QUrl second = sectionFile("secondSection");
    SettingsWindow window{
        [&settings](QObject *owner) {
            return QVariantMap{{"autonomy", QVariant::fromValue<QObject *>(new AutonomySection(settings, owner))}};
        },
        [first, second] {
            const auto withModel = [](const QString &name) {
                return [name](QObject *owner) {
                    auto *model = new QObject(owner);
                    model->setObjectName(name);
                    return QVariantMap{{"model", QVariant::fromValue(model)}};
                };
            };
            AreaSettingsTab one{"suggestions", "Suggestions", first, withModel("firstModel"), {}};
            AreaSettingsTab two{"suggestions", "Suggestions", second, withModel("secondModel"), {}};
            return QList<AreaSettingsTab>{one, two};
        }};
    window.showSettingsWindow(SettingsTab::Suggestions);
    ASSERT_NE(window.window(), nullptr) << window.problem().toStdString();
    EXPECT_EQ(window.shownTabs(), QList<SettingsTab>{SettingsTab::Suggestions});
    EXPECT_NE(find(window.window(), "autonomy"), nullptr);
    // Filing downloads: off at first, its switch writes its key (which the built-in routine follows).
    auto *downloads = qobject_cast<QQuickItem *>(find(window.window(), "anticipateDownloads"));
    ASSERT_NE(downloads, nullptr);
    EXPECT_TRUE(downloads->isVisible());
    EXPECT_FALSE(downloads->property("checked").toBool());
    QMetaObject::invokeMethod(downloads, "toggled", Q_ARG(bool, true));
    EXPECT_EQ(settings.object("pro.ant.downloads"), QVariant(true));
    EXPECT_TRUE(downloads->property("checked").toBool());
    QList<double> tops;
    for (const char *name : {"firstSection", "secondSection"}) {
        auto *section = qobject_cast<QQuickItem *>(find(window.window(), name));
        ASSERT_NE(section, nullptr) << name;
        QObject *model = section->property("model").value<QObject *>();
        ASSERT_NE(model, nullptr) << name;
        EXPECT_EQ(model->objectName(), QString::fromLatin1(name).replace("Section", "Model"));
        tops << section->mapToScene(QPointF(0, 0)).y();
    }
    EXPECT_LT(tops[0], tops[1]) << "the sections keep the order of the areas";
    auto *own = qobject_cast<QQuickItem *>(find(window.window(), "autonomySection"));
    ASSERT_NE(own, nullptr);
    EXPECT_GT(own->mapToScene(QPointF(0, 0)).y(), tops[1]) << "acting on its own comes last";
}

// The Suggestions tab's sections in its own order, whatever order the areas bring them in: the
// computer's alerts, the Daily Brief, Your day, Through the day, then acting on its own.
TEST(SettingsWindow, TheSuggestionsSectionsComeInTheTabsOrder)
{
    TempFolder folder;
    SettingsStore settings{folder.path(), "test"};
    // Stand-ins under the real pages' file names, each telling which part it was given.
    const auto page = [&folder](const QString &file) {
        QDir().mkpath(folder.file("pages"));
        return QUrl::fromLocalFile(folder.write("pages/" + file,
                                                "import QtQuick\nItem { property string part; objectName: \"section_\" + "
                                                "(part || \"" + file.toUtf8() + "\"); implicitHeight: 40 }\n"));
    };
    const QUrl proactive = page("ProactiveSettingsTab.qml");
    const QUrl yourDay = page("YourDaySettings.qml");
    const QUrl alerts = page("MacAlertSettings.qml");
    const QUrl other = page("OtherSettings.qml");
    SettingsWindow window{
        [&settings](QObject *owner) {
            return QVariantMap{{"autonomy", QVariant::fromValue<QObject *>(new AutonomySection(settings, owner))}};
        },
        [&] {
            const auto part = [](const char *name) {
                return [name = QString::fromLatin1(name)](QObject *) { return QVariantMap{{"part", name}}; };
            };
            return QList<AreaSettingsTab>{{"suggestions", "Suggestions", other, {}, {}},
                                          {"suggestions", "Suggestions", proactive, part("brief"), {}},
                                          {"suggestions", "Suggestions", proactive, part("day"), {}},
                                          {"suggestions", "Suggestions", yourDay, {}, {}},
                                          {"suggestions", "Suggestions", alerts, {}, {}}};
        }};
    window.showSettingsWindow(SettingsTab::Suggestions);
    ASSERT_NE(window.window(), nullptr) << window.problem().toStdString();
    double last = -1;
    for (const char *name : {"section_MacAlertSettings.qml", "section_brief", "section_YourDaySettings.qml", "section_day",
                             "section_OtherSettings.qml", "autonomySection"}) {
        auto *item = qobject_cast<QQuickItem *>(find(window.window(), QLatin1String(name)));
        ASSERT_NE(item, nullptr) << name;
        const double top = item->mapToScene(QPointF(0, 0)).y();
        EXPECT_GT(top, last) << name;
        last = top;
    }
}

// The built-in anticipations' switches, one per routine in their order, while Mivel may act.
TEST(SettingsWindow, EachAnticipationHasItsSwitchWhileMivelMayAct)
{
    TempFolder folder;
    SettingsStore settings{folder.path(), "test"};
    SettingsWindow window{[&settings](QObject *owner) {
                              return QVariantMap{
                                  {"autonomy", QVariant::fromValue<QObject *>(new AutonomySection(settings, owner))}};
                          },
                          {}};
    window.showSettingsWindow(SettingsTab::Suggestions);
    ASSERT_NE(window.window(), nullptr) << window.problem().toStdString();
    QObject *picker = find(window.window(), "autonomy");
    ASSERT_NE(picker, nullptr);
    const struct {
        int level;
        bool shown;
    } cases[] = {{2, false}, {1, true}, {0, true}};
    for (const auto &c : cases) {
        QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, c.level));
        QCoreApplication::processEvents();
        double last = -1;
        for (const auto &[name, key, title] :
             {std::tuple{"anticipateMeetings", "pro.ant.meetings", "Get me ready before meetings"},
              std::tuple{"anticipateDownloads", "pro.ant.downloads", "File new downloads where they belong"},
              std::tuple{"anticipateDiskSpace", "pro.ant.diskSpace", "Make room when the disk is low"}}) {
            auto *row = qobject_cast<QQuickItem *>(find(window.window(), QLatin1String(name)));
            ASSERT_NE(row, nullptr) << name;
            EXPECT_EQ(row->isVisible(), c.shown) << name << " at level " << c.level;
            EXPECT_EQ(row->property("title").toString(), QLatin1String(title));
            if (!c.shown)
                continue;
            const double top = row->mapToScene(QPointF(0, 0)).y();
            EXPECT_GT(top, last) << name;
            last = top;
        }
    }
    // The meeting routine's switch writes its own key; the notice's is left alone.
    auto *meetings = find(window.window(), "anticipateMeetings");
    QMetaObject::invokeMethod(meetings, "toggled", Q_ARG(bool, false));
    EXPECT_EQ(settings.object("pro.ant.meetings"), QVariant(false));
    EXPECT_FALSE(settings.contains("pro.meetingPrep"));
}

// Qt's own file chooser (where the desktop runs no portal), opened from a hosted page: its chosen
// row reads in the light look and in the dark one.
class ChooserInSettings : public ::testing::TestWithParam<bool>
{
};

TEST_P(ChooserInSettings, ItsChosenRowReads)
{
    FakeAppearanceSettings look;
    look.setColorScheme(GetParam() ? AppearanceSettings::ColorScheme::PreferDark : AppearanceSettings::ColorScheme::PreferLight);
    UiServices::instance().setAppearance(&look);
    TempFolder folder;
    folder.write("files/april statement.csv", "x");
    folder.write("files/bill.pdf", "x");
    const QUrl page = QUrl::fromLocalFile(folder.write(
        "Chooser.qml", "import QtQuick\nimport QtQuick.Dialogs\nItem { objectName: \"chooserPage\"; property var model: null; "
                       "implicitHeight: 40; property alias chooser: chooser; FileDialog { id: chooser; title: \"Add blood test\" } }\n"));
    {
        SettingsWindow window{[](QObject *) { return QVariantMap{}; },
                              [page] {
                                  return QList<AreaSettingsTab>{AreaSettingsTab{"health", "Health", page, {}, {}}};
                              }};
        window.showSettingsWindow(SettingsTab::Health);
        ASSERT_NE(window.window(), nullptr) << window.problem().toStdString();
        QObject *host = find(window.window(), "chooserPage");
        ASSERT_NE(host, nullptr);
        QObject *chooser = host->property("chooser").value<QObject *>();
        ASSERT_NE(chooser, nullptr);
        chooser->setProperty("currentFolder", QUrl::fromLocalFile(folder.file("files")));
        QMetaObject::invokeMethod(chooser, "open");
        std::optional<ChosenRow> row;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (row = chosenRow(window.window(), folder.file("files"))).has_value(); }, 10000));
        EXPECT_EQ(row->name, "april statement.csv");
        EXPECT_GE(contrast(row->text, row->fill), 4.5) << row->text.name().toStdString() << " on " << row->fill.name().toStdString();
        QMetaObject::invokeMethod(chooser, "close");
    }
    UiServices::instance().setAppearance(nullptr);
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, ChooserInSettings, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? std::string("Dark") : std::string("Light"); });

// The Updates section promises signed, checked updates only where this copy updates itself;
// without a feed it says it doesn't, and nothing under it says otherwise.
TEST(SettingsWindow, TheUpdatesFooterShowsOnlyWhileTheCopyUpdatesItself)
{
    for (const bool withFeed : {false, true}) {
        TempFolder folder;
        SettingsStore settings(folder.file("config"), "test");
        UpdatesConfig config;
        config.downloadFolder = folder.file("downloads");
        if (withFeed)
            config.feed = QUrl("http://127.0.0.1:9/appcast.xml");
        config.firstCheckDelay = std::chrono::hours(1);
        Updates updates(config, settings, std::make_unique<FakeIdleTime>(), std::make_unique<AppImageInstaller>(QString()));
        updates.start();
        ASSERT_EQ(updates.running(), withFeed);
        SettingsWindow window{[&](QObject *owner) {
                                  return QVariantMap{{"updates", QVariant::fromValue<QObject *>(
                                                                     new UpdatesSection(updates, owner))}};
                              },
                              {}};
        window.showSettingsWindow(SettingsTab::General);
        ASSERT_NE(window.window(), nullptr) << window.problem().toStdString();
        QObject *section = find(window.window(), "updatesSection");
        ASSERT_NE(section, nullptr);
        const QString footer = section->property("footer").toString();
        QObject *stopped = find(window.window(), "updatesStopped");
        ASSERT_NE(stopped, nullptr);
        if (withFeed) {
            EXPECT_TRUE(footer.startsWith("Every update is signed by Mivel")) << qPrintable(footer);
            EXPECT_FALSE(stopped->property("visible").toBool());
        } else {
            EXPECT_TRUE(footer.isEmpty()) << qPrintable(footer);
            EXPECT_TRUE(stopped->property("visible").toBool());
            EXPECT_TRUE(stopped->property("text").toString().startsWith(QString::fromUtf8("This copy of Mivel doesn\u2019t update itself.")))
                << qPrintable(stopped->property("text").toString());
        }
    }
}

// The AI tab: the engine, the other AI apps, then what the AI reads (the mail area's section).
TEST(SettingsWindow, TheAITabHasItsThreeSectionsInOrder)
{
    TempFolder folder;
    SettingsStore settings{folder.file("settings"), "test"};
    auto secrets = std::make_shared<MemorySecretStore>();
    EngineSettings engines{settings, secrets};
    AIConnections connections{settings,
                              {folder.file("home"), folder.file("config"), {folder.file("apps")}},
                              []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }};
    const QUrl reads = QUrl::fromLocalFile(folder.write(
        "UnderstandingSection.qml",
        "import QtQuick\nItem { objectName: \"understandingSection\"; property var model: null; implicitHeight: 40 }\n"));
    SettingsWindow window{[&](QObject *owner) {
                              return QVariantMap{
                                  {"engines", QVariant::fromValue<QObject *>(new EngineSection(engines, owner))},
                                  {"aiConnections", QVariant::fromValue<QObject *>(new AIConnectionsSection(
                                                        settings, connections, [](const QString &) {}, owner))}};
                          },
                          [reads] {
                              AreaSettingsTab tab{"ai", "AI", reads, [](QObject *owner) {
                                                      auto *model = new QObject(owner);
                                                      model->setObjectName("readsModel");
                                                      return QVariantMap{{"model", QVariant::fromValue(model)}};
                                                  }, {}};
                              return QList<AreaSettingsTab>{tab};
                          }};
    window.showSettingsWindow(SettingsTab::AI);
    ASSERT_NE(window.window(), nullptr) << window.problem().toStdString();
    EXPECT_EQ(window.shownTabs(), QList<SettingsTab>{SettingsTab::AI}) << "a section, not a tab of its own";
    double last = -1;
    for (const char *name : {"engineSection", "othersSection", "understandingSection"}) {
        auto *item = qobject_cast<QQuickItem *>(find(window.window(), QLatin1String(name)));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(item->isVisible()) << name;
        const double top = item->mapToScene(QPointF(0, 0)).y();
        EXPECT_GT(top, last) << name;
        last = top;
    }
    QObject *model = find(window.window(), "understandingSection")->property("model").value<QObject *>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->objectName(), "readsModel");
}

// About you: what Mivel knows of the routine (or that it knows nothing yet), the way into the first
// run, then the planning switch, under a footer that says what planning does.
TEST(SettingsWindow, AboutYouSumsUpThenOffersTheFirstRunThenPlanning)
{
    for (const bool onboarded : {false, true}) {
        TempFolder folder;
        SettingsStore settings(folder.path(), "test");
        UserProfile profile;
        profile.onboarded = onboarded;
        profile.save(settings);
        SettingsWindow window(
            [&](QObject *owner) {
                return QVariantMap{
                    {"general", QVariant::fromValue<QObject *>(new GeneralSettings({.settings = &settings}, owner))},
                    {"aboutYou", QVariant::fromValue<QObject *>(new AboutYouSection(settings, owner, [] {}))}};
            },
            {});
        window.showSettingsWindow(SettingsTab::General);
        ASSERT_NE(window.window(), nullptr) << window.problem().toStdString();
        QObject *section = find(window.window(), "aboutYou");
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->property("footer").toString(),
                  QString::fromUtf8("Mivel suggests a workout, walk, yoga or breathing from how you slept and recovered, "
                                    "at a free time in your calendar. With automatic planning on, it adds it for you "
                                    "\u2014 Undo is in the brief and in What Mivel did."));
        double last = -1;
        for (const char *name : {onboarded ? "routineSummary" : "routineUnknown", "setUp", "planMovement"}) {
            auto *item = qobject_cast<QQuickItem *>(find(window.window(), QLatin1String(name)));
            ASSERT_NE(item, nullptr) << name;
            EXPECT_TRUE(item->isVisible()) << name;
            const double top = item->mapToScene(QPointF(0, 0)).y();
            EXPECT_GT(top, last) << name << (onboarded ? " (onboarded)" : "");
            last = top;
        }
        auto *other = qobject_cast<QQuickItem *>(find(window.window(), onboarded ? "routineUnknown" : "routineSummary"));
        ASSERT_NE(other, nullptr);
        EXPECT_FALSE(other->isVisible());
    }
}
