#pragma once

// The agent's three home tools: home_status reads the home, home_set changes ordinary devices
// (lights, plugs, fans, blinds, air conditioners, thermostats, TVs), and home_secure is the only
// way to act on what keeps the home safe (locks, alarms, cameras, the garage, the oven), and
// only to lock them or switch them off. Devices are found by name in the saved list; changes go
// through the hub. Everything is off while "home.enabled" is.

#include "agent/tools/mivantool.h"
#include "home/homebackend.h"
#include "home/homedevice.h"

#include <functional>
#include <memory>

namespace mivel {

class HomeStore;
class SettingsStore;

struct HomeToolServices {
    HomeStore *store = nullptr;
    std::function<bool()> enabled;
    // Sends a change through the hub (on the main thread).
    std::function<QCoro::Task<std::expected<HomeDone, ToolError>>(HomeDevice, HomeChange)> send;
};

// The device the "device" argument names, or the sentence why none.
[[nodiscard]] std::expected<HomeDevice, ToolError> findHomeDevice(const ToolArguments &arguments,
                                                                  const HomeToolServices &services);
// home_status's object for one device.
[[nodiscard]] QJsonObject homeStatusSummary(const HomeDevice &device);
// {"done": "<name> <summary>"}
[[nodiscard]] ToolReply homeDoneReply(const HomeDevice &device, const HomeChange &change, const QString &said = {});

class HomeStatus final : public MivanTool
{
public:
    explicit HomeStatus(HomeToolServices services);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    HomeToolServices m_services;
};

class HomeSet final : public MivanTool
{
public:
    explicit HomeSet(HomeToolServices services);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] std::expected<std::optional<ConfirmRequest>, ToolError>
    confirmation(const ToolArguments &arguments) const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;
    [[nodiscard]] std::expected<std::pair<HomeDevice, HomeChange>, ToolError> target(const ToolArguments &arguments) const;

private:
    HomeToolServices m_services;
};

class HomeSecure final : public MivanTool
{
public:
    explicit HomeSecure(HomeToolServices services);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] std::expected<std::optional<ConfirmRequest>, ToolError>
    confirmation(const ToolArguments &arguments) const override;
    [[nodiscard]] std::optional<QString> mustAskReason(const ToolArguments &arguments) const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;
    [[nodiscard]] std::expected<std::pair<HomeDevice, HomeChange>, ToolError> target(const ToolArguments &arguments) const;

private:
    HomeToolServices m_services;
};

// home_status, home_set, home_secure.
[[nodiscard]] QList<ToolPtr> homeTools(const HomeToolServices &services);

} // namespace mivel
