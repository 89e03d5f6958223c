#pragma once

// Voice as an area of the root: it makes the one system voice (espeak-ng) and the one `Speaker`
// over it, in the language of the user's locale, and the one `Dictation` with its transcriber
// (PocketSphinx on a thread of its own) over the desktop's default microphone. The root hands
// the speaker's speak, stop and speaking to the conversation area, so every answer's "Read it
// aloud" button (the panel, the chats window, the side chat) reads through it and Escape in the
// panel stops it, and the dictation to the panel (its voice strip, microphone button and the
// warm-up when it opens); a change of the desktop's default microphone starts a listening
// capture again on the new one. The status menu's "Talk by Voice" and Settings › Voice turn voice on
// and off; "Talk by Voice" shows checked only while voice is on and the sound server answers
// (without one, choosing it says why in the panel's voice strip and changes nothing).
// Settings › Voice also chooses when answers are read aloud, the system voice's voice (kept in
// "speak.voice") with a sample to hear it, and the snapping.
//
// The one `SnapListener` listens over the default microphone while "snap.enabled" (off unless
// turned on) and voice are on: started at launch, started and stopped as either setting
// changes, stopped at quit; the shell hands its double snaps to the summoning.
// Listening and speech stop when the app quits.
//
// It also makes the one `MeetingNotes`: the microphone (QtMultimedia) and what this computer
// plays (the sound server's monitor of the default output), each through a PocketSphinx
// recognizer of its own. The agent's start_meeting_notes and stop_meeting_notes drive it, the
// status menu has "Take Meeting Notes" / "Stop Meeting Notes" (a start opens the panel, whose
// meeting bar shows the notes; a start that fails says why in the panel's voice strip), and
// the root hands it to the panel's meeting bar and the screen memory. While notes are taken the
// app is busy for its updater; at quit the notes are written.

#include "app/area.h"
#include "platform/audiodevices.h"
#include "platform/neuralspeech.h"
#include "platform/soundinput.h"
#include "platform/systemvoice.h"
#include "voice/dictationaudio.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include <functional>
#include <memory>

namespace mivel {

class DefaultInputWatch;
class SnapListener;
class Dictation;
class MeetingNotes;
class NaturalVoice;
class SettingsStore;
class Speaker;
class TranscriberThread;

// Where the neural voice's release is fetched from: `given`, else MIVEL_VOICE_RELEASE, else the
// "speak.natural.release" setting, else the public release. A test run (`testRun`) takes only a stand-in on
// this computer, and a closed port on loopback in place of the public release.
[[nodiscard]] QUrl voiceReleaseFolder(const SettingsStore &settings, const QString &given, bool testRun);

class VoiceArea final : public Area
{
public:
    // What the area is made with; each part left empty is the desktop's own (espeak-ng, the
    // sound server's devices, QtMultimedia's microphone).
    struct Parts {
        std::unique_ptr<SystemVoice> voice;
        std::unique_ptr<AudioDevices> devices;
        std::function<std::unique_ptr<SoundInput>()> snapInput;
        std::function<std::unique_ptr<AudioInput>()> dictationInput;
        // The neural voice's runtime (sherpa-onnx when empty) and the folder its release is
        // fetched from (when empty: MIVEL_VOICE_RELEASE, "speak.natural.release", or the public
        // release; in a test run a closed port on loopback instead of the public one).
        std::unique_ptr<NeuralSpeech> neural;
        QString release;
        QString cache; // where the model is kept (the cache folder's "voice" when empty)
    };

    explicit VoiceArea(SettingsStore &settings, Parts parts = {});
    ~VoiceArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("voice"); }
    void addTools(ToolCatalogue &catalogue) override;
    void attach(AreaShell &shell) override;
    [[nodiscard]] QList<AreaMenuItem> menuItems() const override;
    [[nodiscard]] bool busy() const override;
    [[nodiscard]] QList<AreaSettingsTab> settingsTabs() const override;
    [[nodiscard]] QList<AreaStep> steps() override;
    void shutDown() override;

    [[nodiscard]] Speaker &speaker() const { return *m_speaker; }
    [[nodiscard]] Dictation &dictation() const { return *m_dictation; }
    [[nodiscard]] MeetingNotes &meetingNotes() const { return *m_meetings; }
    [[nodiscard]] SnapListener &snapListener() const { return *m_snap; }
    [[nodiscard]] SystemVoice &systemVoice() const { return *m_voice; }
    [[nodiscard]] NaturalVoice &naturalVoice() const { return *m_natural; }
    // The sound server answers (a microphone and speakers can be reached at all).
    [[nodiscard]] bool soundServer() const;
    // "Talk by Voice" can work: it is on and the sound server answers. Snapping follows it.
    [[nodiscard]] bool voiceWorks() const;

    // Said in the voice strip when "Talk by Voice" is chosen without a sound server.
    static constexpr auto kNoSoundServer
        = "Talk by Voice needs the sound server (PulseAudio or PipeWire), and none is running.";

private:
    SettingsStore &m_settings;
    AreaShell *m_shell = nullptr;
    std::unique_ptr<SystemVoice> m_voice;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<NaturalVoice> m_natural;
    std::unique_ptr<Speaker> m_speaker;
    std::unique_ptr<TranscriberThread> m_transcriber;
    std::unique_ptr<Dictation> m_dictation;
    std::unique_ptr<MeetingNotes> m_meetings;
    std::unique_ptr<DefaultInputWatch> m_inputs; // until shut-down
    std::unique_ptr<SnapListener> m_snap;
    bool m_voiceShown = false;   // the menu's last word on "Talk by Voice"
    std::shared_ptr<bool> m_gone = std::make_shared<bool>(false);
    bool m_meetingShown = false; // the menu's last word on the notes
};

} // namespace mivel
