#pragma once

// The finger-snap listener: the microphone analysed by our own code, so a double finger snap
// summons the assistant. A snap is a sharp, short, high-pitched click: its sound jumps well above
// the room's level within one 8 ms frame, most of its energy lies high in the spectrum, and it is
// gone again within about 40 ms. Claps are lower and ring longer; speech rises more slowly and
// goes on (a "t" or "k" starts as sharply, but a vowel follows). Two snaps 0.15 to 0.8 s apart are
// a double snap. Silence before the snap matters as much: a "t" at a word's end can look like a
// snap, but it follows the word.
//
// `SnapDetector` is the pure analysis over samples; `SnapListener` runs it over the microphone
// on a thread of its own and calls `onSnap` on the main thread.

#include "platform/soundinput.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace mivel {

class SettingsStore;

class SnapDetector
{
public:
    // What the analysis found of one sharp sound, for the log and for tuning.
    struct Onset {
        double at = 0;        // seconds since the first sample fed
        double riseDb = 0;    // how far the sound jumped above the room's level
        double quietDb = 0;   // its peak above the loudest frame of the 96 ms before it
        double pitchHz = 0;   // where its energy lies (a centroid from the difference energy)
        double tailDb = 0;    // how far it had fallen 40 to 90 ms later (negative: quieter)
        bool snap = false;    // it has a snap's shape
    };

    explicit SnapDetector(int sampleRate);

    // Analyses more mono samples (full scale ±1). Returns the times (seconds since the first
    // sample) at which a double snap was complete; usually none.
    std::vector<double> feed(std::span<const float> samples);

    // Every sharp sound judged so far (kept for the last 64).
    [[nodiscard]] const std::vector<Onset> &onsets() const { return m_onsets; }

    [[nodiscard]] int sampleRate() const { return m_rate; }

    // Thresholds.
    static constexpr double kFrameSeconds = 0.008;
    static constexpr double kRiseDb = 15.0;         // above the room's level
    static constexpr double kFloor = 1e-5;          // the quietest onset's frame energy (−50 dBFS)
    static constexpr double kQuietDb = 25.0;        // the peak against the 96 ms before
    static constexpr int kQuietFrames = 12;
    static constexpr double kSnapPitchHz = 1800.0;
    static constexpr double kTailDb = -14.0;        // energy 40 to 90 ms on, against the peak
    static constexpr double kMinGap = 0.15;         // seconds between the two snaps
    static constexpr double kMaxGap = 0.8;
    static constexpr double kRefractory = 1.0;      // after a double snap

private:
    void frame(std::span<const float> samples);
    void judge();

    int m_rate;
    int m_frameLength;
    std::vector<float> m_partial;
    float m_last = 0; // the sample before the current frame, for the difference filter
    qint64 m_frames = 0;
    double m_background = 0;
    std::vector<double> m_recent; // the energies of the last kQuietFrames frames, oldest first
    bool m_backgroundSet = false;

    // The onset being followed until its tail can be judged.
    struct Pending {
        qint64 frame = 0;
        double riseDb = 0;
        double before = 0; // the loudest frame of the kQuietFrames before
        double energy = 0; // over the first three frames
        double difference = 0;
        double peak = 0;
        double tail = 0;
        int tailFrames = 0;
    };
    std::optional<Pending> m_pending;
    std::optional<double> m_lastSnap;
    double m_quietUntil = 0;
    std::vector<double> m_found;
    std::vector<Onset> m_onsets;
};

// Listens for double finger snaps while "snap.enabled" and voice ("voice.enabled") are both on.
class SnapListener final : public QObject
{
    Q_OBJECT

public:
    // `input` is the microphone (made by the root); `log` writes a line of the voice log.
    SnapListener(SettingsStore &settings, std::unique_ptr<SoundInput> input, std::function<void(const QString &)> log);
    ~SnapListener() override;

    // Called on the main thread when a double snap is heard.
    std::function<void()> onSnap;

    // Starts listening when snapping and voice are on and it is not paused; logs why not when the
    // microphone can't be opened.
    void start();
    // Stops listening.
    void stop();
    // Marks the listener paused and stops listening; `start` does nothing until it is resumed.
    void pause();
    // Clears the pause and starts again.
    void resume();
    [[nodiscard]] bool paused() const { return m_paused; }
    [[nodiscard]] bool listening() const { return m_listening; }

    // Snaps heard before this moment are ignored.
    void setQuietUntil(const QDateTime &until) { m_quietUntil = until; }
    [[nodiscard]] QDateTime quietUntil() const { return m_quietUntil; }

    // Whether the settings let it listen.
    [[nodiscard]] bool enabled() const;

private:
    void heard(double at, quint64 session);

    SettingsStore &m_settings;
    std::unique_ptr<SoundInput> m_input;
    std::function<void(const QString &)> m_log;
    bool m_paused = false;
    bool m_listening = false;
    QDateTime m_quietUntil;
    quint64 m_session = 0;
    std::shared_ptr<SnapDetector> m_detector; // only touched on the input's thread while listening
};

} // namespace mivel
