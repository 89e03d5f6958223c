#include "shell/voicearea.h"

#include "app/settingsstore.h"
#include "platform/espeakvoice.h"
#include "voice/dictation.h"
#include "voice/dictationsettings.h"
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

} // namespace

VoiceArea::VoiceArea(SettingsStore &settings)
    : m_settings(settings)
    , m_voice(std::make_unique<EspeakVoice>())
    , m_speaker(std::make_unique<Speaker>(*m_voice, speechLanguage(QLocale::system().name())))
    , m_transcriber(std::make_unique<TranscriberThread>(std::make_unique<PocketsphinxTranscriber>()))
{
    DictationPorts ports{settings,
                         *m_transcriber,
                         [] { return std::make_unique<QtAudioInput>(); },
                         m_speaker.get(),
                         [](const QString &line) { voiceLog(line); },
                         {},
                         {},
                         soundSettingsOpener()};
    m_dictation = std::make_unique<Dictation>(std::move(ports));
}

VoiceArea::~VoiceArea() = default;

void VoiceArea::attach(AreaShell &shell)
{
    m_shell = &shell;
    QObject::connect(m_dictation.get(), &Dictation::voiceEnabledChanged, m_dictation.get(), [this] {
        if (m_shell)
            m_shell->statusChanged();
    });
}

QList<AreaMenuItem> VoiceArea::menuItems() const
{
    AreaMenuItem item;
    item.title = QStringLiteral("Talk by Voice");
    item.checkable = true;
    item.checked = m_dictation->voiceEnabled();
    Dictation *dictation = m_dictation.get();
    item.run = [dictation] { dictation->setVoiceEnabled(!dictation->voiceEnabled()); };
    return {item};
}

QList<AreaSettingsTab> VoiceArea::settingsTabs() const
{
    AreaSettingsTab tab{QStringLiteral("voice"), QStringLiteral("Voice"), kVoicePage, {}, {}};
    SettingsStore *settings = &m_settings;
    Dictation *dictation = m_dictation.get();
    tab.properties = [settings, dictation](QObject *owner) -> QVariantMap {
        return {{QStringLiteral("voice"), QVariant::fromValue<QObject *>(new DictationSettings(*settings, *dictation, owner))}};
    };
    return {tab};
}

void VoiceArea::shutDown()
{
    m_dictation->stop();
    m_speaker->stop();
    flushVoiceLog();
}

} // namespace mivel
