// The agent's automation and mode tools, run through the real registry over the real stores:
// what the model's trigger form reads as, what is asked before a change, what is stored, and the
// undo records that put it back.
#include "routines/automationtools.h"

#include "routines/modestore.h"
#include "routines/routinestore.h"

#include "agent/tools/toolregistry.h"
#include "support/coro.h"
#include "tooltestsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const QTimeZone kRome("Europe/Rome");
const QDateTime kNow(QDate(2027, 3, 10), QTime(9, 0), kRome); // a Wednesday

QCoro::Task<ModeOutcome> pausedMusic(Mode mode, QUuid undo)
{
    co_return ModeOutcome{std::move(mode), {QStringLiteral("Pause music")}, {}, undo};
}

QJsonObject object(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

class AutomationTools : public ::testing::Test
{
protected:
    AutomationTools()
    {
        services.routines = &routines;
        services.modes = &modes;
        services.zone = kRome;
        services.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        services.clock = [] { return kNow; };
        services.start = [this](const Routine &routine, const QString &reason) {
            started << qMakePair(routine.name, reason);
            return !busy;
        };
        services.knownTool = [](const QString &name) {
            return name == QLatin1String("system_settings") || name == QLatin1String("music")
                   || name == QLatin1String("run_mode");
        };
    }

    ToolRegistry registry() const
    {
        return ToolRegistry(automationTools(services) + modeTools(services), ToolRegistry::Connection::Local);
    }

    ToolReply call(const QString &name, const char *arguments)
    {
        return await(registry().run(name, object(arguments), context));
    }

    QJsonObject reply(const QString &name, const char *arguments)
    {
        const ToolReply r = call(name, arguments);
        EXPECT_FALSE(r.isError) << r.text.toStdString();
        return QJsonDocument::fromJson(r.text.toUtf8()).object();
    }

    // Undoes the record of the newest entry the tools named.
    void undoLast(bool mode = false)
    {
        ASSERT_FALSE(context->named.isEmpty());
        const auto entry = context->journal().entry(context->named.last());
        ASSERT_TRUE(entry && entry->records && entry->records->size() == 1);
        const UndoJournal::Record record = entry->records->first();
        EXPECT_EQ(record.store, QLatin1String(mode ? kModeUndoStore : kAutomationUndoStore));
        const auto restored = mode ? restoreMode(modes, record) : restoreAutomation(routines, record);
        ASSERT_TRUE(restored) << restored.error().toStdString();
    }

    RoutineStore routines{std::nullopt};
    ModeStore modes{std::nullopt};
    AutomationToolServices services;
    std::shared_ptr<FakeToolContext> context = std::make_shared<FakeToolContext>();
    QList<QPair<QString, QString>> started;
    bool busy = false;
};

} // namespace

TEST(AutomationTrigger, TheModelsFormReadsAsTheTriggerItMeans)
{
    struct Case {
        const char *form;
        std::optional<Trigger> expected;
    };
    const Case cases[] = {
        {R"({"kind":"daily","time":"07:05","days":["weekdays"]})", Trigger::daily(7, 5, {2, 3, 4, 5, 6})},
        {R"({"kind":"daily","time":"7:05 PM"})", Trigger::daily(19, 5)},
        {R"({"kind":"daily","time":"6:30","days":["Wed","mon","monday"]})", Trigger::daily(6, 30, {2, 4})},
        {R"({"kind":"daily","time":"6:30","days":"weekends"})", Trigger::daily(6, 30, {1, 7})},
        {R"({"kind":"daily","time":"6:30","days":["weekdays","weekends"]})", Trigger::daily(6, 30)},
        {R"({"kind":"daily","time":"25:00"})", std::nullopt},
        {R"({"kind":"daily","time":"6:30","days":["someday"]})", std::nullopt},
        {R"({"kind":"every","minutes":90})", Trigger::every(90)},
        {R"({"kind":"every","minutes":3})", std::nullopt},
        {R"({"kind":"every","minutes":1.5})", std::nullopt},
        {R"({"kind":"once","at":"2027-03-12T02:30"})", Trigger::once(QDateTime(QDate(2027, 3, 12), QTime(2, 30), kRome))},
        {R"({"kind":"once","at":"2027-03-11T10:00:00Z"})", Trigger::once(QDateTime(QDate(2027, 3, 11), QTime(10, 0), QTimeZone::utc()))},
        {R"({"kind":"once","at":"2027-03-10T08:59"})", std::nullopt},
        {R"({"kind":"once","at":"tomorrow"})", std::nullopt},
        {R"({"kind":"beforeMeeting","minutes":10})", Trigger::beforeMeeting(10)},
        {R"({"kind":"diskBelow","gb":15})", Trigger::diskBelow(15)},
        {R"({"kind":"wifiJoined","network":"Office"})", Trigger::wifiJoined(QStringLiteral("Office"))},
        {R"({"kind":"wifiLeft"})", Trigger::wifiLeft(QString())},
        {R"({"kind":"screenUnlocked"})", Trigger::plain(Trigger::Kind::ScreenUnlocked)},
        {R"({"kind":"onBattery"})", Trigger::plain(Trigger::Kind::OnBattery)},
        // Without the installed apps nothing could start it: the user would be told of an
        // automation that never runs.
        {R"({"kind":"appOpened","app":"firefox"})", std::nullopt},
        {R"({"kind":"fileAdded","folder":"/no/such/folder"})", std::nullopt},
        {R"({"kind":"fileAdded","extensions":["../x"]})", std::nullopt},
        {R"({"kind":"sometimes"})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        const auto read = readTrigger(object(c.form), kNow, kRome);
        if (c.expected) {
            ASSERT_TRUE(read) << read.error().toStdString();
            EXPECT_EQ(*read, *c.expected);
        } else {
            ASSERT_FALSE(read);
            EXPECT_FALSE(read.error().isEmpty());
        }
    }
}

TEST(AutomationTrigger, AFileTriggerIsAFolderOfTheUsersWithItsKinds)
{
    QDir().mkpath(homeFolder() + QStringLiteral("/Downloads"));
    const auto read = readTrigger(object(R"({"kind":"fileAdded","extensions":[".PDF","pdf","csv"]})"), kNow, kRome);
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(*read, Trigger::fileAdded(homeFolder() + QStringLiteral("/Downloads"), {QStringLiteral("pdf"), QStringLiteral("csv")}));
    const auto tilde = readTrigger(object(R"({"kind":"fileAdded","folder":"~/Downloads/","extensions":"png"})"), kNow, kRome);
    ASSERT_TRUE(tilde);
    EXPECT_EQ(tilde->folder, homeFolder() + QStringLiteral("/Downloads"));
    EXPECT_EQ(tilde->extensions, QStringList{QStringLiteral("png")});
}

// An app trigger names an installed app (not one kept out of menus) by its name, its id or the
// one name holding the words; without the installed apps (no desktop to say which app is in
// front) it is refused.
TEST(AutomationTrigger, AnAppTriggerNamesOneInstalledApp)
{
    const auto entry = [](const char *id, const char *name, bool hidden = false) {
        DesktopEntry e;
        e.id = QString::fromUtf8(id);
        e.name = QString::fromUtf8(name);
        e.noDisplay = hidden;
        return e;
    };
    const QList<DesktopEntry> apps{entry("firefox-esr", "Firefox ESR"), entry("org.gnome.TextEditor", "Text Editor"),
                                   entry("org.gnome.Calculator", "Calculator"), entry("calc-helper", "Calculator Helper", true),
                                   entry("org.gnome.Terminal", "Terminal"), entry("xterm", "XTerm")};
    const InstalledApps installed = [apps] { return apps; };
    struct Case {
        const char *app;
        std::optional<Trigger> expected;
    };
    const Case cases[] = {
        {"firefox esr", Trigger::appOpened(QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR"))},
        {"org.gnome.TextEditor.desktop", Trigger::appOpened(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"))},
        {"firefox", Trigger::appOpened(QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR"))},
        {"calculator", Trigger::appOpened(QStringLiteral("org.gnome.Calculator"), QStringLiteral("Calculator"))},
        {"Helper", std::nullopt},
        {"term", std::nullopt},
        {"Photoshop", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.app);
        QJsonObject form{{QStringLiteral("kind"), QStringLiteral("appOpened")}, {QStringLiteral("app"), QString::fromUtf8(c.app)}};
        const auto read = readTrigger(form, kNow, kRome, installed);
        if (c.expected) {
            ASSERT_TRUE(read) << read.error().toStdString();
            EXPECT_EQ(*read, *c.expected);
        } else {
            ASSERT_FALSE(read);
            EXPECT_FALSE(read.error().isEmpty());
        }
    }
    EXPECT_EQ(readTrigger(object(R"({"kind":"appOpened","app":"term"})"), kNow, kRome, installed).error(),
              QStringLiteral("Several apps match \u201cterm\u201d: Terminal, XTerm. Say which."));
    EXPECT_FALSE(readTrigger(object(R"({"kind":"appOpened","app":"Firefox ESR"})"), kNow, kRome)) << "no apps handed in";
}

TEST_F(AutomationTools, CreatingAsksFirstStoresItAndUndoTakesItOut)
{
    context->approve = false;
    const ToolReply declined = call(QStringLiteral("create_automation"),
                                    R"({"name":"Morning news","trigger":{"kind":"daily","time":"07:05","days":["weekdays"]},
                                        "instruction":"Read me the headlines"})");
    EXPECT_TRUE(declined.isError);
    ASSERT_EQ(context->asked.size(), 1);
    EXPECT_EQ(context->asked.first().title, QString::fromUtf8("Create the automation “Morning news”?"));
    // 7:05 on the locale's clock or the desktop's: "7:05 AM", "07:05".
    EXPECT_TRUE(context->asked.first().detail.contains(QRegularExpression(QStringLiteral("^Weekdays at 0?7:05"))))
        << context->asked.first().detail.toStdString();
    EXPECT_TRUE(routines.routines().isEmpty());

    context->approve = true;
    const QJsonObject created = reply(QStringLiteral("create_automation"),
                                      R"({"name":"Morning news","trigger":{"kind":"daily","time":"07:05","days":["weekdays"]},
                                          "instruction":"Read me the headlines","approval":"auto"})");
    ASSERT_EQ(routines.routines().size(), 1);
    const Routine stored = routines.routines().first();
    EXPECT_EQ(stored.trigger, Trigger::daily(7, 5, {2, 3, 4, 5, 6}));
    EXPECT_EQ(stored.approval, Approval::Auto);
    EXPECT_TRUE(stored.enabled);
    EXPECT_EQ(created[QStringLiteral("created")].toObject()[QStringLiteral("next_run")].toString(),
              QStringLiteral("2027-03-11T07:05:00+01:00"));

    // The same name again is a change, never a second automation.
    EXPECT_TRUE(call(QStringLiteral("create_automation"),
                     R"({"name":"morning NEWS","trigger":{"kind":"wake"},"instruction":"x"})").isError);
    EXPECT_EQ(routines.routines().size(), 1);

    // The chat's card carries the Undo of what it made.
    ASSERT_FALSE(context->shown.isEmpty());
    const auto *done = std::get_if<Card::Done>(&context->shown.last().value);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->undoID, context->named.last());

    undoLast();
    EXPECT_TRUE(routines.routines().isEmpty());
}

TEST_F(AutomationTools, AnAutomationCanSwitchOnASavedMode)
{
    Mode night{QUuid::createUuid(), QStringLiteral("Night"), QStringLiteral("moon"),
               {ModeStep{QStringLiteral("system_settings"), QStringLiteral(R"({"setting":"dark_mode","value":"on"})")}},
               kNow, std::nullopt};
    ASSERT_TRUE(modes.upsert(night));
    reply(QStringLiteral("create_automation"), R"({"name":"Evening","trigger":{"kind":"daily","time":"21:00"},"mode":"night"})");
    ASSERT_EQ(routines.routines().size(), 1);
    EXPECT_EQ(routines.routines().first().modeID, night.id);
    EXPECT_TRUE(routines.routines().first().instruction.contains(QStringLiteral("run_mode")));
    EXPECT_TRUE(call(QStringLiteral("create_automation"), R"({"name":"Other","trigger":{"kind":"wake"},"mode":"Day"})").isError);
}

TEST_F(AutomationTools, ChangingAsksOnlyForNewAuthority)
{
    reply(QStringLiteral("create_automation"), R"({"name":"Tidy","trigger":{"kind":"wake"},"instruction":"Tidy my desktop"})");
    context->asked.clear();

    reply(QStringLiteral("change_automation"), R"({"name":"tidy","enabled":false})");
    EXPECT_TRUE(context->asked.isEmpty());
    EXPECT_FALSE(routines.routines().first().enabled);

    reply(QStringLiteral("change_automation"), R"({"name":"Tidy","approval":"auto"})");
    ASSERT_EQ(context->asked.size(), 1);
    EXPECT_EQ(routines.routines().first().approval, Approval::Auto);

    reply(QStringLiteral("change_automation"), R"({"name":"Tidy","trigger":{"kind":"screenUnlocked"},"new_name":"Tidy up"})");
    EXPECT_EQ(context->asked.size(), 2);
    EXPECT_EQ(routines.routines().first().name, QStringLiteral("Tidy up"));
    EXPECT_EQ(routines.routines().first().trigger, Trigger::plain(Trigger::Kind::ScreenUnlocked));

    undoLast();
    EXPECT_EQ(routines.routines().first().name, QStringLiteral("Tidy"));
    EXPECT_EQ(routines.routines().first().trigger, Trigger::plain(Trigger::Kind::Wake));
    EXPECT_TRUE(call(QStringLiteral("change_automation"), R"({"name":"Tidy"})").isError); // nothing to change
}

TEST_F(AutomationTools, MivelsOwnAutomationsAreListedButNotChangedHere)
{
    Routine own;
    own.id = QUuid::createUuid();
    own.name = QStringLiteral("Get ready for meetings");
    own.instruction = QStringLiteral("Prepare");
    own.trigger = Trigger::beforeMeeting(10);
    own.builtIn = QStringLiteral("meetings");
    ASSERT_TRUE(routines.upsert(own));
    const QJsonArray listed = reply(QStringLiteral("list_automations"), "{}")[QStringLiteral("automations")].toArray();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed.first().toObject()[QStringLiteral("built_in")].toBool());
    const ToolReply refused = call(QStringLiteral("delete_automation"), R"({"name":"Get ready for meetings"})");
    EXPECT_TRUE(refused.isError);
    EXPECT_TRUE(refused.text.contains(QStringLiteral("Settings"))) << refused.text.toStdString();
    EXPECT_TRUE(call(QStringLiteral("change_automation"), R"({"name":"Get ready","enabled":false})").isError);
    EXPECT_EQ(routines.routines().size(), 1);
    EXPECT_TRUE(routines.routines().first().enabled);
}

TEST_F(AutomationTools, DeletingAsksAndUndoPutsItBackWhole)
{
    reply(QStringLiteral("create_automation"), R"({"name":"Backup","trigger":{"kind":"every","minutes":120},"instruction":"Back up"})");
    const Routine before = routines.routines().first();
    context->asked.clear();
    reply(QStringLiteral("delete_automation"), R"({"name":"backup"})");
    ASSERT_EQ(context->asked.size(), 1);
    EXPECT_TRUE(context->asked.first().destructive);
    EXPECT_TRUE(routines.routines().isEmpty());
    undoLast();
    ASSERT_EQ(routines.routines().size(), 1);
    EXPECT_EQ(routines.routines().first(), before);
}

TEST_F(AutomationTools, AnAmbiguousNameNamesNone)
{
    reply(QStringLiteral("create_automation"), R"({"name":"Morning news","trigger":{"kind":"wake"},"instruction":"a"})");
    reply(QStringLiteral("create_automation"), R"({"name":"Morning music","trigger":{"kind":"wake"},"instruction":"b"})");
    EXPECT_TRUE(call(QStringLiteral("delete_automation"), R"({"name":"morning"})").isError);
    EXPECT_EQ(routines.routines().size(), 2);
}

TEST_F(AutomationTools, RunningQueuesItAndSaysWhenItAlreadyRuns)
{
    reply(QStringLiteral("create_automation"), R"({"name":"Tidy","trigger":{"kind":"wake"},"instruction":"Tidy"})");
    EXPECT_TRUE(reply(QStringLiteral("run_automation"), R"({"name":"Tidy"})")[QStringLiteral("started")].toBool());
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first(), qMakePair(QStringLiteral("Tidy"), QStringLiteral("Run from test chat")));
    busy = true;
    EXPECT_FALSE(reply(QStringLiteral("run_automation"), R"({"name":"Tidy"})")[QStringLiteral("started")].toBool());
    EXPECT_TRUE(call(QStringLiteral("run_automation"), R"({"name":"Nothing"})").isError);
}

TEST_F(AutomationTools, HistoryIsNewestFirstAndOfOneAutomationWhenNamed)
{
    reply(QStringLiteral("create_automation"), R"({"name":"A","trigger":{"kind":"wake"},"instruction":"a"})");
    reply(QStringLiteral("create_automation"), R"({"name":"B","trigger":{"kind":"wake"},"instruction":"b"})");
    const Routine a = routines.routines().at(0);
    const Routine b = routines.routines().at(1);
    for (int i = 0; i < 3; ++i) {
        const Routine &r = i == 1 ? b : a;
        RoutineRun run{QUuid::createUuid(), r.id, r.name, kNow.addSecs(-3600 * (3 - i)), kNow.addSecs(-3600 * (3 - i) + 60),
                       QStringLiteral("done"), QStringLiteral("run %1").arg(i), {}, false};
        ASSERT_TRUE(routines.addRun(run, 500));
    }
    const QJsonArray all = reply(QStringLiteral("automation_history"), "{}")[QStringLiteral("runs")].toArray();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(0).toObject()[QStringLiteral("summary")].toString(), QStringLiteral("run 2"));
    EXPECT_EQ(all.at(2).toObject()[QStringLiteral("summary")].toString(), QStringLiteral("run 0"));
    const QJsonArray ofA = reply(QStringLiteral("automation_history"), R"({"name":"A"})")[QStringLiteral("runs")].toArray();
    ASSERT_EQ(ofA.size(), 2);
    EXPECT_EQ(ofA.at(0).toObject()[QStringLiteral("started")].toString(), QStringLiteral("2027-03-10T08:00:00+01:00"));
}

TEST_F(AutomationTools, AModeIsSavedFromRegisteredToolsOnlyAndReplacedByName)
{
    EXPECT_TRUE(call(QStringLiteral("create_mode"), R"({"name":"Night","steps":[{"tool":"rm_everything"}]})").isError);
    EXPECT_TRUE(call(QStringLiteral("create_mode"), R"({"name":"Night","steps":[{"tool":"run_mode","arguments":{"name":"Night"}}]})").isError);
    EXPECT_TRUE(call(QStringLiteral("create_mode"), R"({"name":"Night","steps":[]})").isError);
    EXPECT_TRUE(modes.list().isEmpty());

    reply(QStringLiteral("create_mode"),
          R"({"name":"Night","steps":[{"tool":"system_settings","arguments":{"setting":"dark_mode","value":"on"}},
                                       {"tool":"music","arguments":{"action":"pause"}}]})");
    ASSERT_EQ(modes.list().size(), 1);
    const Mode first = modes.list().first();
    EXPECT_EQ(first.steps.size(), 2);
    EXPECT_EQ(context->asked.last().items.first(), stepText(QStringLiteral("system_settings"), first.steps.first().argsJSON));

    reply(QStringLiteral("create_mode"), R"({"name":"night","steps":[{"tool":"music","arguments":{"action":"pause"}}]})");
    ASSERT_EQ(modes.list().size(), 1);
    EXPECT_EQ(modes.list().first().id, first.id);
    EXPECT_EQ(modes.list().first().steps.size(), 1);
    EXPECT_TRUE(context->asked.last().title.startsWith(QStringLiteral("Replace")));
    undoLast(true);
    EXPECT_EQ(modes.list().first(), first);

    reply(QStringLiteral("delete_mode"), R"({"name":"Night"})");
    EXPECT_TRUE(modes.list().isEmpty());
    undoLast(true);
    EXPECT_EQ(modes.list().first(), first);
    EXPECT_EQ(reply(QStringLiteral("list_modes"), "{}")[QStringLiteral("modes")].toArray().size(), 1);
}

TEST_F(AutomationTools, RunningAModeSaysWhatWasDoneAndOffersItsUndo)
{
    const Mode night{QUuid::createUuid(), QStringLiteral("Night"), QStringLiteral("moon"),
                     {ModeStep{QStringLiteral("music"), QStringLiteral(R"({"action":"pause"})")}}, kNow, std::nullopt};
    ASSERT_TRUE(modes.upsert(night));
    const QUuid undo = QUuid::createUuid();
    modes.useRunner([undo](Mode mode, QString) { return pausedMusic(std::move(mode), undo); });
    const QJsonObject ran = reply(QStringLiteral("run_mode"), R"({"name":"night mode"})");
    EXPECT_EQ(ran[QStringLiteral("done")].toArray(), QJsonArray{QStringLiteral("Pause music")});
    EXPECT_EQ(context->named, QList<QUuid>{undo});
    EXPECT_TRUE(call(QStringLiteral("run_mode"), R"({"name":"Day"})").isError);
}
