// The voice area as the shell plugs it in, over a microphone for the snap listener the test
// holds, the sound server's double and the system voice's double: the snap listener is started
// at launch only once snapping is turned on, follows the snap and voice switches however they
// are turned (Settings › Voice, the status menu) and is stopped at quit; "Talk by Voice" is
// checked only while a sound server answers, and without one says why instead of pretending;
// the voice chosen in Settings › Voice is the one the system voice speaks with; another default
// microphone (a real PulseAudio server of the test's own) restarts a listening capture on it.
#include "shell/voicearea.h"

#include "../platform/desktoppeers.h"
#include "agent/chattestsupport.h"
#include "dictationdoubles.h"
#include "platform/pulseaudiodevices.h"

#include "app/settingsstore.h"
#include "platform/fakeaudiodevices.h"
#include "platform/fakesoundinput.h"
#include "platform/fakesystemvoice.h"
#include "support/finditem.h"
#include "support/testenv.h"
#include "support/wait.h"
#include "voice/dictation.h"
#include "voice/dictationsettings.h"
#include "voice/naturalvoice.h"
#include "voice/snaplistener.h"
#include "voice/speaker.h"
#include "ui/uikit.h"

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace mivel {
namespace {

using namespace std::chrono_literals;

class FakeShell final : public AreaShell
{
public:
    void showPanel() override { ++panelShown; }
    bool panelVisible() const override { return panelShown > 0; }
    void whenPanelShown(QObject *, std::function<void()>) override {}
    void openUrl(const QUrl &) override {}
    void statusChanged() override { ++statusChanges; }
    bool isBusy() const override { return false; }
    QStringList arguments() const override { return {}; }
    bool testRun() const override { return true; }
    void quitApp() override {}

    int panelShown = 0;
    int statusChanges = 0;
};

struct VoiceAreaTest : ::testing::Test {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("voice-area")};
    FakeSoundInput *snapInput = nullptr;
    FakeAudioDevices *devices = nullptr;
    FakeSystemVoice *voice = nullptr;
    FakeShell shell;
    bool microphone = false; // the dictation can open a microphone

    std::unique_ptr<VoiceArea> make(bool soundServer = true)
    {
        VoiceArea::Parts parts;
        auto ownedDevices = std::make_unique<FakeAudioDevices>();
        ownedDevices->setSnapshot(soundServer);
        devices = ownedDevices.get();
        parts.devices = std::move(ownedDevices);
        auto ownedVoice = std::make_unique<FakeSystemVoice>();
        voice = ownedVoice.get();
        parts.voice = std::move(ownedVoice);
        parts.snapInput = [this] {
            auto input = std::make_unique<FakeSoundInput>();
            snapInput = input.get();
            return input;
        };
        parts.dictationInput = [this]() -> std::unique_ptr<AudioInput> {
            if (!microphone)
                return nullptr;
            return std::make_unique<test::FakeAudioInput>();
        };
        auto area = std::make_unique<VoiceArea>(settings, std::move(parts));
        area->attach(shell);
        return area;
    }
    static void launch(VoiceArea &area)
    {
        for (const AreaStep &step : area.steps())
            step.run();
    }
    static AreaMenuItem menuItem(const VoiceArea &area, const char *title)
    {
        for (const AreaMenuItem &item : area.menuItems())
            if (item.title == QLatin1String(title))
                return item;
        ADD_FAILURE() << "no " << title << " item";
        return {};
    }
    static AreaMenuItem talkByVoice(const VoiceArea &area) { return menuItem(area, "Talk by Voice"); }
};

TEST_F(VoiceAreaTest, TheSnapListenerStartsOnlyOnceSnappingIsOnFollowsBothSwitchesAndStopsAtQuit)
{
    std::unique_ptr<VoiceArea> area = make();
    launch(*area);
    ASSERT_NE(snapInput, nullptr);
    EXPECT_FALSE(snapInput->running()) << "snapping is off until the user turns it on";

    // Settings › Voice's snap switch, as the window's page gets it.
    QObject owner;
    const QList<AreaSettingsTab> tabs = area->settingsTabs();
    ASSERT_EQ(tabs.size(), 1);
    auto *page = qobject_cast<DictationSettings *>(tabs.at(0).properties(&owner).value(QStringLiteral("voice")).value<QObject *>());
    ASSERT_NE(page, nullptr);
    page->setSnapOn(true);
    EXPECT_TRUE(snapInput->running());
    EXPECT_TRUE(area->snapListener().listening());

    // The voice switch (the status menu's or the page's) stops and starts it too.
    talkByVoice(*area).run();
    EXPECT_FALSE(area->dictation().voiceEnabled());
    EXPECT_FALSE(snapInput->running());
    page->setVoiceOn(true);
    EXPECT_TRUE(snapInput->running());
    page->setSnapOn(false);
    EXPECT_FALSE(snapInput->running());

    // Snapping on from an earlier run: listening from the launch on, until quit.
    area.reset();
    snapInput = nullptr;
    area = make();
    EXPECT_FALSE(snapInput->running());
    settings.setValue(QString::fromLatin1(kSnapEnabledKey), true);
    EXPECT_TRUE(snapInput->running());
    area->snapListener().stop();
    launch(*area);
    EXPECT_TRUE(snapInput->running());
    int snaps = 0;
    area->snapListener().onSnap = [&] { ++snaps; };
    area->shutDown();
    EXPECT_FALSE(snapInput->running());
    EXPECT_FALSE(area->snapListener().listening());
    EXPECT_FALSE(static_cast<bool>(area->snapListener().onSnap));
}

TEST_F(VoiceAreaTest, TalkByVoiceIsCheckedAndSnapToTalkChoosableOnlyWhileASoundServerAnswers)
{
    struct Case {
        bool server;
        bool voiceOn;
        bool checked;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.server ? "server" : "no server") + (c.voiceOn ? ", voice on" : ", voice off"));
        settings.setValue(QString::fromLatin1(kVoiceEnabledKey), c.voiceOn);
        std::unique_ptr<VoiceArea> area = make(c.server);
        EXPECT_EQ(area->soundServer(), c.server);
        const AreaMenuItem item = talkByVoice(*area);
        EXPECT_TRUE(item.checkable);
        EXPECT_EQ(item.checked, c.checked);
        // Snapping listens through the same voice: choosable exactly when voice can work, in
        // the menu and in Settings › Voice, whose switch says why not.
        EXPECT_EQ(static_cast<bool>(menuItem(*area, "Snap to Talk").run), c.checked);
        {
            QObject owner;
            auto *tab = qobject_cast<DictationSettings *>(
                area->settingsTabs().at(0).properties(&owner).value(QStringLiteral("voice")).value<QObject *>());
            ASSERT_NE(tab, nullptr);
            EXPECT_EQ(tab->snapWorks(), c.checked);
            EXPECT_EQ(tab->snapBlocked(), c.checked      ? QString()
                                          : !c.voiceOn   ? QString::fromUtf8(DictationSettings::kSnapNeedsVoice)
                                                         : QString::fromUtf8(DictationSettings::kSnapNeedsSoundServer));
            QQmlEngine engine;
            prepareUiKit(engine);
            QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/mivel/voice/VoicePage.qml")));
            ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
            std::unique_ptr<QObject> page(component.createWithInitialProperties({{"voice", QVariant::fromValue<QObject *>(tab)}}));
            ASSERT_TRUE(page) << component.errorString().toStdString();
            QObject *snapSwitch = test::findIn(test::findIn(page.get(), QStringLiteral("snapSwitch")), QStringLiteral("switch"));
            QObject *why = test::findIn(page.get(), QStringLiteral("snapBlocked"));
            ASSERT_TRUE(snapSwitch && why);
            EXPECT_EQ(snapSwitch->property("enabled").toBool(), c.checked);
            EXPECT_EQ(why->property("visible").toBool(), !c.checked);
            EXPECT_EQ(why->property("text").toString(), tab->snapBlocked());
            // Turning it on where it can't work writes nothing and starts no listening.
            tab->setSnapOn(true);
            EXPECT_EQ(settings.storedBool(QString::fromLatin1(kSnapEnabledKey), false), c.checked);
            tab->setSnapOn(false);
        }
        ASSERT_TRUE(static_cast<bool>(item.run));
        const int panels = shell.panelShown;
        item.run();
        if (c.server) {
            EXPECT_EQ(area->dictation().voiceEnabled(), !c.voiceOn);
            EXPECT_TRUE(area->dictation().problem().isEmpty());
        } else {
            // Nothing to listen or speak through: it says so where the user looks, and the
            // switch stays as it was.
            EXPECT_EQ(area->dictation().voiceEnabled(), c.voiceOn);
            EXPECT_EQ(area->dictation().problem(), QString::fromUtf8(VoiceArea::kNoSoundServer));
            EXPECT_EQ(shell.panelShown, panels + 1);
        }
    }

    // The server coming and going redraws the menu.
    settings.setValue(QString::fromLatin1(kVoiceEnabledKey), true);
    std::unique_ptr<VoiceArea> area = make(false);
    const int before = shell.statusChanges;
    QObject owner;
    auto *tab = qobject_cast<DictationSettings *>(
        area->settingsTabs().at(0).properties(&owner).value(QStringLiteral("voice")).value<QObject *>());
    ASSERT_NE(tab, nullptr);
    EXPECT_FALSE(tab->snapWorks());
    QSignalSpy tabChanged(tab, &DictationSettings::changed);
    devices->route(false, false); // the sound server answers
    EXPECT_GT(shell.statusChanges, before);
    EXPECT_TRUE(talkByVoice(*area).checked);
    EXPECT_GE(tabChanged.count(), 1) << "the open Voice tab hears the server";
    EXPECT_TRUE(tab->snapWorks());
}

// An update waits while the voice works: taking notes, listening to the user or saying an answer.
TEST_F(VoiceAreaTest, IsBusyWhileListeningOrSpeaking)
{
    microphone = true;
    std::unique_ptr<VoiceArea> area = make();
    EXPECT_FALSE(area->busy());
    test::ChatFixture chats;
    std::unique_ptr<Chat> chat = chats.chat(nullptr);
    area->dictation().start(chat.get(), {});
    ASSERT_TRUE(area->dictation().listening());
    EXPECT_TRUE(area->busy()) << "listening";
    area->dictation().stop();
    ASSERT_FALSE(area->dictation().listening());
    EXPECT_FALSE(area->busy());

    area->speaker().speak(QStringLiteral("It's twelve degrees and sunny."));
    ASSERT_TRUE(test::waitUntil([&] { return area->speaker().speaking(); }));
    EXPECT_TRUE(area->busy()) << "speaking";
    area->speaker().stop();
    ASSERT_TRUE(test::waitUntil([&] { return !area->speaker().speaking(); }));
    EXPECT_FALSE(area->busy());
    area->shutDown();
}

TEST_F(VoiceAreaTest, TheChosenVoiceIsTheOneTheSystemVoiceSpeaksWith)
{
    settings.setValue(QString::fromLatin1(kSpeakVoiceKey), QStringLiteral("gmw/en-GB-scotland"));
    std::unique_ptr<VoiceArea> area = make();
    EXPECT_EQ(voice->voice, QStringLiteral("gmw/en-GB-scotland"));
    settings.setValue(QString::fromLatin1(kSpeakVoiceKey), QStringLiteral("gmw/en-US"));
    area->speaker().speak(QStringLiteral("Hello there."));
    ASSERT_TRUE(test::waitUntil([&] { return !voice->said.isEmpty(); }, 5s));
    EXPECT_EQ(voice->voiceAtSay.last(), QStringLiteral("gmw/en-US"));
    settings.remove(QString::fromLatin1(kSpeakVoiceKey));
    EXPECT_TRUE(voice->voice.isEmpty()) << "Standard: the language's own voice";
}

// Another default microphone, as the sound server tells it (a headset made the default): a
// capture listening on the old one stops and listens again on a newly opened one, still in the
// same chat; with nothing listening, nothing is opened.
TEST_F(VoiceAreaTest, AnotherDefaultMicrophoneRestartsTheListeningCaptureOnIt)
{
    test::PulseServer server{{QStringLiteral("module-null-sink sink_name=wired"),
                              QStringLiteral("module-remap-source master=wired.monitor source_name=builtin"),
                              QStringLiteral("module-remap-source master=wired.monitor source_name=headset")}};
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(server.pactl({QStringLiteral("set-default-source"), QStringLiteral("builtin")}));
    QList<QPointer<test::FakeAudioInput>> opened;
    VoiceArea::Parts parts;
    parts.devices = std::make_unique<PulseAudioDevices>(server.server());
    parts.voice = std::make_unique<FakeSystemVoice>();
    parts.snapInput = [] { return std::make_unique<FakeSoundInput>(); };
    parts.dictationInput = [&opened]() -> std::unique_ptr<AudioInput> {
        auto input = std::make_unique<test::FakeAudioInput>();
        opened << QPointer<test::FakeAudioInput>(input.get());
        return input;
    };
    VoiceArea area(settings, std::move(parts));
    area.attach(shell);
    ASSERT_TRUE(test::waitUntil([&] { return area.soundServer(); }, 10s)) << "the sound server's first answer";
    test::ChatFixture chats;
    std::unique_ptr<Chat> chat = chats.chat(nullptr);
    Dictation &dictation = area.dictation();

    // Nothing listening: another default opens nothing.
    ASSERT_TRUE(server.pactl({QStringLiteral("set-default-source"), QStringLiteral("headset")}));
    QTest::qWait(1500);
    EXPECT_TRUE(opened.isEmpty());

    dictation.start(chat.get(), {});
    ASSERT_TRUE(dictation.listening());
    ASSERT_EQ(opened.size(), 1);
    ASSERT_TRUE(opened[0] && opened[0]->running);
    // The microphone hears the room (a silent one would be opened again anyway).
    opened[0]->play(0.05f);
    ASSERT_TRUE(server.pactl({QStringLiteral("set-default-source"), QStringLiteral("builtin")}));
    ASSERT_TRUE(test::waitUntil([&] { return opened.size() == 2 && dictation.listening(); }, 10s))
        << "opened " << opened.size() << ", listening " << dictation.listening();
    EXPECT_TRUE(!opened[0] || !opened[0]->running) << "the old microphone is let go";
    ASSERT_TRUE(opened[1]);
    EXPECT_TRUE(opened[1]->running);
    EXPECT_EQ(opened[1]->starts, 1);
    dictation.stop();
    area.shutDown();
}

// A test run fetches the neural voice only from a stand-in on this computer, whatever host the
// setting or the caller names, and never the public release; the user's own run takes the host
// they name, else the public release.
TEST_F(VoiceAreaTest, ATestRunFetchesTheVoiceFromThisComputerOnly)
{
    const QString publicRelease = QString::fromLatin1(VoiceRelease::kPublicFolder);
    struct Case {
        bool testRun;
        const char *given;
        const char *setting;
        QString expected;
    };
    for (const Case &c : {Case{true, "http://127.0.0.1:8123/voice/", "", "http://127.0.0.1:8123/voice/"},
                          Case{true, "", "http://localhost:8124/models/", "http://localhost:8124/models/"},
                          Case{true, "https://example.org/voice/", "", "http://127.0.0.1:9/"},
                          Case{true, "", "https://example.org/voice/", "http://127.0.0.1:9/"},
                          Case{true, "https://example.org/voice/", "http://127.0.0.1:8125/", "http://127.0.0.1:8125/"},
                          Case{true, "", "", "http://127.0.0.1:9/"},
                          Case{false, "", "https://example.org/voice/", "https://example.org/voice/"},
                          Case{false, "", "", publicRelease}}) {
        settings.setValue(QString::fromLatin1(kNaturalReleaseKey), QString::fromLatin1(c.setting));
        EXPECT_EQ(voiceReleaseFolder(settings, QString::fromLatin1(c.given), c.testRun).toString(), c.expected)
            << (c.testRun ? "a test run" : "the user's run") << ", given " << c.given << ", setting " << c.setting;
    }
}

} // namespace
} // namespace mivel
