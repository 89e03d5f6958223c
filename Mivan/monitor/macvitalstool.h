#pragma once

// "mac_vitals": what the computer is doing right now, for the AI engine: load, memory and swap,
// memory pressure, GPU, heat, free disk, battery, the apps using the most (helpers counted with
// their app), the development servers left listening and what keeps the computer awake, with the
// diagnosis as its summary. One fresh sample and one or two server scans per call (two, a second
// apart, when the watcher's last scan is more than 30 s old, so CPU figures mean something);
// safe, read-only, asks nothing. The reply is one line of JSON with sorted keys.

#include "agent/tools/mivantool.h"
#include "monitor/devserverrows.h"
#include "monitor/macsnapshot.h"

#include <QJsonObject>
#include <QPointer>
#include <QSet>

namespace mivel {

class DevServerWatch;
class MacMonitor;

// The reply object for one snapshot, the idle set and the servers of a scan at `now` (seconds
// since 1970).
[[nodiscard]] QJsonObject vitalsObject(const MacSnapshot &snapshot, const QSet<QString> &idle,
                                       const QList<DevServer> &servers = {}, double now = 0);

class MacVitalsTool final : public MivanTool
{
public:
    // `servers`: none, the app's one watcher; `clock`: none, the system's (seconds since 1970).
    explicit MacVitalsTool(MacMonitor &monitor, DevServerWatch *servers = nullptr, std::function<double()> clock = {});
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

private:
    QPointer<MacMonitor> m_monitor;
    DevServerWatch *m_servers;
    std::function<double()> m_clock;
};

} // namespace mivel
