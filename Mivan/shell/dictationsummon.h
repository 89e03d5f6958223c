#pragma once

// The voice the hot keys and the audio-device watch act on when the voice area's dictation is
// part of the build: holding the summon hot key listens into the panel's chat until it comes
// up, a change of the sound devices restarts a capture on the new input. Speech, the snap
// listener, its cue and the selection are those of `NoVoice` (no snap listener or selection
// reader is built).

#include "shell/summonadapters.h"

#include <functional>

namespace mivel {

class Chat;
class Dictation;

class DictationSummon final : public SummonVoice
{
public:
    // `chat`: the panel's chat (none: nothing to listen into); `rest` answers everything that is
    // not dictation. Both must outlive this.
    DictationSummon(Dictation &dictation, std::function<Chat *()> chat, SummonVoice &rest)
        : m_dictation(dictation)
        , m_chat(std::move(chat))
        , m_rest(rest)
    {
    }

    [[nodiscard]] bool listening() const override;
    [[nodiscard]] QString heardWords() const override;
    void setOnFirstWords(std::function<void()> hook) override;
    QCoro::Task<void> startDictation(DictationStart how) override;
    void finishDictation() override;
    void stopDictation() override;
    [[nodiscard]] bool speaking() const override { return m_rest.speaking(); }
    void stopSpeaking() override { m_rest.stopSpeaking(); }
    void speak(const QString &text, std::function<void()> done) override { m_rest.speak(text, std::move(done)); }
    void setSnapQuietUntil(const QDateTime &until) override { m_rest.setSnapQuietUntil(until); }
    void pauseSnapListener() override { m_rest.pauseSnapListener(); }
    [[nodiscard]] bool snapListenerPaused() const override { return m_rest.snapListenerPaused(); }
    void resumeSnapListener() override { m_rest.resumeSnapListener(); }
    void showSnapCue(const std::optional<QRect> &at) override { m_rest.showSnapCue(at); }
    void hideSnapCue() override { m_rest.hideSnapCue(); }
    void playCueSound() override { m_rest.playCueSound(); }
    QCoro::Task<std::optional<SelectedText>> captureSelection() override { return m_rest.captureSelection(); }
    void log(const QString &line) override;

private:
    Dictation &m_dictation;
    std::function<Chat *()> m_chat;
    SummonVoice &m_rest;
};

} // namespace mivel
