#pragma once

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStringList>

#include "platform/selectionaccess.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// What the hot keys, the finger snap and the audio-device watch need of the panel, its
// conversation and the voice subsystem. The composition root adapts the real objects; tests use
// doubles. Every call is made on the main thread.
namespace mivel {

// Text selected in another application, attached to the next request.
struct SelectedText {
    QString text;
    QString appName;
    QString appId; // desktop-file id
    qint32 pid = 0;
    std::optional<TextSpot> spot; // where it was read, for writing back in place; none: paste
    bool operator==(const SelectedText &) const = default;
};

// The menu-bar panel.
class SummonPanel
{
public:
    virtual ~SummonPanel() = default;
    [[nodiscard]] virtual bool isVisible() const = 0;
    virtual void show() = 0;
    // Orders the window out without closing the panel.
    virtual void hide() = 0;
    // Where the status icon is on screen, for the snap cue; none when unknown.
    [[nodiscard]] virtual std::optional<QRect> anchor() const = 0;
    // The main hot key's symbols the panel shows; an equal list announces nothing.
    virtual void setShortcut(const QStringList &symbols) = 0;
};

// The panel's conversation.
class SummonChat
{
public:
    virtual ~SummonChat() = default;
    // Its last turn is running; false with no turns.
    [[nodiscard]] virtual bool isRunning() const = 0;
    [[nodiscard]] virtual bool hasTurns() const = 0;
    // A fresh conversation, the current one archived when archiving applies.
    virtual void resetArchiving() = 0;
    // The selection attached to the next request, announced to the views.
    virtual void setSelection(const std::optional<SelectedText> &selection) = 0;
};

// Dictation, speech, the snap listener and its cue.
class SummonVoice
{
public:
    enum class DictationStart {
        Held, // push-to-talk: listening ends when the hot key comes up
        Woke, // woken by a double snap: keeps the first-words hook
    };

    virtual ~SummonVoice() = default;

    [[nodiscard]] virtual bool listening() const = 0;
    // What was heard in the current listening.
    [[nodiscard]] virtual QString heardWords() const = 0;
    // Called once when the first words of a listening are heard; an empty function clears it.
    virtual void setOnFirstWords(std::function<void()> hook) = 0;
    // Called once when a snap-woken listening gives up with nothing said; an empty function clears it.
    virtual void setOnNothingSaid(std::function<void()> hook) = 0;
    // Starts listening into the panel's conversation when voice is on and not already listening.
    virtual QCoro::Task<void> startDictation(DictationStart how) = 0;
    // Ends listening and hands the words heard to the conversation.
    virtual void finishDictation() = 0;
    // Ends listening, dropping what was heard.
    virtual void stopDictation() = 0;

    [[nodiscard]] virtual bool speaking() const = 0;
    virtual void stopSpeaking() = 0;
    // Speaks the text, then calls `done`.
    virtual void speak(const QString &text, std::function<void()> done) = 0;

    // Snaps before this moment are ignored.
    virtual void setSnapQuietUntil(const QDateTime &until) = 0;
    // Marks the snap listener paused and stops its capture.
    virtual void pauseSnapListener() = 0;
    [[nodiscard]] virtual bool snapListenerPaused() const = 0;
    // Clears the pause and starts the snap listener again.
    virtual void resumeSnapListener() = 0;

    virtual void showSnapCue(const std::optional<QRect> &at) = 0;
    virtual void hideSnapCue() = 0;
    // The short sound that says "I heard the snap".
    virtual void playCueSound() = 0;

    // The text selected in the front application; none when nothing is.
    virtual QCoro::Task<std::optional<SelectedText>> captureSelection() = 0;

    // A line in the voice log.
    virtual void log(const QString &line) = 0;
};

// What the summoning logic reads and calls, all owned elsewhere and outliving it.
struct SummonPorts {
    SummonPanel *panel = nullptr;
    SummonChat *chat = nullptr;
    SummonVoice *voice = nullptr;
    std::function<QString()> userName; // the name the user is addressed by (the coaching profile's)
};

} // namespace mivel
