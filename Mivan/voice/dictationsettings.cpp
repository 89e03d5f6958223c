#include "voice/dictationsettings.h"

#include "app/settingsstore.h"
#include "platform/systemvoice.h"
#include "voice/dictation.h"
#include "voice/naturalvoice.h"
#include "voice/speaker.h"

namespace mivel {

namespace {

const QString kVoice = QStringLiteral("voice");
const QString kAlways = QStringLiteral("always");
const QString kNever = QStringLiteral("never");
// The daily brief's own switch of reading aloud (the proactive settings' key).
constexpr auto kBriefSpeakKey = "pro.briefSpeak";

} // namespace

DictationSettings::DictationSettings(SettingsStore &settings, Dictation &dictation, VoiceTabPorts ports,
                                     QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_dictation(dictation)
    , m_ports(std::move(ports))
{
    m_choices.append({QString(), QStringLiteral("Standard")});
    if (m_ports.natural) {
        connect(m_ports.natural, &NaturalVoice::stateChanged, this, &DictationSettings::naturalChanged);
        connect(m_ports.natural, &NaturalVoice::progressChanged, this, &DictationSettings::naturalChanged);
    }
    connect(&m_settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kVoiceEnabledKey) || key == QLatin1String(kSpeakWhenKey)
            || key == QLatin1String(kVoiceTalkOverKey) || key == QLatin1String(kVoiceFollowUpKey)
            || key == QLatin1String(kSnapEnabledKey) || key == QLatin1String(kSnapGreetingKey)
            || key == QLatin1String(kBriefSpeakKey))
            Q_EMIT changed();
        if (key == QLatin1String(kSpeakVoiceKey))
            Q_EMIT voicesChanged();
        if (key == QLatin1String(kNaturalVoiceKey)) {
            Q_EMIT changed();
            Q_EMIT naturalChanged();
        }
    });
    loadVoices();
}

bool DictationSettings::voiceOn() const
{
    return voiceFlag(m_settings, kVoiceEnabledKey);
}

void DictationSettings::setVoiceOn(bool on)
{
    if (on != voiceOn())
        m_dictation.setVoiceEnabled(on);
}

bool DictationSettings::speakAnswers() const
{
    return speakWhenIndex() != 2;
}

void DictationSettings::setSpeakAnswers(bool on)
{
    if (on != speakAnswers())
        m_settings.setValue(QString::fromLatin1(kSpeakWhenKey), on ? kVoice : kNever);
}

QStringList DictationSettings::speakWhenTexts()
{
    return {QStringLiteral("When I talk to Mivel"), QStringLiteral("Always"), QStringLiteral("Never")};
}

int DictationSettings::speakWhenIndex() const
{
    const QString stored = m_settings.stringValue(QString::fromLatin1(kSpeakWhenKey));
    if (stored == kAlways)
        return 1;
    if (stored == kNever)
        return 2;
    return 0;
}

bool DictationSettings::readsAloud() const
{
    return speakAnswers() || m_settings.storedBool(QLatin1String(kBriefSpeakKey), false);
}

void DictationSettings::setSpeakWhenIndex(int index)
{
    if (index < 0 || index > 2 || index == speakWhenIndex())
        return;
    const QString texts[] = {kVoice, kAlways, kNever};
    m_settings.setValue(QString::fromLatin1(kSpeakWhenKey), texts[index]);
}

bool DictationSettings::talkOver() const
{
    return voiceFlag(m_settings, kVoiceTalkOverKey);
}

void DictationSettings::setTalkOver(bool on)
{
    if (on != talkOver())
        m_settings.setValue(QString::fromLatin1(kVoiceTalkOverKey), on);
}

bool DictationSettings::followUp() const
{
    return voiceFlag(m_settings, kVoiceFollowUpKey);
}

void DictationSettings::setFollowUp(bool on)
{
    if (on != followUp())
        m_settings.setValue(QString::fromLatin1(kVoiceFollowUpKey), on);
}

// ---- the voice picker ----

QStringList DictationSettings::voiceTexts() const
{
    QStringList texts;
    for (const Choice &choice : m_choices)
        texts << choice.text;
    return texts;
}

int DictationSettings::voiceIndex() const
{
    const QString stored = m_settings.stringValue(QString::fromLatin1(kSpeakVoiceKey));
    for (qsizetype i = 0; i < m_choices.size(); ++i)
        if (m_choices.at(i).id == stored)
            return int(i);
    return 0;
}

void DictationSettings::chooseVoice(int index)
{
    if (index < 0 || index >= m_choices.size())
        return;
    const QString id = m_choices.at(index).id;
    const QString key = QString::fromLatin1(kSpeakVoiceKey);
    if (id != m_settings.stringValue(key)) {
        if (id.isEmpty())
            m_settings.remove(key);
        else
            m_settings.setValue(key, id);
    }
    playSample();
}

void DictationSettings::loadVoices()
{
    if (!m_ports.speaker) {
        const QString missing = QStringLiteral("Mivel can't read aloud in this build.");
        if (missing != m_voiceMissing) {
            m_voiceMissing = missing;
            Q_EMIT voicesChanged();
        }
        return;
    }
    if (!m_ports.voice)
        return; // only the standard voice, nothing to list
    if (const std::optional<QString> missing = m_ports.voice->unavailable()) {
        ++m_listing; // an older listing's answer no longer counts
        m_loading = false;
        m_voiceMissing = *missing;
        m_voicesProblem.clear();
        m_choices = {{QString(), QStringLiteral("Standard")}};
        Q_EMIT voicesChanged();
        return;
    }
    m_voiceMissing.clear();
    listVoices();
}

QCoro::Task<void> DictationSettings::listVoices()
{
    QPointer<DictationSettings> self(this);
    const int listing = ++m_listing;
    m_loading = true;
    Q_EMIT voicesChanged();
    QCoro::Task<std::expected<QList<SystemVoice::Choice>, QString>> asking = m_ports.voice->voices(m_ports.language);
    const std::expected<QList<SystemVoice::Choice>, QString> voices = co_await std::move(asking);
    if (!self || listing != m_listing)
        co_return;
    m_loading = false;
    m_choices = {{QString(), QStringLiteral("Standard")}};
    if (voices) {
        m_voicesProblem.clear();
        for (const SystemVoice::Choice &voice : *voices)
            m_choices.append({voice.id, voice.detail.isEmpty() ? voice.name
                                                               : voice.name + QStringLiteral(" · ") + voice.detail});
    } else {
        m_voicesProblem = QStringLiteral("Couldn't list the voices: ") + voices.error();
    }
    Q_EMIT voicesChanged();
}

// ---- the sample ----

QString DictationSettings::sampleText(const QString &name)
{
    QString text = QStringLiteral("Good morning");
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty())
        text += QStringLiteral(", ") + trimmed;
    return text + QStringLiteral(". You slept eight hours and twelve minutes, and your calendar is clear today. Your "
                                 "flight to Cairo leaves on Monday at ten thirty-five.");
}

void DictationSettings::setSample(bool playing, const QString &problem)
{
    if (playing == m_samplePlaying && problem == m_sampleProblem)
        return;
    m_samplePlaying = playing;
    m_sampleProblem = problem;
    Q_EMIT sampleChanged();
}

// ---- the neural voice ----

QStringList DictationSettings::naturalVoiceTexts()
{
    return {QStringLiteral("Heart · Warm, American"), QStringLiteral("Michael · Calm, American")};
}

int DictationSettings::naturalVoiceIndex() const
{
    return NaturalVoice::currentVoice(m_settings) == NaturalVoice::Voice::Michael ? 1 : 0;
}

void DictationSettings::chooseNaturalVoice(int index)
{
    if (index < 0 || index > 1)
        return;
    const QString stored = NaturalVoice::storedText(index == 1 ? NaturalVoice::Voice::Michael : NaturalVoice::Voice::Heart);
    const QString key = QString::fromLatin1(kNaturalVoiceKey);
    if (m_settings.stringValue(key) != stored)
        m_settings.setValue(key, stored);
    playSample();
}

QString DictationSettings::naturalState() const
{
    if (!m_ports.natural)
        return QStringLiteral("none");
    switch (m_ports.natural->state()) {
    case NaturalVoice::State::Idle:
    case NaturalVoice::State::Downloading:
        return QStringLiteral("preparing");
    case NaturalVoice::State::Ready:
        return QStringLiteral("ready");
    case NaturalVoice::State::Failed:
        return QStringLiteral("failed");
    case NaturalVoice::State::Unsupported:
        return QStringLiteral("unsupported");
    }
    return QStringLiteral("none");
}

QString DictationSettings::naturalText() const
{
    if (!m_ports.natural)
        return {};
    switch (m_ports.natural->state()) {
    case NaturalVoice::State::Idle:
    case NaturalVoice::State::Downloading:
        return QString::fromUtf8(kPreparing);
    case NaturalVoice::State::Ready:
        return QString::fromUtf8(kReady);
    case NaturalVoice::State::Failed:
        return QString::fromUtf8(kFailed) + m_ports.natural->stateText();
    case NaturalVoice::State::Unsupported:
        return m_ports.natural->stateText();
    }
    return {};
}

QString DictationSettings::speakingWith() const
{
    if (!m_ports.natural)
        return {};
    if (!m_ports.language.isEmpty() && m_ports.language != QLatin1String("en"))
        return QStringLiteral("The natural voice reads English only: the desktop's voice (espeak-ng) reads in this language.");
    if (m_ports.natural->state() == NaturalVoice::State::Ready)
        return QStringLiteral("Speaking with %1.").arg(naturalVoiceTexts().value(naturalVoiceIndex()).section(QStringLiteral(" · "), 0, 0));
    if (m_ports.natural->state() == NaturalVoice::State::Unsupported)
        return QStringLiteral("The desktop's voice (espeak-ng) speaks instead.");
    return QStringLiteral("Until then, the desktop's voice (espeak-ng) speaks.");
}

QString DictationSettings::naturalProgress() const
{
    if (!m_ports.natural || m_ports.natural->state() != NaturalVoice::State::Downloading
        || m_ports.natural->progress() <= 0 || m_ports.natural->progress() >= 1)
        return {};
    return QStringLiteral("%1% downloaded").arg(int(m_ports.natural->progress() * 100));
}

void DictationSettings::prepareNatural()
{
    if (m_ports.natural)
        m_ports.natural->prepare();
}

void DictationSettings::playSample()
{
    Speaker *speaker = m_ports.speaker;
    if (!speaker) {
        setSample(false, QStringLiteral("Mivel can't read aloud in this build."));
        return;
    }
    const int sample = ++m_sample;
    const QString text = sampleText(m_ports.userName ? m_ports.userName() : QString());
    QPointer<DictationSettings> self(this);
    QPointer<Speaker> reader(speaker);
    // The speaker ends whatever it was saying first (its completion runs), then says the sample.
    speaker->speak(text, false, [self, reader, sample] {
        if (!self || sample != self->m_sample)
            return;
        const QString problem = reader && !reader->endedOnItsOwn() ? reader->problem() : QString();
        self->setSample(false, problem.isEmpty() ? QString() : QStringLiteral("Couldn't play the sample: ") + problem);
    });
    if (sample == m_sample && speaker->speaking())
        setSample(true, QString());
}

// ---- snapping ----

bool DictationSettings::snapOn() const
{
    return m_settings.storedBool(QString::fromLatin1(kSnapEnabledKey), false);
}

bool DictationSettings::snapWorks() const
{
    return snapBlocked().isEmpty();
}

QString DictationSettings::snapBlocked() const
{
    if (!m_dictation.voiceEnabled())
        return QString::fromUtf8(kSnapNeedsVoice);
    if (m_ports.soundServer && !m_ports.soundServer())
        return QString::fromUtf8(kSnapNeedsSoundServer);
    return {};
}

void DictationSettings::setSnapOn(bool on)
{
    if (on == snapOn() || (on && !snapWorks()))
        return;
    m_settings.setValue(QString::fromLatin1(kSnapEnabledKey), on);
    if (m_ports.snapSwitched)
        m_ports.snapSwitched(on);
}

bool DictationSettings::snapGreeting() const
{
    return m_settings.storedBool(QString::fromLatin1(kSnapGreetingKey), false);
}

void DictationSettings::setSnapGreeting(bool on)
{
    if (on != snapGreeting())
        m_settings.setValue(QString::fromLatin1(kSnapGreetingKey), on);
}

} // namespace mivel
