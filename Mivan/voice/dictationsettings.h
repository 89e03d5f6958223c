#pragma once

// The Voice tab's model: whether Mivel may use the microphone and speak at all, whether the
// answers to spoken requests are read aloud, whether the user can interrupt one by talking over
// it, and whether it listens for a reply after reading one. Each change is written at once
// ("voice.enabled" through the dictation, "speak.when", "voice.talkOver", "voice.followUp"); a
// change made elsewhere (the status menu) shows at once.

#include <QObject>

namespace mivel {

class Dictation;
class SettingsStore;

class DictationSettings final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool voiceOn READ voiceOn WRITE setVoiceOn NOTIFY changed)
    Q_PROPERTY(bool speakAnswers READ speakAnswers WRITE setSpeakAnswers NOTIFY changed)
    Q_PROPERTY(bool talkOver READ talkOver WRITE setTalkOver NOTIFY changed)
    Q_PROPERTY(bool followUp READ followUp WRITE setFollowUp NOTIFY changed)
public:
    DictationSettings(SettingsStore &settings, Dictation &dictation, QObject *parent = nullptr);

    [[nodiscard]] bool voiceOn() const;
    void setVoiceOn(bool on);
    [[nodiscard]] bool speakAnswers() const;
    void setSpeakAnswers(bool on);
    [[nodiscard]] bool talkOver() const;
    void setTalkOver(bool on);
    [[nodiscard]] bool followUp() const;
    void setFollowUp(bool on);

Q_SIGNALS:
    void changed();

private:
    SettingsStore &m_settings;
    Dictation &m_dictation;
};

} // namespace mivel
