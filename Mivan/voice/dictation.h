#pragma once

// Dictation: the assistant's voice input. It turns the microphone into text for one turn at a
// time, writes what it hears into a chat's draft while the user speaks, decides by itself when
// the user has finished and sends the draft through the chat as a spoken request.
//
// One capture at a time. A start opens the default input (`AudioInput`), hands its sound to the
// transcriber on its own thread (`TranscriberThread`) and starts the turn watch: a 0.2 s tick
// that ends the turn once the words have settled (the settle time of the words, then 0.8 s of
// unchanged words, or the settle time + 1.5 s of unchanged words in a noisy room), restarts a
// microphone that delivers only digital silence once, and gives up when nothing is said (12 s;
// 10 s when listening for a reply, 6 s when woken by a snap). Held turns (push-to-talk) end only
// when the key comes up.
//
// Every capture has a session number; words, ticks and checks of an older capture do nothing.
// Delivering waits for the transcriber's last words (at most 2.5 s), then for a turn the chat is
// still running (without a limit: a dictated request is never dropped behind an answer; it is
// sent as soon as that answer ends, or goes on with the next capture when the user starts
// talking again meanwhile). A draft with fewer than two letters isn't sent. Before it is sent,
// a request is held until its words have stood unchanged in the composer for their settle time,
// so that the user can put right what was misheard: typing or editing the draft while the words
// show (listening or held) stops the send and leaves the draft to the user, sent like any typed
// request. A spoken request is an ordinary request: changes it leads to ask for the usual
// confirmation.
//
// Answers are read aloud by "speak.when": "voice" (also unset or unknown) reads the answers to
// spoken requests, "always" every answer of the chats handed to `readAnswersOf` as well, "never"
// none; with voice off nothing is read.
//
// Talking over the assistant: when the answer to a spoken request is read aloud and
// "voice.talkOver" is on, a capture listens over the spoken text (`overVoice`, the text folded).
// This platform has no echo cancellation, so the microphone also hears the assistant through the
// speakers: nothing heard over the voice reaches the draft until an interruption word that the
// assistant isn't saying itself ("stop", "wait", "hold on", ...) stops the speech; the capture
// then goes on as the user's turn with the words after that word. A turn that ends up holding
// only the assistant's own words is dropped, not sent. A speech that ends on its own turns the
// capture into the listening for a reply ("voice.followUp"); one that was stopped ends it.
// Any other start stops the speech first, so a plain turn never hears the assistant.
//
// Problems are shown, not thrown: `problem` holds the text and `settingsPane` the settings page
// that fixes it ("Sound"), and each goes to the voice log as "problem: …". Every step is one line
// of the voice log.
//
// The voice strip and the microphone button read its properties; everything runs on the main
// thread.

#include "app/settingsstore.h"
#include "voice/dictationaudio.h"
#include "voice/textrules.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class Chat;
class Turn;
class Speaker;
class TranscriberThread;

// The three voice settings: on unless set to false.
inline constexpr auto kVoiceEnabledKey = "voice.enabled";
inline constexpr auto kVoiceTalkOverKey = "voice.talkOver";
inline constexpr auto kVoiceFollowUpKey = "voice.followUp";
// "voice" (answers to spoken requests are read aloud, also when unset or unknown), "always" or
// "never".
inline constexpr auto kSpeakWhenKey = "speak.when";

// A Boolean that is true when the key is missing or holds no Boolean; "false" and "0" read as
// off too, for files written as text.
[[nodiscard]] bool voiceFlag(SettingsStore &settings, const char *key);

struct DictationPorts {
    SettingsStore &settings;
    TranscriberThread &transcriber;
    // A fresh input per capture.
    std::function<std::unique_ptr<AudioInput>()> openInput;
    Speaker *speaker = nullptr; // null: nothing is spoken
    std::function<void(const QString &line)> log;
    // Monotonic milliseconds (tests step it).
    std::function<qint64()> now;
    // Seconds of quiet that end the words so far (dictation::settleTime).
    std::function<double(const QString &words)> settleTime;
    // Opens the desktop's settings page for a `settingsPane` value; empty: no page can be opened.
    std::function<bool(const QString &pane)> openSettingsPane;
};

struct DictationTiming {
    std::chrono::milliseconds tick{200};
    std::chrono::milliseconds hearingCheck{4000};
    std::chrono::milliseconds restartAfter{300};
    std::chrono::milliseconds finishLimit{2500};
};

class Dictation final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool listening READ listening NOTIFY listeningChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(QString settingsPane READ settingsPane NOTIFY problemChanged)
    Q_PROPERTY(bool canOpenSettings READ canOpenSettings NOTIFY problemChanged)
    Q_PROPERTY(float level READ level NOTIFY levelChanged)
    Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)
    Q_PROPERTY(QString strip READ strip NOTIFY stripChanged)
    Q_PROPERTY(QVariantList barHeights READ barHeights NOTIFY levelChanged)
    Q_PROPERTY(bool voiceEnabled READ voiceEnabled NOTIFY voiceEnabledChanged)
    Q_PROPERTY(QString micSymbol READ micSymbol NOTIFY listeningChanged)
    Q_PROPERTY(QString micHelp READ micHelp NOTIFY micHelpChanged)
    // The folded text being spoken while a capture listens over it; empty otherwise.
    Q_PROPERTY(QString overVoice READ overVoiceText NOTIFY overVoiceChanged)

public:
    struct Start {
        bool keepingRestart = false;
        bool held = false;
        bool woke = false;
        bool followUp = false;
        // Listening over the assistant's voice while it speaks this text.
        std::optional<QString> over;
    };

    Dictation(DictationPorts ports, DictationTiming timing = {}, QObject *parent = nullptr);
    ~Dictation() override;

    [[nodiscard]] bool listening() const { return m_listening; }
    [[nodiscard]] const QString &problem() const { return m_problem; }
    [[nodiscard]] const QString &settingsPane() const { return m_settingsPane; }
    [[nodiscard]] bool canOpenSettings() const;
    [[nodiscard]] float level() const { return m_level; }
    [[nodiscard]] bool speaking() const;
    // What the voice strip shows: "speaking", "listening", "problem" or "" (nothing).
    [[nodiscard]] QString strip() const;
    // The 14 level bars' heights: 4 + (level × 18) × (0.5 + 0.5 × sin(0.9 × i)).
    [[nodiscard]] QVariantList barHeights() const;
    [[nodiscard]] static double barHeight(float level, int index);
    [[nodiscard]] bool voiceEnabled() const;
    [[nodiscard]] QString micSymbol() const;
    [[nodiscard]] QString micHelp() const;
    [[nodiscard]] int session() const { return m_session; }
    [[nodiscard]] const QString &words() const { return m_words; }
    [[nodiscard]] bool held() const { return m_held; }
    [[nodiscard]] float noiseFloor() const { return m_noiseFloor; }
    [[nodiscard]] const std::optional<QString> &overVoice() const { return m_overVoice; }
    [[nodiscard]] QString overVoiceText() const { return m_overVoice.value_or(QString()); }
    // Everything recognized in this capture, uncut.
    [[nodiscard]] const QString &transcript() const { return m_transcript; }
    [[nodiscard]] const dictation::Cut &cut() const { return m_cut; }
    [[nodiscard]] const QString &interruptedSaying() const { return m_interruptedSaying; }
    [[nodiscard]] const QString &heardOverVoice() const { return m_heardOverVoice; }
    [[nodiscard]] bool followingUp() const { return m_followingUp; }

    // Run once when the first words of the next capture are heard (a snap-woken one keeps it).
    void setOnFirstWords(std::function<void()> hook) { m_onFirstWords = std::move(hook); }
    // Run once when the next snap-woken capture gives up with nothing said (a capture that isn't
    // woken clears it).
    void setOnNothingSaid(std::function<void()> hook) { m_onNothingSaid = std::move(hook); }
    // Starts listening for one turn into `chat` (voice off: nothing). While listening, a start
    // over the voice changes nothing, and any other start takes a capture over the voice over
    // (`takeOver`) and updates `held`. A start over the voice after the speech ended does nothing.
    QCoro::Task<void> start(Chat *chat, Start how);
    // Ends the capture; nothing is sent (the draft keeps what was written).
    void stop();
    // Ends the capture and sends what was said.
    void release();
    // After the spoken answer to a spoken request ended on its own: listens for the user's
    // reply ("voice.followUp" on, the chat idle, not listening already).
    void listenForReply(Chat *chat);
    // Reads the answers of `chat`'s typed requests aloud when "speak.when" is "always" (spoken
    // ones are read however they were sent); none: no chat's. The chat must outlive this or be
    // destroyed first.
    void readAnswersOf(Chat *chat);
    // The microphone button: take a capture over the voice over, stop while listening, else
    // start a plain turn into the chat.
    Q_INVOKABLE void toggle(QObject *chat);
    // A capture over the voice becomes an ordinary turn: the speech stops and nothing heard
    // over it is shown. Otherwise nothing.
    void takeOver();
    // Loads the speech model in the background, once a run (again after a failure).
    void warmUp();
    // The default input changed: a listening capture starts again on the new one.
    void microphoneChanged();
    // The voice switch: stores "voice.enabled"; off also stops listening and speech.
    Q_INVOKABLE void setVoiceEnabled(bool on);

    Q_INVOKABLE void dismissProblem();
    // Another voice feature's problem (meeting notes that couldn't start), shown in the strip
    // the same way, with the sound settings to fix it.
    void showProblem(const QString &text) { setProblem(text, QStringLiteral("Sound")); }
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void stopSpeaking();

    // ---- the turn logic (run by the capture; public for tests) ----
    void heardText(const QString &text, int session);
    void watchTick(int session);
    void checkHearing(int session);
    void hear(float level);
    // The speech a capture listened over ended on its own: the same capture listens for a reply,
    // leaving out what was heard over the voice.
    void continueAsReply();

    // The words' settle time ran out etc.: the problem texts.
    [[nodiscard]] static QString speechModelProblem(const QString &detail);

Q_SIGNALS:
    void listeningChanged();
    void problemChanged();
    void levelChanged();
    void speakingChanged();
    void stripChanged();
    void voiceEnabledChanged();
    void micHelpChanged();
    void overVoiceChanged();

private:
    // What a released capture knew of an interruption, for the echo check.
    struct Interruption {
        bool cut = false;  // interrupted, taken over or continued as a reply
        QString saying;    // what the assistant was saying
        QString base;      // what stood in the draft before the spoken words
        QString words;     // the words shown at the release
        qint64 wordsAt = 0; // when they last changed (the ports' clock)
    };
    QCoro::Task<void> deliver(int session, QPointer<Chat> chat, bool wordsWereEmpty, Interruption interruption);
    QCoro::Task<void> listenForReplySoon(QPointer<Chat> chat);
    void setOverVoice(std::optional<QString> text);
    // The user's turn begins over the voice: what was typed meanwhile stays before the words.
    void keepDraftAsBase();
    QCoro::Task<void> restartSoon(QPointer<Chat> chat, bool held);
    // Reads the answer of a spoken request aloud once it has finished ("speak.when" not
    // "never"), listening over it with "voice.talkOver" on, then listens for a reply.
    void answerAloud(QPointer<Chat> chat, const std::shared_ptr<Turn> &turn);
    void stopCapture();
    // The user typed or edited the draft while dictated words showed in it.
    [[nodiscard]] bool draftEdited() const;
    void leaveToTheUser(Chat *chat);
    void readAloudWhenDone(const std::shared_ptr<Turn> &turn);
    void setListening(bool on);
    void setProblem(const QString &text, const QString &pane);
    void setLevel(float level);
    void log(const QString &line) const;
    [[nodiscard]] double secondsSince(qint64 then) const;

    DictationPorts m_ports;
    DictationTiming m_timing;

    bool m_listening = false;
    QString m_problem;
    QString m_speechProblem; // the speaker's, while the strip shows it
    QString m_settingsPane;
    float m_level = 0;
    QString m_base;
    bool m_heard = false;
    float m_peak = 0;
    qint64 m_lastWords = 0;
    QString m_words;
    std::function<void()> m_onFirstWords;
    std::function<void()> m_onNothingSaid;
    qint64 m_began = 0;
    QTimer m_watch;
    qint64 m_lastLoud = 0;
    float m_noiseFloor = 0.03f;
    bool m_warmed = false;
    std::optional<qint64> m_warmStarted;
    QString m_transcript;
    bool m_finalHeard = false;
    bool m_held = false;
    int m_session = 0;
    QPointer<Chat> m_chat;
    bool m_restarted = false;
    bool m_woke = false;
    bool m_followingUp = false;
    std::unique_ptr<AudioInput> m_input;
    std::optional<QString> m_overVoice;
    dictation::Cut m_cut;
    QString m_interruptedSaying;
    QString m_heardOverVoice;
    int m_editedSession = -1; // the capture whose draft the user changed
    QString m_written; // what the dictation last wrote into the chat's draft; empty: nothing yet
    QPointer<Chat> m_reading; // the chat whose typed requests' answers "always" reads
};

} // namespace mivel
