#pragma once

// system_status: how the computer is doing (battery, free disk space, the apps using the most
// processor time and memory, total memory, uptime), shown as a list card.
//
// Processor use is measured, not read: the processes' run times in /proc are sampled twice,
// half a second apart, so a figure is what an app uses now (procps' pcpu is the average over
// the process's whole life). Processes are grouped by their program's name, so an app's many
// processes count as one.

#include "agent/tools/mivantool.h"
#include "platform/batterystatus.h"

#include <QHash>
#include <QList>

#include <chrono>

namespace mivel {

// Where the figures are read, and how far apart the two samplings are.
struct SystemStatusPlaces {
    QString proc = QStringLiteral("/proc");
    QString root = QStringLiteral("/"); // whose file system is "the disk"
    std::chrono::milliseconds interval{500};
};

class SystemStatus final : public MivanTool
{
public:
    // One process at one sampling.
    struct Sample {
        qint64 pid = 0;
        QString name;
        quint64 ticks = 0; // user and system time, in clock ticks
        double mb = 0;     // resident memory in MB (1024 * 1024 bytes)
    };
    // One app's share: the processes of one name added up.
    struct Group {
        QString name;
        double cpu = 0; // percent of one processor
        double mb = 0;
    };
    using Where = SystemStatusPlaces;

    explicit SystemStatus(BatteryStatus &battery, Where where = Where());

    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // Every process of `procFolder` that could be read.
    [[nodiscard]] static QList<Sample> sampleProcesses(const QString &procFolder);
    // The text of /proc/<pid>/stat as user + system ticks; none when it doesn't parse.
    [[nodiscard]] static std::optional<quint64> statTicks(const QByteArray &stat);
    // The name a process is counted under: its program file's name from the command line when
    // that is a plain path, else the kernel's short name; " Helper" and what follows is cut.
    [[nodiscard]] static QString processName(const QByteArray &cmdline, const QString &comm);
    // Groups of the processes of `after`, their processor use measured against `before` over
    // `seconds`; a process not in `before` counts its ticks since the first sampling as none.
    [[nodiscard]] static QList<Group> groups(const QList<Sample> &before, const QList<Sample> &after, double seconds,
                                             long ticksPerSecond);
    // "45s", "12m", "3h", "3h 20m", "2d 4h".
    [[nodiscard]] static QString uptimeText(double seconds);
    // The battery's card subtitle: "Charging", "On battery · 412 cycles", "Plugged in".
    [[nodiscard]] static QString batteryText(const BatteryReading &battery);
    // A memory figure in mebibytes as the card shows it, 1024 to a unit: "412.9 MB", "1.5 GB".
    [[nodiscard]] static QString memoryText(double mb);

private:
    BatteryStatus &m_battery;
    Where m_where;
};

} // namespace mivel
