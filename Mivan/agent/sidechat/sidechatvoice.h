#pragma once

// Voice input as the side chat's dictation key uses it: whether voice input is on at all (the
// "voice.enabled" setting), whether dictation is listening, and starting or stopping it for a
// chat. The composition root adapts the app's dictation to it; tests use a double.

#include <QObject>

namespace mivel {

class Chat;

class SideChatVoice : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Voice input is on; the drawer shows its dictation key only then.
    [[nodiscard]] virtual bool enabled() const = 0;
    // Dictation is listening (the key then shows "waveform" and stops it).
    [[nodiscard]] virtual bool listening() const = 0;
    // While listening: stops (and stops reading an answer aloud first). Otherwise starts
    // listening for `chat`; what is heard goes to that chat.
    virtual void toggle(Chat &chat) = 0;

Q_SIGNALS:
    void enabledChanged();
    void listeningChanged();
};

} // namespace mivel
