#include "shell/voicearea.h"

#include "agent/tools/toolcatalogue.h"
#include "app/environment.h"
#include "app/onthiscomputer.h"
#include "app/outsideaddresses.h"
#include "app/settingsstore.h"
#include "coach/userprofile.h"
#include "platform/espeakvoice.h"
#include "platform/pulseaudiodevices.h"
#include "platform/sherpaspeech.h"
#include "platform/qtsoundinput.h"
#include "platform/sinkmonitor.h"
#include "voice/dictation.h"
#include "voice/dictationsettings.h"
#include "voice/inputwatch.h"
#include "voice/meetingnotes.h"
#include "voice/meetingtools.h"
#include "voice/naturalvoice.h"
#include "voice/snaplistener.h"
#include "voice/speakabletext.h"
#include "voice/speaker.h"
#include "voice/transcriber.h"
#include "voice/voicelog.h"

#include <QLocale>
#include <QProcess>
#include <QStandardPaths>

namespace mivel {

namespace {

const QUrl kVoicePage(QStringLiteral("qrc:/mivel/voice/VoicePage.qml"));

// The desktop's sound settings, where one is installed.
std::function<bool(const QString &pane)> soundSettingsOpener()
{
    struct Program {
        const char *name;
        QStringList arguments;
    };
    const Program programs[] = {{"gnome-control-center", {QStringLiteral("sound")}},
                                {"pavucontrol", {QStringLiteral("--tab=4")}},
                                {"systemsettings", {QStringLiteral("kcm_pulseaudio")}}};
    for (const Program &program : programs) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program.name));
        if (!path.isEmpty())
            return [path, arguments = program.arguments](const QString &pane) {
                return pane == QLatin1String("Sound") && QProcess::startDetached(path, arguments);
            };
    }
    return {};
}

// The status menu's start: the panel shows the meeting bar, or the voice strip says why not.
// Once the area has shut down (`gone`), the shell is left alone.
QCoro::Task<void> startFromMenu(QPointer<MeetingNotes> notes, QPointer<Dictation> dictation, AreaShell *shell,
                                std::shared_ptr<const bool> gone)
{
    if (!notes || *gone)
        co_return;
    QCoro::Task<std::expected<void, QString>> starting = notes->start(std::nullopt);
    const std::expected<void, QString> started = co_await std::move(starting);
    if (*gone)
        co_return;
    if (!started) {
        if (dictation)
            dictation->showProblem(started.error());
    }
    if (shell)
        shell->showPanel();
}

} // namespace

// Where the neural voice's release is fetched from (see Parts::release).
QUrl voiceReleaseFolder(const SettingsStore &settings, const QString &given, bool testRun)
{
    for (const QString &address : {given, outsideAddresses().voiceRelease,
                                   settings.stringValue(QString::fromLatin1(kNaturalReleaseKey))}) {
        const QUrl url(address.trimmed());
        // A test run reaches no outside host: only a stand-in on this computer.
        if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            && !url.host().isEmpty() && (!testRun || onThisComputer(url)))
            return url;
    }
    if (testRun)
        return QUrl(QStringLiteral("http://127.0.0.1:9/"));
    return QUrl(QString::fromLatin1(VoiceRelease::kPublicFolder));
}

VoiceArea::VoiceArea(SettingsStore &settings, Parts parts)
    : m_settings(settings)
    , m_voice(parts.voice ? std::move(parts.voice) : std::make_unique<EspeakVoice>())
    , m_network(std::make_unique<QNetworkAccessManager>())
    , m_speaker(std::make_unique<Speaker>(*m_voice, speechLanguage(QLocale::system().name())))
    , m_transcriber(std::make_unique<TranscriberThread>(std::make_unique<PocketsphinxTranscriber>()))
{
    std::function<std::unique_ptr<AudioInput>()> openInput = parts.dictationInput;
    if (!openInput)
        openInput = [] { return std::make_unique<QtAudioInput>(); };
    DictationPorts ports{settings,
                         *m_transcriber,
                         std::move(openInput),
                         m_speaker.get(),
                         [](const QString &line) { voiceLog(line); },
                         {},
                         {},
                         soundSettingsOpener()};
    m_dictation = std::make_unique<Dictation>(std::move(ports));

    NaturalVoice::Parts natural;
    natural.runtime = parts.neural ? std::move(parts.neural) : std::make_unique<SherpaSpeech>();
    natural.release = VoiceRelease::kokoro(voiceReleaseFolder(settings, parts.release, isTestRun()));
    natural.cache = !parts.cache.isEmpty() ? parts.cache
                  : isTestRun() ? testRunFolder() + QStringLiteral("/voice")
                  : QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Mivan/voice");
    natural.network = m_network.get();
    m_natural = std::make_unique<NaturalVoice>(std::move(natural));
    SettingsStore *store = &settings;
    m_speaker->useNaturalVoice(m_natural.get(),
                               [store] { return static_cast<int>(NaturalVoice::currentVoice(*store)); });

    MeetingNotes::Ports meeting;
    meeting.microphone = [] { return std::make_unique<QtSoundInput>(); };
    meeting.callSound = [] { return std::make_unique<PulseSinkMonitor>(); };
    meeting.transcriber = [] { return std::make_unique<PocketsphinxTranscriber>(); };
    meeting.folder = dataFolder();
    m_meetings = std::make_unique<MeetingNotes>(std::move(meeting));
    // Another default microphone: a capture listening on the old one starts again on it.
    m_inputs = std::make_unique<DefaultInputWatch>(parts.devices ? std::move(parts.devices)
                                                                 : std::make_unique<PulseAudioDevices>());
    QObject::connect(m_inputs.get(), &DefaultInputWatch::defaultChanged, m_dictation.get(),
                     &Dictation::microphoneChanged);
    // The app's own speech isn't the other side of the call.
    QObject::connect(m_speaker.get(), &Speaker::speakingChanged, m_meetings.get(),
                     [meetings = m_meetings.get(), speaker = m_speaker.get()] {
                         meetings->setOwnSpeech(speaker->speaking());
                     });

    // The voice answers are read with, as Settings › Voice chose it.
    m_voice->setVoice(settings.stringValue(QString::fromLatin1(kSpeakVoiceKey)));
    // The snap listener follows its switch and the voice switch, wherever they are turned.
    std::unique_ptr<SoundInput> snapInput = parts.snapInput ? parts.snapInput() : std::make_unique<QtSoundInput>();
    m_snap = std::make_unique<SnapListener>(settings, std::move(snapInput), [](const QString &line) { voiceLog(line); });
    QObject::connect(&settings, &SettingsStore::changed, m_snap.get(), [this](const QString &key) {
        if (*m_gone)
            return; // stopped at quit for good
        if (key == QLatin1String(kSpeakVoiceKey))
            m_voice->setVoice(m_settings.stringValue(key));
        if (key != QLatin1String(kSnapEnabledKey) && key != QLatin1String(kVoiceEnabledKey))
            return;
        if (m_snap->enabled())
            m_snap->start();
        else
            m_snap->stop();
    });
}

VoiceArea::~VoiceArea() = default;

void VoiceArea::addTools(ToolCatalogue &catalogue)
{
    MeetingNotes *notes = m_meetings.get();
    catalogue.addTools([notes] {
        return QList<ToolPtr>{std::make_shared<StartMeetingNotes>(*notes), std::make_shared<StopMeetingNotes>(*notes)};
    });
}

// Taking notes, listening to the user or speaking an answer: an update waits.
bool VoiceArea::busy() const
{
    return m_meetings->active() || m_dictation->listening() || m_speaker->speaking();
}

void VoiceArea::attach(AreaShell &shell)
{
    m_shell = &shell;
    // The menu follows the notes starting and stopping.
    QObject::connect(m_meetings.get(), &MeetingNotes::changed, m_meetings.get(), [this] {
        if (m_meetings->active() != m_meetingShown && m_shell) {
            m_meetingShown = m_meetings->active();
            m_shell->statusChanged();
        }
    });
    // "Talk by Voice" follows the voice switch and the sound server.
    m_voiceShown = m_dictation->voiceEnabled() && soundServer();
    const auto follow = [this] {
        const bool shown = m_dictation->voiceEnabled() && soundServer();
        if (shown != m_voiceShown && m_shell) {
            m_voiceShown = shown;
            m_shell->statusChanged();
        }
    };
    QObject::connect(m_dictation.get(), &Dictation::voiceEnabledChanged, m_dictation.get(), follow);
    QObject::connect(m_inputs.get(), &DefaultInputWatch::serverChanged, m_dictation.get(), follow);
}

bool VoiceArea::soundServer() const
{
    return m_inputs && m_inputs->serverReachable();
}

bool VoiceArea::voiceWorks() const
{
    return soundServer() && m_dictation->voiceEnabled();
}

QList<AreaStep> VoiceArea::steps()
{
    SnapListener *snap = m_snap.get();
    std::shared_ptr<const bool> gone = m_gone;
    // Listens only while snapping and voice are on; a test run leaves the microphone alone.
    return {AreaStep{QStringLiteral("snap listener"), AreaStep::When::ServicesNotInTestRun, [snap, gone] {
                         if (!*gone)
                             snap->start();
                     }}};
}

QList<AreaMenuItem> VoiceArea::menuItems() const
{
    AreaMenuItem item;
    item.title = QStringLiteral("Talk by Voice");
    item.checkable = true;
    const bool server = soundServer();
    item.checked = voiceWorks();
    Dictation *dictation = m_dictation.get();
    if (server) {
        item.run = [dictation] { dictation->setVoiceEnabled(!dictation->voiceEnabled()); };
    } else {
        // Nothing to listen or speak through: the item says why and changes nothing.
        AreaShell *shell = m_shell;
        std::shared_ptr<const bool> gone = m_gone;
        item.run = [dictation, shell, gone] {
            if (*gone)
                return;
            dictation->showProblem(QString::fromUtf8(kNoSoundServer));
            if (shell)
                shell->showPanel();
        };
    }

    item.place = AreaMenuItem::Place::Voice;

    // Snapping listens only while voice works (on, with a sound server): else the item shows
    // disabled.
    AreaMenuItem snap;
    snap.title = QStringLiteral("Snap to Talk");
    snap.place = AreaMenuItem::Place::Snap;
    snap.checkable = true;
    snap.checked = m_settings.storedBool(QString::fromLatin1(kSnapEnabledKey), false);
    if (voiceWorks()) {
        SettingsStore *settings = &m_settings;
        SnapListener *listener = m_snap.get();
        std::shared_ptr<const bool> gone = m_gone;
        snap.run = [settings, listener, gone] {
            if (*gone)
                return;
            const QString key = QString::fromLatin1(kSnapEnabledKey);
            const bool was = settings->storedBool(key, false);
            settings->setValue(key, !was);
            if (was)
                listener->stop();
            else
                listener->start();
        };
    }

    AreaMenuItem meeting;
    meeting.place = AreaMenuItem::Place::MeetingNotes;
    QPointer<MeetingNotes> notes(m_meetings.get());
    if (m_meetings->active()) {
        meeting.title = QStringLiteral("Stop Meeting Notes");
        meeting.run = [notes] {
            if (notes)
                (void)notes->stop();
        };
    } else {
        meeting.title = QStringLiteral("Take Meeting Notes");
        AreaShell *shell = m_shell;
        QPointer<Dictation> voice(dictation);
        std::shared_ptr<const bool> gone = m_gone;
        meeting.run = [notes, voice, shell, gone] { (void)startFromMenu(notes, voice, shell, gone); };
    }
    return {item, snap, meeting};
}

QList<AreaSettingsTab> VoiceArea::settingsTabs() const
{
    AreaSettingsTab tab{QStringLiteral("voice"), QStringLiteral("Voice"), kVoicePage, {}, {}};
    SettingsStore *settings = &m_settings;
    Dictation *dictation = m_dictation.get();
    VoiceTabPorts ports;
    ports.speaker = m_speaker.get();
    ports.voice = m_voice.get();
    ports.natural = m_natural.get();
    ports.language = m_speaker->language();
    ports.userName = [settings] { return UserProfile::load(*settings).displayName(); };
    SnapListener *snap = m_snap.get();
    std::shared_ptr<const bool> gone = m_gone;
    QPointer<DefaultInputWatch> inputs(m_inputs.get());
    ports.soundServer = [inputs] { return inputs && inputs->serverReachable(); };
    ports.snapSwitched = [snap, gone](bool on) {
        if (*gone)
            return;
        if (on)
            snap->start();
        else
            snap->stop();
    };
    tab.properties = [settings, dictation, ports, inputs](QObject *owner) -> QVariantMap {
        auto *page = new DictationSettings(*settings, *dictation, ports, owner);
        // The sound server coming or going changes whether the snap switch can be used.
        if (inputs)
            QObject::connect(inputs.data(), &DefaultInputWatch::serverChanged, page, &DictationSettings::changed);
        return {{QStringLiteral("voice"), QVariant::fromValue<QObject *>(page)}};
    };
    return {tab};
}

void VoiceArea::shutDown()
{
    // A start from the menu still under way touches neither the shell nor the area any more.
    *m_gone = true;
    m_snap->onSnap = {};
    m_snap->stop();
    m_inputs.reset();
    m_meetings->quit();
    m_dictation->stop();
    m_dictation->readAnswersOf(nullptr); // an answer ending now isn't read
    m_speaker->stop();
    m_natural->shutDown();
    flushVoiceLog();
}

} // namespace mivel
