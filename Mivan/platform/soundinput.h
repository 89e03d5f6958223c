#pragma once

// The microphone as a stream of mono samples for our own analysis (the snap listener).

#include <QString>

#include <functional>
#include <span>

namespace mivel {

class SoundInput
{
public:
    // Mono samples at full scale ±1 and their sample rate.
    using Samples = std::function<void(std::span<const float> samples, int sampleRate)>;
    // Why the microphone could not be opened or stopped delivering, as a sentence for the log.
    using Failed = std::function<void(const QString &reason)>;

    virtual ~SoundInput() = default;

    // Opens the default microphone without waiting for it; `samples` and `failed` are then called
    // on the input's own thread until `stop`. Starting a started input restarts it.
    virtual void start(Samples samples, Failed failed) = 0;
    // Closes the microphone; no call of the callbacks runs after it returns.
    virtual void stop() = 0;
};

} // namespace mivel
