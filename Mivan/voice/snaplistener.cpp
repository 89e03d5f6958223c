#include "voice/snaplistener.h"

#include "app/settingsstore.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mivel {
namespace {

double decibels(double ratio)
{
    return 10.0 * std::log10(std::max(ratio, 1e-12));
}

// Frames of a tail window, counted from the onset's frame: 40 to 90 ms on.
constexpr double kTailFrom = 0.040;
constexpr double kTailTo = 0.090;
// How the room's level follows the frames: slowly up (about 0.2 s at 8 ms frames), quickly
// down (about 50 ms), so one sound never hides the next.
constexpr double kBackgroundRise = 0.04;
constexpr double kBackgroundFall = 0.15;

} // namespace

SnapDetector::SnapDetector(int sampleRate)
    : m_rate(std::max(sampleRate, 1000))
    , m_frameLength(std::max(1, static_cast<int>(std::lround(m_rate * kFrameSeconds))))
{
}

std::vector<double> SnapDetector::feed(std::span<const float> samples)
{
    m_found.clear();
    std::size_t at = 0;
    if (!m_partial.empty()) {
        const std::size_t need = static_cast<std::size_t>(m_frameLength) - m_partial.size();
        const std::size_t take = std::min(need, samples.size());
        m_partial.insert(m_partial.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(take));
        at = take;
        if (m_partial.size() < static_cast<std::size_t>(m_frameLength))
            return m_found;
        const std::vector<float> whole = std::move(m_partial);
        m_partial.clear();
        frame(whole);
    }
    while (samples.size() - at >= static_cast<std::size_t>(m_frameLength)) {
        frame(samples.subspan(at, static_cast<std::size_t>(m_frameLength)));
        at += static_cast<std::size_t>(m_frameLength);
    }
    m_partial.assign(samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
    return m_found;
}

void SnapDetector::frame(std::span<const float> samples)
{
    double energy = 0;
    double difference = 0;
    float previous = m_last;
    for (const float sample : samples) {
        const double s = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
        energy += s * s;
        const double d = s - previous;
        difference += d * d;
        previous = static_cast<float>(s);
    }
    m_last = previous;
    energy /= static_cast<double>(samples.size());
    difference /= static_cast<double>(samples.size());
    const qint64 index = m_frames++;
    const double before = m_recent.empty() ? 0.0 : *std::max_element(m_recent.begin(), m_recent.end());
    m_recent.push_back(energy);
    if (m_recent.size() > static_cast<std::size_t>(kQuietFrames))
        m_recent.erase(m_recent.begin());

    if (m_pending) {
        Pending &p = *m_pending;
        const qint64 since = index - p.frame;
        if (since <= 2) {
            p.energy += energy;
            p.difference += difference;
            p.peak = std::max(p.peak, energy);
        }
        const double seconds = static_cast<double>(since) * kFrameSeconds;
        if (seconds >= kTailFrom && seconds < kTailTo) {
            p.tail += energy;
            ++p.tailFrames;
        }
        if (seconds >= kTailTo)
            judge();
        return;
    }

    if (!m_backgroundSet) {
        m_background = energy;
        m_backgroundSet = true;
        return;
    }
    const double background = std::max(m_background, 1e-9);
    const double rise = decibels(energy / background);
    if (energy >= kFloor && rise >= kRiseDb) {
        m_pending = Pending{index, rise, before, energy, difference, energy, 0, 0};
        return;
    }
    m_background += (energy > m_background ? kBackgroundRise : kBackgroundFall) * (energy - m_background);
}

void SnapDetector::judge()
{
    const Pending p = *m_pending;
    m_pending.reset();
    Onset onset;
    onset.at = static_cast<double>(p.frame) * kFrameSeconds;
    onset.riseDb = p.riseDb;
    // The difference filter's gain is 4 sin²(πf/rate): its share of the energy says where the
    // energy lies, whatever the sample rate.
    const double share = std::clamp(p.difference / std::max(p.energy, 1e-12) / 4.0, 0.0, 1.0);
    onset.pitchHz = static_cast<double>(m_rate) / std::numbers::pi * std::asin(std::sqrt(share));
    const double tail = p.tailFrames > 0 ? p.tail / p.tailFrames : p.peak;
    onset.tailDb = decibels(tail / std::max(p.peak, 1e-12));
    // A sound that goes on is the room's level now, so it doesn't start again at every frame.
    m_background = std::max(m_background, tail);
    onset.quietDb = decibels(p.peak / std::max(p.before, 1e-12));
    onset.snap = onset.pitchHz >= kSnapPitchHz && onset.tailDb <= kTailDb && onset.quietDb >= kQuietDb;
    if (m_onsets.size() == 64)
        m_onsets.erase(m_onsets.begin());
    m_onsets.push_back(onset);

    if (!onset.snap) {
        // A sharp sound of another kind in between: the pair must be two snaps alone.
        m_lastSnap.reset();
        return;
    }
    if (onset.at < m_quietUntil)
        return;
    if (m_lastSnap) {
        const double gap = onset.at - *m_lastSnap;
        if (gap >= kMinGap && gap <= kMaxGap) {
            m_found.push_back(onset.at);
            m_lastSnap.reset();
            m_quietUntil = onset.at + kRefractory;
            return;
        }
    }
    m_lastSnap = onset.at;
}

SnapListener::SnapListener(SettingsStore &settings, std::unique_ptr<SoundInput> input,
                           std::function<void(const QString &)> log)
    : m_settings(settings)
    , m_input(std::move(input))
    , m_log(std::move(log))
{
}

SnapListener::~SnapListener()
{
    stop();
}

bool SnapListener::enabled() const
{
    return m_settings.storedBool(QStringLiteral("snap.enabled"), false)
        && storedFlag(QStringLiteral("voice.enabled"), m_settings);
}

void SnapListener::start()
{
    if (m_paused || m_listening || !m_input || !enabled())
        return;
    m_listening = true;
    const quint64 session = ++m_session;
    // The detector is made for the first samples' rate and only used on the input's thread.
    auto detector = std::make_shared<std::shared_ptr<SnapDetector>>();
    m_input->start(
        [this, detector, session](std::span<const float> samples, int rate) {
            if (!*detector || (*detector)->sampleRate() != rate)
                *detector = std::make_shared<SnapDetector>(rate);
            for (const double at : (*detector)->feed(samples))
                QMetaObject::invokeMethod(this, [this, at, session] { heard(at, session); }, Qt::QueuedConnection);
        },
        [this, session](const QString &reason) {
            QMetaObject::invokeMethod(
                this,
                [this, session, reason] {
                    if (session != m_session || !m_listening)
                        return;
                    m_listening = false;
                    m_input->stop();
                    if (m_log)
                        m_log(QStringLiteral("snap: can't listen for snaps: ") + reason);
                },
                Qt::QueuedConnection);
        });
    if (m_log)
        m_log(QStringLiteral("snap: listening for a double snap"));
}

void SnapListener::stop()
{
    ++m_session;
    if (!m_listening)
        return;
    m_listening = false;
    if (m_input)
        m_input->stop();
}

void SnapListener::pause()
{
    m_paused = true;
    stop();
}

void SnapListener::resume()
{
    m_paused = false;
    start();
}

void SnapListener::heard(double at, quint64 session)
{
    if (session != m_session || !m_listening)
        return;
    if (m_quietUntil.isValid() && QDateTime::currentDateTimeUtc() < m_quietUntil) {
        if (m_log)
            m_log(QStringLiteral("snap: a double snap while snaps are silenced, ignored"));
        return;
    }
    if (m_log)
        m_log(QStringLiteral("snap: double snap heard at %1 s").arg(at, 0, 'f', 2));
    if (onSnap)
        onSnap();
}

} // namespace mivel
