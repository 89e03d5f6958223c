#pragma once

// The Voice tab's model: whether Mivel may use the microphone and speak at all; when answers are
// read aloud ("speak.when": to spoken requests, always or never), with which of the system
// voice's voices ("speak.voice") and a sample to hear it; whether the user can interrupt a
// reading by talking over it and whether it listens for a reply after one; and whether a double
// finger snap summons it ("snap.enabled", with "snap.greeting" for a spoken hello). Each change
// is written at once, and only when the user changes something ("voice.enabled" through the
// dictation, which starts and stops listening); the snap switch also starts or stops the snap
// listener. A change made elsewhere (the status menu) shows at once.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace mivel {

class Dictation;
class NaturalVoice;
class SettingsStore;
class Speaker;
class SystemVoice;

inline constexpr auto kSpeakVoiceKey = "speak.voice";
inline constexpr auto kSnapEnabledKey = "snap.enabled";
inline constexpr auto kSnapGreetingKey = "snap.greeting";

// What the tab reaches besides the settings and the dictation.
struct VoiceTabPorts {
    Speaker *speaker = nullptr;          // the one speaker; none: no sample can be played
    SystemVoice *voice = nullptr;        // lists the voices; none: only the standard one
    QString language;                    // the language the speaker reads in ("en")
    std::function<QString()> userName;   // the name the sample greets
    std::function<void(bool on)> snapSwitched; // starts (on) or stops the snap listener
    NaturalVoice *natural = nullptr;     // the neural voice; none: only the system voice speaks
    std::function<bool()> soundServer;   // the sound server answers; none: taken as answering
};

class DictationSettings final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool voiceOn READ voiceOn WRITE setVoiceOn NOTIFY changed)
    Q_PROPERTY(bool speakAnswers READ speakAnswers WRITE setSpeakAnswers NOTIFY changed)
    Q_PROPERTY(QStringList speakWhenTexts READ speakWhenTexts CONSTANT)
    Q_PROPERTY(int speakWhenIndex READ speakWhenIndex WRITE setSpeakWhenIndex NOTIFY changed)
    Q_PROPERTY(bool readsAloud READ readsAloud NOTIFY changed)
    Q_PROPERTY(bool talkOver READ talkOver WRITE setTalkOver NOTIFY changed)
    Q_PROPERTY(bool followUp READ followUp WRITE setFollowUp NOTIFY changed)
    Q_PROPERTY(QStringList voiceTexts READ voiceTexts NOTIFY voicesChanged)
    Q_PROPERTY(int voiceIndex READ voiceIndex NOTIFY voicesChanged)
    Q_PROPERTY(bool voicesLoading READ voicesLoading NOTIFY voicesChanged)
    Q_PROPERTY(QString voicesProblem READ voicesProblem NOTIFY voicesChanged)
    Q_PROPERTY(QString voiceMissing READ voiceMissing NOTIFY voicesChanged)
    Q_PROPERTY(QStringList naturalVoiceTexts READ naturalVoiceTexts CONSTANT)
    Q_PROPERTY(int naturalVoiceIndex READ naturalVoiceIndex NOTIFY changed)
    Q_PROPERTY(QString naturalState READ naturalState NOTIFY naturalChanged)
    Q_PROPERTY(QString naturalText READ naturalText NOTIFY naturalChanged)
    Q_PROPERTY(QString speakingWith READ speakingWith NOTIFY naturalChanged)
    Q_PROPERTY(QString naturalProgress READ naturalProgress NOTIFY naturalChanged)
    Q_PROPERTY(bool samplePlaying READ samplePlaying NOTIFY sampleChanged)
    Q_PROPERTY(QString sampleProblem READ sampleProblem NOTIFY sampleChanged)
    Q_PROPERTY(bool snapOn READ snapOn WRITE setSnapOn NOTIFY changed)
    Q_PROPERTY(bool snapGreeting READ snapGreeting WRITE setSnapGreeting NOTIFY changed)
    Q_PROPERTY(bool snapWorks READ snapWorks NOTIFY changed)
    Q_PROPERTY(QString snapBlocked READ snapBlocked NOTIFY changed)
public:
    DictationSettings(SettingsStore &settings, Dictation &dictation, VoiceTabPorts ports = {},
                      QObject *parent = nullptr);

    [[nodiscard]] bool voiceOn() const;
    void setVoiceOn(bool on);
    // Answers are read aloud at all ("speak.when" isn't "never"); off writes "never", on "voice".
    [[nodiscard]] bool speakAnswers() const;
    void setSpeakAnswers(bool on);
    // "When I talk to Mivel" (voice, also for a value unset or unknown), "Always", "Never".
    [[nodiscard]] static QStringList speakWhenTexts();
    [[nodiscard]] int speakWhenIndex() const;
    void setSpeakWhenIndex(int index);
    // Something is read aloud: answers ("speak.when" isn't "never") or the daily brief
    // ("pro.briefSpeak"), so the voice and how a reading behaves matter.
    [[nodiscard]] bool readsAloud() const;
    [[nodiscard]] bool talkOver() const;
    void setTalkOver(bool on);
    [[nodiscard]] bool followUp() const;
    void setFollowUp(bool on);

    // The voice picker: "Standard" (the language's own voice) first, then each voice the system
    // voice has, as "<name> · <detail>".
    [[nodiscard]] QStringList voiceTexts() const;
    // The stored voice's place; a voice the synthesizer doesn't have shows as Standard.
    [[nodiscard]] int voiceIndex() const;
    [[nodiscard]] bool voicesLoading() const { return m_loading; }
    [[nodiscard]] QString voicesProblem() const { return m_voicesProblem; }
    // Why nothing can be read aloud on this computer at all (no speaker, no synthesizer
    // installed), as of the last listing; empty when it can.
    [[nodiscard]] QString voiceMissing() const { return m_voiceMissing; }
    // Chooses a voice (writes "speak.voice") and plays the sample with it.
    Q_INVOKABLE void chooseVoice(int index);
    // Asks the system voice for its voices again (and whether it is there at all).
    Q_INVOKABLE void loadVoices();

    // The neural voices, "<name> · <description>": Heart, then Michael.
    [[nodiscard]] static QStringList naturalVoiceTexts();
    // The chosen one ("speak.natural.voice"; Heart unless Michael is stored).
    [[nodiscard]] int naturalVoiceIndex() const;
    // Chooses a neural voice (writes "speak.natural.voice" when it changes) and plays the sample.
    Q_INVOKABLE void chooseNaturalVoice(int index);
    // Where the neural voice is: "none" (not in this build), "preparing" (idle or downloading),
    // "ready", "failed" or "unsupported".
    [[nodiscard]] QString naturalState() const;
    // The status row's words for that state.
    [[nodiscard]] QString naturalText() const;
    // How much of the download is done ("42% downloaded") while it runs; empty otherwise.
    [[nodiscard]] QString naturalProgress() const;
    // Which voice reads aloud now.
    [[nodiscard]] QString speakingWith() const;
    // Starts making the neural voice ready (when it is idle or failed): the row came on screen,
    // or "Try again" was pressed.
    Q_INVOKABLE void prepareNatural();

    static constexpr auto kPreparing
        = "Getting Mivel's voice ready — a one-time download. It speaks as soon as it's done.";
    static constexpr auto kReady = "Speaks on this computer — nothing you hear is sent anywhere.";
    static constexpr auto kFailed = "Couldn't get the voice: ";

    // Reads the sample sentence aloud through the one speaker; a failure is kept in
    // `sampleProblem` until the next sample.
    Q_INVOKABLE void playSample();
    [[nodiscard]] bool samplePlaying() const { return m_samplePlaying; }
    [[nodiscard]] QString sampleProblem() const { return m_sampleProblem; }
    // "Good morning[, name]. You slept …".
    [[nodiscard]] static QString sampleText(const QString &name);

    [[nodiscard]] bool snapOn() const;
    // Turning it on is refused while snapping can't work (see `snapWorks`); off always works.
    void setSnapOn(bool on);
    // Snapping listens through the voice: it can work only while voice is on and the sound
    // server answers, as the status menu's "Snap to Talk". `snapBlocked` says why not; empty
    // while it works.
    [[nodiscard]] bool snapWorks() const;
    [[nodiscard]] QString snapBlocked() const;
    static constexpr auto kSnapNeedsVoice = "Snapping listens through the voice: turn on \u201cTalk with Mivel by voice\u201d first.";
    static constexpr auto kSnapNeedsSoundServer
        = "Snapping needs the sound server (PulseAudio or PipeWire), and none is running.";
    [[nodiscard]] bool snapGreeting() const;
    void setSnapGreeting(bool on);

Q_SIGNALS:
    void changed();
    void voicesChanged();
    void sampleChanged();
    void naturalChanged();

private:
    QCoro::Task<void> listVoices();
    void setSample(bool playing, const QString &problem);

    SettingsStore &m_settings;
    Dictation &m_dictation;
    VoiceTabPorts m_ports;
    struct Choice {
        QString id;
        QString text;
    };
    QList<Choice> m_choices;
    bool m_loading = false;
    int m_listing = 0; // the newest listing; older answers are dropped
    QString m_voicesProblem;
    QString m_voiceMissing;
    bool m_samplePlaying = false;
    QString m_sampleProblem;
    int m_sample = 0; // the newest sample
};

} // namespace mivel
