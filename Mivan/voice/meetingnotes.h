#pragma once

// Meeting notes: the microphone ("You") and the sound this computer plays, the other side of a
// call ("Others"), each turned into passages by its own recognizer (PocketSphinx, off the main
// thread); every passage is a line with the moment it was handed over. The lines are held
// here, written whole into one transcript file per meeting in the "meetings" folder of the
// data folder (at every tenth line, at stop and at quit), and copied one by one into the screen
// memory, unless the memory is paused, with secrets redacted (the root hands in how).
//
// There is one recorder for the app (the voice area's). The agent starts and stops it
// (start_meeting_notes, stop_meeting_notes), the status menu does too, and the panel's meeting
// bar shows it and stops it ("Stop & Summarize"). It lives on the main thread.
//
// What the app says itself is left out of "Others": while its own speech plays (and for a short
// tail after, the sound server's latency) the call's sound is heard as silence.
//
// A meeting's file is "yyyy-MM-dd HH.mm <title>.txt"; it never replaces another meeting's file
// (a second meeting with that name in the same minute gets " (2)"), and the title is cut so the
// name (and the writer's temporary name beside it) fits the file system's 255 bytes. A failed write is said: `saveError` and `problem` hold
// it until a write works, and the stop tool reports it.

#include "agent/panel/meetingnotessource.h"
#include "platform/sinkmonitor.h"
#include "platform/soundinput.h"
#include "voice/transcriber.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class MeetingRecognizer;

class MeetingNotes final : public MeetingNotesSource
{
    Q_OBJECT
public:
    using Line = MeetingNotesSource::Line;

    static constexpr auto kYou = "You";
    static constexpr auto kOthers = "Others";
    static constexpr int kSaveEvery = 10;
    // How long after its own speech the call's sound is still taken for it.
    static constexpr std::chrono::milliseconds kOwnSpeechTail{600};

    struct Ports {
        std::function<std::unique_ptr<SoundInput>()> microphone;
        // None: only the microphone is transcribed.
        std::function<std::unique_ptr<SinkMonitor>()> callSound;
        std::function<std::unique_ptr<Transcriber>()> transcriber;
        // The folder the "meetings" folder is in (the data folder).
        QString folder;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        // How long the start waits for the microphone's first sound before it goes on.
        std::chrono::milliseconds microphoneWait{3000};
    };

    // The screen memory, as the root hands it in: whether it is paused, and copying one line
    // (at, meeting title, "speaker: text") into it, redacted and off the main thread.
    struct Memory {
        std::function<bool()> paused;
        std::function<void(const QDateTime &at, const QString &title, const QString &body)> remember;
    };

    explicit MeetingNotes(Ports ports, QObject *parent = nullptr);
    ~MeetingNotes() override;

    void useMemory(Memory memory) { m_memory = std::move(memory); }

    // MeetingNotesSource
    [[nodiscard]] bool active() const override { return m_active; }
    [[nodiscard]] QString title() const override { return m_title; }
    [[nodiscard]] std::optional<QDateTime> started() const override { return m_started; }
    [[nodiscard]] QList<Line> lines() const override { return m_lines; }
    [[nodiscard]] std::optional<QString> problem() const override { return m_problem; }
    [[nodiscard]] std::optional<QString> transcriptPath() const override { return fileURL(); }
    QCoro::Task<void> stop() override;

    // Starts a meeting titled `title` ("Meeting" when none or blank); nothing when one runs. A
    // start or stop still under way is waited for first, so success means a meeting runs. The error, in the user's words, when the speech model or the
    // microphone can't be used; the call's sound failing only sets `problem`.
    QCoro::Task<std::expected<void, QString>> start(std::optional<QString> title);
    // Stops the meeting: the capture ends, the recognizers hand over what they still hold ("You"
    // first), the file is written. The transcript; while nothing runs (or a stop is under way),
    // the current one, changing nothing.
    QCoro::Task<QString> stopNotes();
    // The app quits: the pending words are taken and the file written, waiting for it.
    void quit();

    // The current (or last) meeting's file; none when no meeting started.
    [[nodiscard]] std::optional<QString> fileURL() const;
    // "[<short time>] <speaker>: <text>" per line, joined with "\n".
    [[nodiscard]] QString transcript() const;
    // Writes the file (off the main thread, in order); nothing when there is no file or no line.
    QFuture<std::expected<void, QString>> save();
    // Sound waiting to be decoded, and sound skipped for falling behind, over both sides (16 kHz
    // samples; the log and the benchmark read them).
    [[nodiscard]] qint64 waitingSamples() const;
    [[nodiscard]] qint64 droppedSamples() const;
    // Why the newest write failed; none once one worked.
    [[nodiscard]] std::optional<QString> saveError() const { return m_saveError; }

    // Adds a line when a meeting runs and the trimmed text has two characters or more.
    void append(const QString &speaker, const QString &text);
    // While a meeting runs, drops every line at or after `since`.
    void forget(const QDateTime &since);

    // The app's own speech starts or ends.
    void setOwnSpeech(bool speaking);

    // The file name of a meeting: "yyyy-MM-dd HH.mm <title>.txt", with " (n)" before ".txt" from
    // the second on; "/" made "-", control characters made spaces, the title cut (at a
    // character's end) so the name, and the checked writer's temporary name beside it, fit the
    // file system's 255 bytes.
    [[nodiscard]] static QString fileName(const QDateTime &started, const QString &title, int number = 1);
    static constexpr int kNameBytes = 255 - 8; // as meetingFileName (voice/meetingfile.h)

Q_SIGNALS:
    // Something a start or stop waits for happened.
    void progressed();

private:
    struct Side;
    void setProblem(std::optional<QString> problem);
    void stopCapture();
    void dropRecognizers();
    [[nodiscard]] QString chooseFile() const;
    [[nodiscard]] QByteArray fileText() const;
    [[nodiscard]] bool ownSpeechNow() const;

    Ports m_ports;
    Memory m_memory;
    bool m_active = false;
    bool m_starting = false;
    bool m_stopping = false;
    QString m_title;
    std::optional<QDateTime> m_started;
    QList<Line> m_lines;
    std::optional<QString> m_problem;
    std::optional<QString> m_saveError;
    QString m_file;
    int m_meeting = 0;
    // What the capture of the meeting being started answered.
    std::optional<QString> m_microphoneRefusal;
    bool m_callStarted = false;
    std::optional<QString> m_callRefusal;

    std::unique_ptr<Side> m_you;
    std::unique_ptr<Side> m_others;
    std::unique_ptr<SoundInput> m_microphone;
    std::unique_ptr<SinkMonitor> m_callSound;

    std::atomic<bool> m_ownSpeech{false};
    std::atomic<qint64> m_ownSpeechUntil{0}; // steady clock, ms
    QThreadPool m_writer; // one thread: writes in order
};

} // namespace mivel
