#include "home/tv/androidremote.h"

#include "home/tv/protobuf.h"
#include "home/tv/tvidentity.h"
#include "platform/signalwait.h"

#include <cmath>

namespace mivel::tv {

namespace {
using Clock = std::chrono::steady_clock;
std::chrono::milliseconds until(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now());
}
} // namespace

QByteArray AndroidTVDriver::keyPress(std::uint64_t key)
{
    return pb::field(10, pb::field(1, key) + pb::field(2, std::uint64_t(3)));
}

std::optional<QByteArray> AndroidTVDriver::reply(const QByteArray &message, Reading &reading)
{
    const pb::Message m = pb::decode(message);
    if (m.contains(1)) {
        const QByteArray device = pb::field(3, std::uint64_t(1)) + pb::field(4, QByteArrayLiteral("1"))
                                  + pb::field(5, QByteArrayLiteral("atvremote")) + pb::field(6, QByteArrayLiteral("1.0.0"));
        return pb::field(1, pb::field(1, std::uint64_t(99)) + pb::field(2, device));
    }
    if (m.contains(2))
        return pb::field(2, pb::field(1, std::uint64_t(99)));
    if (const auto ping = pb::bytes(m, 8))
        return pb::field(9, pb::field(1, pb::number(pb::decode(*ping), 1).value_or(0)));
    if (const auto power = pb::bytes(m, 40)) {
        const auto on = pb::number(pb::decode(*power), 1);
        reading.on = on.has_value() && *on != 0;
    }
    if (const auto volume = pb::bytes(m, 50)) {
        const pb::Message v = pb::decode(*volume);
        const auto maximum = pb::number(v, 6);
        if (maximum && *maximum != 0) {
            reading.maximum = *maximum;
            reading.level = pb::number(v, 7).value_or(0);
            reading.volumeKnown = true;
        }
    }
    return std::nullopt;
}

std::optional<double> AndroidTVDriver::volumePercent(const Reading &reading)
{
    if (!reading.volumeKnown || reading.maximum == 0)
        return std::nullopt;
    const auto whole = roundedWhole(double(reading.level) / double(reading.maximum) * 100.0);
    return whole ? std::optional<double>(double(*whole)) : std::nullopt;
}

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
    const qint64 n = std::clamp<qint64>(times, 0, 40);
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
        break;
    }
    case TVChange::Kind::volumeStep:
        if (change.steps > 0)
            pressed = co_await press(VolumeUp, change.steps, stream.get());
        else if (change.steps < 0)
            pressed = co_await press(VolumeDown, -(change.steps + 1) + 1, stream.get());
        break;
    case TVChange::Kind::input:
        pressed = co_await press(TVInput, 1, stream.get());
        // The remote's input key steps to the next input; it can't pick one by name.
        done.said = QStringLiteral("Pressed the TV's input button once; this TV can't be switched to %1 by name, "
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
