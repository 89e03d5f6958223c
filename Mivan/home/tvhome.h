#pragma once

// The paired TVs as one of the hub's backends (id "tv"): the TV side's list, changes and
// forgetting, in the home's own values. A TV keeps the name and room the user gave it in the
// home store; a TV that didn't answer is reported unreachable with no state (unknown, never off).

#include "home/homebackend.h"
#include "home/tv/tvbackend.h"

namespace mivel {

class HomeStore;

class TVHomeBackend final : public HomeBackend
{
public:
    explicit TVHomeBackend(tv::TVBackend &tvs);

    [[nodiscard]] QString id() const override;
    QCoro::Task<QList<HomeDevice>> devices() override;
    QCoro::Task<std::expected<HomeDone, ToolError>> send(HomeDevice device, HomeChange change) override;
    QCoro::Task<std::expected<void, QString>> forget(HomeDevice device) override;

    // The home's view of one TV, and the TV side's form of one change.
    [[nodiscard]] static HomeDevice homeDevice(const tv::TVDevice &tv);
    [[nodiscard]] static tv::TVChange tvChange(const HomeChange &change);

private:
    tv::TVBackend &m_tvs;
};

// What the TV side reads of the home store: the name, room and last sighting the store keeps
// for a device, read under the store's lock.
[[nodiscard]] tv::SavedDevices savedInHome(const HomeStore &store);

} // namespace mivel
