#pragma once

// The voice the hot keys and the audio-device watch act on when the voice area's dictation is
// part of the build: holding the summon hot key listens into the panel's chat until it comes
// up, a change of the sound devices restarts a capture on the new input, and a double snap
// (heard by the voice area's snap listener, when given) listens for a request. The snap
// listener's pause, resume and quiet time reach that listener; speech, the snap cue and the
// selection are those of `NoVoice`.

#include "shell/snapcue.h"
#include "voice/dictation.h"
#include "shell/summonadapters.h"

#include <functional>

namespace mivel {

class Chat;
class Dictation;
class SnapListener;
class Speaker;

class DictationSummon final : public SummonVoice
{
public:
    // `chat`: the panel's chat (none: nothing to listen into); `rest` answers everything that is
    // not dictation; `snap` (none: snaps are never heard) is the snap listener and `speaker`
    // (none: `rest`'s) says the snap's greeting. All must outlive this.
    DictationSummon(Dictation &dictation, std::function<Chat *()> chat, SummonVoice &rest, SnapListener *snap = nullptr,
                    Speaker *speaker = nullptr)
        : m_dictation(dictation)
        , m_chat(std::move(chat))
        , m_rest(rest)
        , m_snap(snap)
        , m_speaker(speaker)
    {
    }

    [[nodiscard]] bool listening() const override;
    [[nodiscard]] QString heardWords() const override;
    void setOnFirstWords(std::function<void()> hook) override;
    void setOnNothingSaid(std::function<void()> hook) override;
    QCoro::Task<void> startDictation(DictationStart how) override;
    void finishDictation() override;
    void stopDictation() override;
    [[nodiscard]] bool speaking() const override { return m_rest.speaking(); }
    void stopSpeaking() override { m_rest.stopSpeaking(); }
    void speak(const QString &text, std::function<void()> done) override;
    void setSnapQuietUntil(const QDateTime &until) override;
    void pauseSnapListener() override;
    [[nodiscard]] bool snapListenerPaused() const override;
    void resumeSnapListener() override;
    // The cue panel shows the dictation's strip while the panel is hidden.
    void showSnapCue(const std::optional<QRect> &at) override { m_cue.show(at); }
    void hideSnapCue() override { m_cue.hide(); }
    void playCueSound() override { m_rest.playCueSound(); }
    QCoro::Task<std::optional<SelectedText>> captureSelection() override { return m_rest.captureSelection(); }
    void log(const QString &line) override;

private:
    Dictation &m_dictation;
    std::function<Chat *()> m_chat;
    SummonVoice &m_rest;
    SnapListener *m_snap;
    Speaker *m_speaker;
    SnapCue m_cue{&m_dictation};
};

} // namespace mivel
