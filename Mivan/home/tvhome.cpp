#include "home/tvhome.h"

#include "app/log.h"
#include "home/homestore.h"

#include <QPointer>

namespace mivel {

TVHomeBackend::TVHomeBackend(tv::TVBackend &tvs)
    : m_tvs(tvs)
{
}

QString TVHomeBackend::id() const
{
    return QString::fromLatin1(tv::TVBackend::kID);
}

HomeDevice TVHomeBackend::homeDevice(const tv::TVDevice &tv)
{
    HomeDevice device;
    device.id = tv.id;
    device.name = tv.name;
    device.room = tv.room;
    device.kind = homeKindRaw(HomeKind::Tv);
    device.backend = QString::fromLatin1(tv::TVBackend::kID);
    if (tv.state) {
        HomeState state;
        state.on = tv.state->on;
        state.volume = tv.state->volume;
        state.inputs = tv.state->inputs;
        device.state = state;
    }
    device.lastSeen = tv.lastSeen;
    // Reported exactly: the store takes a device's `unreachable` as its backend gives it.
    device.unreachable = tv.unreachable ? std::optional<bool>(true) : std::nullopt;
    return device;
}

tv::TVChange TVHomeBackend::tvChange(const HomeChange &change)
{
    using K = HomeChange::Kind;
    switch (change.kind) {
    case K::Power:
        return tv::TVChange::power(change.on);
    case K::Level:
        return tv::TVChange::level(change.number);
    case K::TargetTemp:
        return {tv::TVChange::Kind::targetTemp, false, change.number, 0, {}};
    case K::Mode:
        return {tv::TVChange::Kind::mode, false, 0, 0, change.text};
    case K::Volume:
        return tv::TVChange::volume(change.number);
    case K::VolumeStep:
        return tv::TVChange::volumeStep(change.steps);
    case K::Input:
        return tv::TVChange::input(change.text);
    case K::Lock:
        return tv::TVChange::lock();
    }
    return tv::TVChange::power(change.on);
}

QCoro::Task<QList<HomeDevice>> TVHomeBackend::devices()
{
    const QList<tv::TVDevice> tvs = co_await m_tvs.devices();
    QList<HomeDevice> out;
    out.reserve(tvs.size());
    for (const tv::TVDevice &tv : tvs)
        out.append(homeDevice(tv));
    co_return out;
}

QCoro::Task<std::expected<HomeDone, ToolError>> TVHomeBackend::send(HomeDevice device, HomeChange change)
{
    const tv::TVResult<tv::TVDone> done = co_await m_tvs.send(device.id, tvChange(change));
    if (!done)
        co_return std::unexpected(ToolError{done.error().message()});
    co_return HomeDone{done->said};
}

QCoro::Task<std::expected<void, QString>> TVHomeBackend::forget(HomeDevice device)
{
    const auto forgotten = co_await m_tvs.forget(device.id);
    if (!forgotten)
        logLine(QStringLiteral("Home: the TV %1 wasn't forgotten (%2)").arg(device.name, forgotten.error()));
    co_return forgotten;
}

tv::SavedDevices savedInHome(const HomeStore &store)
{
    return [&store](const QString &id) -> std::optional<tv::SavedDevice> {
        for (const HomeDevice &device : store.devices()) {
            if (device.id == id)
                return tv::SavedDevice{device.name, device.room, device.lastSeen};
        }
        return std::nullopt;
    };
}

} // namespace mivel
