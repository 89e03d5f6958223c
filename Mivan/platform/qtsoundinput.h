#pragma once

// The default microphone through QtMultimedia: a QAudioSource on a thread of its own, asked for
// 16 kHz mono floating-point samples and converted from whatever format the device gives
// (8-, 16- or 32-bit integers or floats, any number of channels, averaged to mono).

#include "platform/soundinput.h"

class QAudioFormat;
#include <QByteArray>

#include <memory>
#include <vector>

class QThread;

namespace mivel {

class QtSoundInput final : public SoundInput
{
public:
    QtSoundInput();
    ~QtSoundInput() override;

    void start(Samples samples, Failed failed) override;
    void stop() override;

    // Mono samples of interleaved frames in `format` (whole frames only; a trailing part is
    // ignored).
    [[nodiscard]] static std::vector<float> monoSamples(const QByteArray &bytes, const QAudioFormat &format);

private:
    struct Worker;
    std::unique_ptr<QThread> m_thread;
    Worker *m_worker = nullptr; // lives on m_thread
};

} // namespace mivel
