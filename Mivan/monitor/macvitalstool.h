#pragma once

// "mac_vitals": what the computer is doing right now, for the AI engine: load, memory and swap,
// memory pressure, GPU, heat, free disk, battery, the apps using the most (helpers counted with
// their app) and what keeps the computer awake, with the diagnosis as its summary. One fresh
// sample per call; safe, read-only, asks nothing. The reply is one line of JSON with sorted keys.

#include "agent/tools/mivantool.h"
#include "monitor/macsnapshot.h"

#include <QJsonObject>
#include <QPointer>
#include <QSet>

namespace mivel {

class MacMonitor;

// The reply object for one snapshot and the idle set.
[[nodiscard]] QJsonObject vitalsObject(const MacSnapshot &snapshot, const QSet<QString> &idle);

class MacVitalsTool final : public MivanTool
{
public:
    explicit MacVitalsTool(MacMonitor &monitor);
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

private:
    QPointer<MacMonitor> m_monitor;
};

} // namespace mivel
