#include "voice/dictationsettings.h"

#include "app/settingsstore.h"
#include "voice/dictation.h"

namespace mivel {

DictationSettings::DictationSettings(SettingsStore &settings, Dictation &dictation, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_dictation(dictation)
{
    connect(&m_settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kVoiceEnabledKey) || key == QLatin1String(kSpeakWhenKey)
            || key == QLatin1String(kVoiceTalkOverKey) || key == QLatin1String(kVoiceFollowUpKey))
            Q_EMIT changed();
    });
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
    return m_settings.stringValue(QString::fromLatin1(kSpeakWhenKey)) != QLatin1String("never");
}

void DictationSettings::setSpeakAnswers(bool on)
{
    if (on != speakAnswers())
        m_settings.setValue(QString::fromLatin1(kSpeakWhenKey), on ? QStringLiteral("voice") : QStringLiteral("never"));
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

} // namespace mivel
