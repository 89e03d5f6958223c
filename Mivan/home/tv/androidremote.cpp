#include "home/tv/androidremote.h"

#include "home/tv/protobuf.h"
#include "home/tv/tvidentity.h"
#include "platform/signalwait.h"

#include <cmath>

namespace mivel::tv {

namespace {
// The presses of one change: a volume further away is said, not claimed (TVDone).
constexpr qint64 kMostPresses = 40;
} // namespace

namespace {
using Clock = std::chrono::steady_clock;
std::chrono::milliseconds until(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now());
}
} // namespace


QCoro::Task<TVResult<AndroidTVDriver::Opened>> AndroidTVDriver::open(TVConnection tv, TVContext context)
{
    if (!isLocalNetworkHost(tv.host, context.policy))
        co_return std::unexpected(TVError::notLocal());
    const std::optional<int> testPort = context.testPort(tv);
    if (testPort && (*testPort < 0 || *testPort > 65535))
        co_return std::unexpected(TVError::notAnswering());
    const quint16 port = quint16(testPort.value_or(6466));
    std::optional<TVStream::Tls> tls;
    if (!testPort || context.testTLS(tv)) {
        const std::optional<ClientIdentity> identity = co_await connectionIdentity(tv, context.secrets);
        if (!identity || !tv.pin)
            co_return std::unexpected(TVError::pairAgain());
        tls = TVStream::Tls{identity->key, identity->certificate, tv.pin, {}};
    }
    const TVResult<QString> address = co_await resolveHomeHost(tv.host, context.policy);
    if (!address)
        co_return std::unexpected(address.error());
    auto stream = std::make_unique<TVStream>(*address, port, tls, context.policy);
    const TVResult<void> started = co_await stream->start(std::chrono::seconds(4));
    if (!started)
        co_return std::unexpected(started.error());
    co_return Opened{std::move(stream)};
}

QCoro::Task<TVResult<AndroidTVDriver::Reading>> AndroidTVDriver::readState(TVStream *stream)
{
    Reading reading;
    const auto first = Clock::now() + std::chrono::seconds(6);
    while (!reading.on) {
        if (Clock::now() >= first)
            co_return std::unexpected(TVError::notAnswering());
        const TVResult<TVChunk> got = co_await stream->message(until(first));
        if (!got)
            co_return std::unexpected(got.error());
        if (!got->bytes)
            co_return std::unexpected(TVError::notAnswering());
        if (const auto answer = reply(*got->bytes, reading)) {
            const TVResult<void> sent = co_await stream->send(*answer);
            if (!sent)
                co_return std::unexpected(sent.error());
        }
    }
    const auto second = Clock::now() + std::chrono::milliseconds(500);
    while (!reading.volumeKnown) {
        if (Clock::now() >= second)
            break;
        const TVResult<TVChunk> got = co_await stream->message(until(second));
        if (!got)
            co_return std::unexpected(got.error());
        if (!got->bytes)
            break;
        if (const auto answer = reply(*got->bytes, reading)) {
            const TVResult<void> sent = co_await stream->send(*answer);
            if (!sent)
                co_return std::unexpected(sent.error());
        }
    }
    co_return reading;
}

QCoro::Task<TVResult<void>> AndroidTVDriver::press(std::uint64_t key, qint64 times, TVStream *stream)
{
    const qint64 n = std::clamp<qint64>(times, 0, kMostPresses);
    for (qint64 i = 0; i < n; ++i) {
        const TVResult<void> sent = co_await stream->send(keyPress(key));
        if (!sent)
            co_return std::unexpected(sent.error());
        co_await SignalWait::after(std::chrono::milliseconds(120));
    }
    co_return {};
}

QCoro::Task<TVResult<TVState>> AndroidTVDriver::state(TVConnection tv, TVContext context) const
{
    TVResult<Opened> opened = co_await open(tv, context);
    if (!opened)
        co_return std::unexpected(opened.error());
    std::unique_ptr<TVStream> stream = std::move(opened->stream);
    const TVResult<Reading> reading = co_await readState(stream.get());
    stream->cancel();
    if (!reading)
        co_return std::unexpected(reading.error());
    TVState state;
    state.on = reading->on;
    state.volume = volumePercent(*reading);
    co_return state;
}

QCoro::Task<TVResult<TVDone>> AndroidTVDriver::send(TVChange change, TVConnection tv, TVContext context) const
{
    switch (change.kind) {
    case TVChange::Kind::level:
    case TVChange::Kind::targetTemp:
    case TVChange::Kind::mode:
    case TVChange::Kind::lock:
        co_return std::unexpected(TVError::cant(cantDoThat()));
    default:
        break;
    }
    TVResult<Opened> opened = co_await open(tv, context);
    if (!opened) {
        if (change.kind == TVChange::Kind::power && change.on) {
            const TVResult<void> woken = co_await wakeTV(tv, std::chrono::seconds(8), context);
            if (!woken)
                co_return std::unexpected(woken.error());
            co_return TVDone{};
        }
        co_return std::unexpected(opened.error());
    }
    std::unique_ptr<TVStream> stream = std::move(opened->stream);
    const TVResult<Reading> reading = co_await readState(stream.get());
    if (!reading) {
        stream->cancel();
        co_return std::unexpected(reading.error());
    }
    TVResult<void> pressed;
    TVDone done;
    switch (change.kind) {
    case TVChange::Kind::power:
        if (reading->on != std::optional<bool>(change.on))
            pressed = co_await press(Power, 1, stream.get());
        break;
    case TVChange::Kind::volume: {
        if (!reading->volumeKnown) {
            stream->cancel();
            co_return std::unexpected(TVError::cant(QStringLiteral("This TV didn't say its volume.")));
        }
        const auto target = roundedWhole(double(reading->maximum) * (change.number / 100.0));
        if (!target || reading->level > std::uint64_t(std::numeric_limits<qint64>::max())) {
            stream->cancel();
            co_return std::unexpected(TVError::cant(QStringLiteral("Volume is 0 to 100.")));
        }
        const qint64 steps = *target - qint64(reading->level);
        if (steps > 0)
            pressed = co_await press(VolumeUp, steps, stream.get());
        else if (steps < 0)
            pressed = co_await press(VolumeDown, -steps, stream.get());
        if (std::abs(steps) > kMostPresses) {
            // Only so many presses go at once: the answer says where the volume went.
            Reading reached = *reading;
            reached.level = std::uint64_t(qint64(reading->level) + (steps > 0 ? kMostPresses : -kMostPresses));
            const auto percent = volumePercent(reached);
            done.said = QStringLiteral("The TV's volume went to %1 %, not %2 %: Mivel presses the volume key at most %3 times at once.")
                            .arg(percent ? QString::number(*percent) : QStringLiteral("?"))
                            .arg(change.number)
                            .arg(kMostPresses);
        }
        break;
    }
    case TVChange::Kind::volumeStep:
        if (change.steps > 0)
            pressed = co_await press(VolumeUp, change.steps, stream.get());
        else if (change.steps < 0)
            pressed = co_await press(VolumeDown, -(change.steps + 1) + 1, stream.get());
        if (change.steps > kMostPresses || change.steps < -kMostPresses)
            done.said = QStringLiteral("The TV's volume went %1 %2 steps, not %3: Mivel presses the volume key at most %2 times at once.")
                            .arg(change.steps > 0 ? QStringLiteral("up") : QStringLiteral("down"))
                            .arg(kMostPresses)
                            .arg(change.steps > 0 ? change.steps : -change.steps);
        break;
    case TVChange::Kind::input:
        pressed = co_await press(TVInput, 1, stream.get());
        // The remote's input key steps to the next input; it can't pick one by name. No name is
        // the page's "Change on TV".
        done.said = change.text.isEmpty()
                        ? QStringLiteral("Pressed the TV's input button once: choose the input on the TV's screen.")
                        : QStringLiteral("Pressed the TV's input button once; this TV can't be switched to %1 by name, "
                                         "so choose it on the TV's screen.")
                              .arg(change.text);
        break;
    default:
        break;
    }
    if (!pressed) {
        stream->cancel();
        co_return std::unexpected(pressed.error());
    }
    co_await SignalWait::after(std::chrono::milliseconds(200));
    stream->cancel();
    co_return done;
}

} // namespace mivel::tv
