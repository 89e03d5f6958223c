#pragma once

#include "shell/shellservices.h"
#include "app/summonports.h"
#include "platform/desktopsound.h"

namespace mivel {

class PanelController;

// The hot keys, the snap and the audio-device watch act on the panel through this.
class PanelSummon final : public SummonPanel
{
public:
    explicit PanelSummon(PanelController &panel);
    [[nodiscard]] bool isVisible() const override;
    void show() override;
    void hide() override;
    [[nodiscard]] std::optional<QRect> anchor() const override;
    void setShortcut(const QStringList &symbols) override;

private:
    PanelController &m_panel;
};

// The panel's conversation for the hot keys; with no conversation in the build nothing runs, so
// there is nothing to reset and no selection to attach to.
class ConversationSummon final : public SummonChat
{
public:
    explicit ConversationSummon(ShellConversation *conversation);
    [[nodiscard]] bool isRunning() const override;
    [[nodiscard]] bool hasTurns() const override;
    void resetArchiving() override;
    void setSelection(const std::optional<SelectedText> &selection) override;

private:
    ShellConversation *m_conversation;
};

// Voice for a build without voice input: nothing listens, so a held hot key acts as with voice
// turned off. An answer being read aloud (the panel's speaker hooks, when given) is seen and
// stopped; the selection is read through the capture hook, when given; the snap cue's sound is
// played on `sound`, when given.
class NoVoice final : public SummonVoice
{
public:
    NoVoice() = default;
    NoVoice(std::function<bool()> speaking, std::function<void()> stopSpeaking,
            std::function<QCoro::Task<std::optional<SelectedText>>()> captureSelection = {},
            DesktopSound *sound = nullptr)
        : m_speaking(std::move(speaking))
        , m_stopSpeaking(std::move(stopSpeaking))
        , m_captureSelection(std::move(captureSelection))
        , m_sound(sound)
    {
    }

    [[nodiscard]] bool listening() const override { return false; }
    [[nodiscard]] QString heardWords() const override { return {}; }
    void setOnFirstWords(std::function<void()>) override {}
    void setOnNothingSaid(std::function<void()>) override {}
    QCoro::Task<void> startDictation(DictationStart) override;
    void finishDictation() override {}
    void stopDictation() override {}
    [[nodiscard]] bool speaking() const override { return m_speaking && m_speaking(); }
    void stopSpeaking() override
    {
        if (m_stopSpeaking)
            m_stopSpeaking();
    }
    // Only a snap greeting speaks, and without a snap listener no snap is heard.
    void speak(const QString &, std::function<void()> done) override;
    void setSnapQuietUntil(const QDateTime &) override {}
    void pauseSnapListener() override {}
    [[nodiscard]] bool snapListenerPaused() const override { return false; }
    void resumeSnapListener() override {}
    void showSnapCue(const std::optional<QRect> &) override {}
    void hideSnapCue() override {}
    void playCueSound() override
    {
        if (m_sound)
            m_sound->play(sounds::cue);
    }
    QCoro::Task<std::optional<SelectedText>> captureSelection() override;
    void log(const QString &line) override;

private:
    std::function<bool()> m_speaking;
    std::function<void()> m_stopSpeaking;
    std::function<QCoro::Task<std::optional<SelectedText>>()> m_captureSelection;
    DesktopSound *m_sound = nullptr;
};

} // namespace mivel
