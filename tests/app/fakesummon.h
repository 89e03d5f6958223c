#pragma once

#include "app/summonports.h"

#include <QStringList>

// Doubles of the panel, its conversation and the voice subsystem that record what was asked of
// them, so that tests read the effects in order.
namespace mivel::test {

struct SummonLog {
    QStringList calls;
    void add(const QString &call) { calls.append(call); }
    [[nodiscard]] int count(const QString &call) const { return int(calls.count(call)); }
};

class FakePanel final : public SummonPanel
{
public:
    explicit FakePanel(SummonLog &log) : m_log(log) {}
    bool visible = false;
    std::optional<QRect> anchorRect = QRect(900, 0, 24, 24);
    QStringList shortcut;

    bool isVisible() const override { return visible; }
    void show() override { visible = true; m_log.add(QStringLiteral("panel.show")); }
    void hide() override { visible = false; m_log.add(QStringLiteral("panel.hide")); }
    std::optional<QRect> anchor() const override { return anchorRect; }
    void setShortcut(const QStringList &symbols) override { shortcut = symbols; }

private:
    SummonLog &m_log;
};

class FakeChat final : public SummonChat
{
public:
    explicit FakeChat(SummonLog &log) : m_log(log) {}
    bool running = false;
    bool turns = false;
    std::optional<SelectedText> selection;

    bool isRunning() const override { return running; }
    bool hasTurns() const override { return turns; }
    void resetArchiving() override
    {
        selection.reset();
        m_log.add(QStringLiteral("chat.reset"));
    }
    void setSelection(const std::optional<SelectedText> &s) override
    {
        selection = s;
        m_log.add(QStringLiteral("chat.selection"));
    }

private:
    SummonLog &m_log;
};

class FakeVoice final : public SummonVoice
{
public:
    explicit FakeVoice(SummonLog &log) : m_log(log) {}

    bool voiceAvailable = true; // startDictation starts listening
    bool isListening = false;
    QString words;
    std::function<void()> firstWords;
    std::function<void()> nothingSaid;
    std::optional<DictationStart> startedAs;
    bool isSpeaking = false;
    QStringList spoken;
    std::function<void()> afterSpeech;
    QDateTime quietUntil;
    bool snapPaused = false;
    std::optional<QRect> cueAt;
    bool cueShown = false;
    std::optional<SelectedText> selection;
    QStringList logLines;

    bool listening() const override { return isListening; }
    QString heardWords() const override { return words; }
    void setOnFirstWords(std::function<void()> hook) override { firstWords = std::move(hook); }
    void setOnNothingSaid(std::function<void()> hook) override { nothingSaid = std::move(hook); }
    QCoro::Task<void> startDictation(DictationStart how) override
    {
        startedAs = how;
        m_log.add(how == DictationStart::Held ? QStringLiteral("dictation.start.held")
                                               : QStringLiteral("dictation.start.woke"));
        if (voiceAvailable)
            isListening = true;
        co_return;
    }
    void finishDictation() override
    {
        isListening = false;
        m_log.add(QStringLiteral("dictation.finish"));
    }
    void stopDictation() override
    {
        isListening = false;
        m_log.add(QStringLiteral("dictation.stop"));
    }
    bool speaking() const override { return isSpeaking; }
    void stopSpeaking() override
    {
        isSpeaking = false;
        m_log.add(QStringLiteral("speech.stop"));
    }
    void speak(const QString &text, std::function<void()> done) override
    {
        spoken.append(text);
        afterSpeech = std::move(done);
        m_log.add(QStringLiteral("speech.speak"));
    }
    void setSnapQuietUntil(const QDateTime &until) override { quietUntil = until; }
    void pauseSnapListener() override
    {
        snapPaused = true;
        m_log.add(QStringLiteral("snap.pause"));
    }
    bool snapListenerPaused() const override { return snapPaused; }
    void resumeSnapListener() override
    {
        snapPaused = false;
        m_log.add(QStringLiteral("snap.resume"));
    }
    void showSnapCue(const std::optional<QRect> &at) override
    {
        cueAt = at;
        cueShown = true;
        m_log.add(QStringLiteral("cue.show"));
    }
    void hideSnapCue() override
    {
        cueShown = false;
        m_log.add(QStringLiteral("cue.hide"));
    }
    void playCueSound() override { m_log.add(QStringLiteral("cue.sound")); }
    QCoro::Task<std::optional<SelectedText>> captureSelection() override
    {
        std::optional<SelectedText> copy = selection; // GCC 12 moves from a member named in co_return
        co_return copy;
    }
    void log(const QString &line) override { logLines.append(line); }

private:
    SummonLog &m_log;
};

// The three doubles with ports pointing at them.
struct FakeSummon {
    SummonLog log;
    FakePanel panel{log};
    FakeChat chat{log};
    FakeVoice voice{log};
    QString name = QStringLiteral("Ada");

    SummonPorts ports()
    {
        return SummonPorts{&panel, &chat, &voice, [this] { return name; }};
    }
};

} // namespace mivel::test
