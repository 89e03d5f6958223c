// wind_down as the app builds it: the day area's tools and the tools of the Night mode's steps
// (system_settings over the fake desktop, music over headless mpv with mpv-mpris on the test's
// own bus) plugged into one catalogue by the root's `plugInAreas`, called by name through the
// registry. The user is asked once; dark mode, the volume and the playing music change; the card
// carries the bedtime and one Undo, which puts the colour scheme and the volume back.
#include "agent/chat/systemprompt.h"
#include "app/clocktext.h"
#include "agent/tools/toolcatalogue.h"
#include "app/area.h"
#include "app/settingsstore.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "apps/music.h"
#include "computer/scriptrunner.h"
#include "computer/systemsettings.h"
#include "day/todaymodel.h"
#include "healthstore/healthinsights.h"
#include "healthcoach/estimates.h"
#include "platform/fakedesktopsettings.h"
#include "shell/dayarea.h"
#include "shell/rootareas.h"

#include "../agent/tooltestsupport.h"
#include "support/coro.h"
#include "support/privatebus.h"
#include "support/testenv.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

// The other areas' share: the tools the Night mode's steps name.
class StepTools final : public Area
{
public:
    StepTools(DesktopSettings &desktop, ScriptRunner &runner, QDBusConnection bus, QString music)
        : m_desktop(desktop), m_runner(runner), m_bus(std::move(bus)), m_music(std::move(music))
    {
    }
    QString name() const override { return QStringLiteral("steps"); }
    void addTools(ToolCatalogue &catalogue) override
    {
        catalogue.addTools([this]() -> QList<ToolPtr> {
            return {std::make_shared<SystemSettingsTool>(m_desktop), std::make_shared<MusicControl>(m_runner, m_bus, m_music)};
        });
    }

private:
    DesktopSettings &m_desktop;
    ScriptRunner &m_runner;
    QDBusConnection m_bus;
    QString m_music;
};

class WindDownInTheApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.isValid());
        m_connection = m_bus.connect(QStringLiteral("day-area-test"));
    }
    void TearDown() override
    {
        if (m_mpv.state() != QProcess::NotRunning) {
            m_mpv.terminate();
            m_mpv.waitForFinished();
        }
        if (m_area)
            m_area->shutDown();
    }

    // Headless mpv playing half a minute of silence, its MPRIS name on the test's bus.
    bool startPlaying()
    {
        const QString plugin = QStringLiteral("/usr/lib/mpv-mpris/mpris.so");
        if (QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty() || !QFile::exists(plugin))
            return false;
        QByteArray wav;
        const quint32 samples = 8000 * 30;
        auto put32 = [&wav](quint32 v) { for (int i = 0; i < 4; ++i) wav.append(char((v >> (8 * i)) & 0xff)); };
        auto put16 = [&wav](quint16 v) { wav.append(char(v & 0xff)); wav.append(char(v >> 8)); };
        wav.append("RIFF");
        put32(36 + samples * 2);
        wav.append("WAVEfmt ");
        put32(16); put16(1); put16(1); put32(8000); put32(16000); put16(2); put16(16);
        wav.append("data");
        put32(samples * 2);
        wav.append(QByteArray(int(samples * 2), '\0'));
        const QString track = m_folder.write(QStringLiteral("Music/silence.wav"), wav);
        m_socket = m_folder.file(QStringLiteral("mpv.sock"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        m_mpv.setProcessEnvironment(environment);
        m_mpv.start(QStringLiteral("mpv"), {QStringLiteral("--no-config"), QStringLiteral("--ao=null"), QStringLiteral("--vo=null"),
                                            QStringLiteral("--no-terminal"), QStringLiteral("--loop=inf"),
                                            QStringLiteral("--script=") + plugin,
                                            QStringLiteral("--input-ipc-server=") + m_socket, track});
        if (!m_mpv.waitForStarted())
            return false;
        for (int i = 0; i < 100; ++i) {
            if (m_connection.interface()->isServiceRegistered(QStringLiteral("org.mpris.MediaPlayer2.mpv"))
                && mpvProperty("pause") == QJsonValue(false))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    QJsonValue mpvProperty(const char *name) const
    {
        QProcess ask;
        ask.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import json,socket,sys\ns=socket.socket(socket.AF_UNIX)\ns.connect(sys.argv[1])\n"
                                  "s.sendall((json.dumps({'command':['get_property',sys.argv[2]]})+'\\n').encode())\n"
                                  "print(s.makefile().readline())"),
                   m_socket, QString::fromLatin1(name)});
        ask.waitForFinished(10000);
        return QJsonDocument::fromJson(ask.readAllStandardOutput()).object().value(QStringLiteral("data"));
    }

    // The registry as the root builds it over the day area and the steps' tools.
    ToolRegistry build()
    {
        m_area = std::make_unique<DayArea>(m_settings, m_desktop, m_journal, day::TodayLoaders{});
        m_steps = std::make_unique<StepTools>(m_desktop, m_runner, m_connection, m_folder.file(QStringLiteral("Music")));
        return plugInAreas({m_area.get(), m_steps.get()}, m_catalogue);
    }

    test::TempFolder m_folder;
    SettingsStore m_settings{m_folder.path(), QStringLiteral("test")};
    FakeDesktopSettings m_desktop;
    UndoJournal m_journal{std::nullopt};
    ScriptRunner m_runner;
    test::PrivateBus m_bus;
    QDBusConnection m_connection{QStringLiteral("none")};
    QProcess m_mpv;
    QString m_socket;
    ToolCatalogue m_catalogue;
    std::unique_ptr<DayArea> m_area;
    std::unique_ptr<StepTools> m_steps;
};

TEST_F(WindDownInTheApp, AsksOnceRunsTheNightModeAndOneUndoPutsItBack)
{
    if (!startPlaying())
        GTEST_FAIL() << "mpv and mpv-mpris are needed (scripts/setup-deps.sh installs them)";
    m_desktop.soundNow = {60, false};
    const ToolRegistry registry = build();
    ASSERT_TRUE(registry.names().contains(QStringLiteral("wind_down")));
    // The prompt's evening line is there once the tool is.
    SystemPromptInputs prompt;
    prompt.tools = registry.names();
    EXPECT_TRUE(buildSystemPrompt(prompt).contains(QStringLiteral("\"I'm going to bed\" use wind_down")));

    auto context = std::make_shared<test::FakeToolContext>(&m_journal);
    const QDateTime before = QDateTime::currentDateTime();
    const ToolReply reply = test::await(registry.run(QStringLiteral("wind_down"), {}, context));
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();

    // One question, with the three things it does.
    ASSERT_EQ(context->asked.size(), 1);
    EXPECT_EQ(context->asked[0].items.size(), 3);
    EXPECT_TRUE(m_desktop.dark);
    EXPECT_EQ(m_desktop.soundNow.level, 25);
    EXPECT_EQ(mpvProperty("pause"), QJsonValue(true));

    const QJsonObject json = QJsonDocument::fromJson(reply.text.toUtf8()).object();
    EXPECT_EQ(json[QStringLiteral("failed")].toArray().size(), 0) << reply.text.toStdString();
    EXPECT_EQ(json[QStringLiteral("done")].toArray().size(), 3) << reply.text.toStdString();
    // No calendar and no memory: up at 07:30, eight hours and a quarter before in bed.
    const QDateTime wake = QDateTime::fromString(json[QStringLiteral("wake")].toString(), Qt::ISODate).toLocalTime();
    const QDateTime bedtime = QDateTime::fromString(json[QStringLiteral("bedtime")].toString(), Qt::ISODate).toLocalTime();
    EXPECT_EQ(wake.time(), QTime(7, 30));
    EXPECT_EQ(wake.date(), day::eveningMorning(before, QTimeZone::systemTimeZone()));
    EXPECT_EQ(bedtime.secsTo(wake), 8 * 3600 + 900);

    // The card: the times in the desktop's clock format, and the mode's one group entry as Undo.
    ASSERT_FALSE(context->shown.isEmpty());
    const auto *done = context->shown.last().as<Card::Done>();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->title, QStringLiteral("Night mode on"));
    EXPECT_EQ(done->detail, QStringLiteral("Bed by %1 \u00B7 up at %2")
                                .arg(clockText(bedtime, TripClock::desktop()), clockText(wake, TripClock::desktop())));
    ASSERT_TRUE(done->undoID);
    EXPECT_TRUE(context->named.contains(*done->undoID));
    const std::optional<UndoJournal::Entry> entry = m_journal.entry(*done->undoID);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title, QStringLiteral("Night mode"));

    DesktopSettingRestorer restorer(m_desktop);
    Undoer undoer(m_journal, Undoer::Services{nullptr, nullptr, &restorer, nullptr, nullptr, nullptr});
    const auto undone = test::await(undoer.undo(*done->undoID));
    ASSERT_TRUE(undone) << undone.error().message.toStdString();
    EXPECT_FALSE(m_desktop.dark);
    EXPECT_EQ(m_desktop.soundNow.level, 60);
}

// A step that fails is named on the card and in the reply, never as done; a quieter output is
// left as it is.
TEST_F(WindDownInTheApp, NamesTheStepsThatFailed)
{
    m_desktop.soundNow = {15, false};
    m_desktop.failing = {QStringLiteral("dark_mode")};
    const ToolRegistry registry = build();
    auto context = std::make_shared<test::FakeToolContext>(&m_journal);
    // No player on the bus: nothing to pause, and none is started.
    const ToolReply reply = test::await(registry.run(QStringLiteral("wind_down"), {}, context));
    const QJsonObject json = QJsonDocument::fromJson(reply.text.toUtf8()).object();
    QStringList done;
    for (const QJsonValue &v : json[QStringLiteral("done")].toArray())
        done << v.toString();
    QStringList failed;
    for (const QJsonValue &v : json[QStringLiteral("failed")].toArray())
        failed << v.toString();
    EXPECT_EQ(done, (QStringList{QStringLiteral("Volume left at 15%"), QStringLiteral("Pause music")})) << reply.text.toStdString();
    ASSERT_EQ(failed.size(), 1) << reply.text.toStdString();
    EXPECT_TRUE(failed[0].startsWith(QStringLiteral("Dark mode on ("))) << failed[0].toStdString();
    EXPECT_EQ(m_desktop.soundNow.level, 15);
    EXPECT_FALSE(m_desktop.dark);
    ASSERT_FALSE(context->shown.isEmpty());
    const auto *card = context->shown.last().as<Card::Done>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title, QStringLiteral("Night mode: 1 step failed"));
}

// The today page as the day area makes it: the header's note and the learned card leave a plain
// health finding to the health page and keep the ones that reach past it, a work habit's among them.
TEST(TodayPageInTheApp, TheNoticedNoteTellsWhatReachesPastHealth)
{
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    FakeDesktopSettings desktop;
    UndoJournal journal{std::nullopt};
    DayArea area(settings, desktop, journal, day::TodayLoaders{});
    auto finding = [](const char *title, const char *family, DayFeature driver, DayFeature outcome) {
        health::LifeFinding f;
        f.title = QString::fromUtf8(title);
        f.basis = QStringLiteral("6 weeks of your days");
        f.family = QString::fromLatin1(family);
        f.driver = driver;
        f.outcome = outcome;
        return f;
    };
    DayArea::Planning planning;
    planning.findings = [&] {
        return QList<health::LifeFinding>{
            finding("Late coffee comes before your shortest nights", "health", DayFeature::LateCaffeine, DayFeature::Sleep),
            finding("Screens late at night cut your sleep", "health", DayFeature::LateScreen, DayFeature::Sleep),
            finding("You focus longest the day after a long walk", "work", DayFeature::Steps, DayFeature::Focus),
        };
    };
    area.usePlanning(std::move(planning));
    const QList<AreaDashboardPage> pages = area.dashboardPages();
    ASSERT_FALSE(pages.isEmpty());
    QObject owner;
    auto *today = qobject_cast<day::TodayModel *>(pages[0].properties(&owner).value(QStringLiteral("today")).value<QObject *>());
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today->noticed().value(QStringLiteral("title")).toString(), QStringLiteral("Screens late at night cut your sleep"));
    QStringList learned;
    for (const QVariant &row : today->learned())
        learned << row.toMap().value(QStringLiteral("title")).toString();
    EXPECT_EQ(learned, (QStringList{"Screens late at night cut your sleep", "You focus longest the day after a long walk"}));
    today->shutDown();
    area.shutDown();
}

// The evening's insight is the first sure finding about late screens; without one, none (no
// screen memory here to stand in).
TEST(TodayPageInTheApp, TheEveningsInsightIsTheFirstSureFindingAboutLateScreens)
{
    auto finding = [](const char *title, DayFeature driver) {
        health::LifeFinding f;
        f.title = QString::fromUtf8(title);
        f.driver = driver;
        f.outcome = DayFeature::Sleep;
        return f;
    };
    struct Case {
        const char *name;
        QList<health::LifeFinding> findings;
        std::optional<QString> insight;
    };
    const Case cases[] = {
        {"the first of two about late screens",
         {finding("Late coffee comes before your shortest nights", DayFeature::LateCaffeine),
          finding("Screens after 23:00 come before your lowest recovery", DayFeature::LateScreen),
          finding("Late screens cut your deep sleep", DayFeature::LateScreen)},
         QStringLiteral("Screens after 23:00 come before your lowest recovery")},
        {"none about late screens", {finding("Late coffee comes before your shortest nights", DayFeature::LateCaffeine)},
         std::nullopt},
        {"no findings", {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        SettingsStore settings{folder.path(), QStringLiteral("test")};
        FakeDesktopSettings desktop;
        UndoJournal journal{std::nullopt};
        DayArea area(settings, desktop, journal, day::TodayLoaders{});
        DayArea::Health health;
        health.findings = [&c] { return c.findings; };
        area.useHealth(std::move(health));
        const brief::Brief tonight = test::await(area.buildEvening(QDateTime::currentDateTime()));
        ASSERT_TRUE(tonight.evening);
        EXPECT_EQ(tonight.evening->insight, c.insight);
        area.shutDown();
    }
}

} // namespace
