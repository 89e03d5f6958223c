#pragma once

// The verdict on one snapshot: what is wrong right now, how worrying it is, and at most two
// things the user can do (quit a large app that sits idle in the background, stop a development
// server idle for more than two hours). Pure.

#include "monitor/devserverrows.h"
#include "monitor/macsnapshot.h"

#include <QSet>
#include <QString>

#include <variant>

namespace mivel {

struct MacDiagnosis {
    enum class Tone { Good, Watch, Bad };
    struct Suggestion {
        struct Quit {
            QString appID;
            bool operator==(const Quit &) const = default;
        };
        // The server of a scan: its pid and its start time (clock ticks after boot), so the stop
        // reaches that process only.
        struct StopServer {
            std::int32_t pid = 0;
            std::uint64_t startTime = 0;
            bool operator==(const StopServer &) const = default;
        };
        struct StopContainer {
            QString id;
            bool operator==(const StopContainer &) const = default;
        };
        using Action = std::variant<Quit, StopServer, StopContainer>;
        QString title;
        QString detail;
        Action action;
        bool operator==(const Suggestion &) const = default;
    };

    QString headline;
    QString detail;
    Tone tone = Tone::Good;
    QList<Suggestion> suggestions;
    bool operator==(const MacDiagnosis &) const = default;

    // `idle`: idleInBackground of the recent snapshots; `servers`: the watcher's latest, with
    // `now` (seconds since 1970) to tell how long each has been idle.
    [[nodiscard]] static MacDiagnosis diagnose(const MacSnapshot &snapshot, const QSet<QString> &idle,
                                               const QList<DevServer> &servers = {}, double now = 0);
    // " Editor is the busiest, at 187% CPU."
    [[nodiscard]] static QString busiestSentence(const AppUsage &app, qsizetype cores);
    // ", GPU 35%"
    [[nodiscard]] static QString gpuText(double gpu);
};

// The system's own entries and the app itself, which the diagnosis and the alerts never name.
[[nodiscard]] bool isOwnOrSystemApp(const AppUsage &app);
// By memory, largest first (stable).
void sortAppsByMemory(QList<AppUsage> &apps);
// A machine share (0 to 1) as a whole percent, halves away from zero.
[[nodiscard]] long long roundedPercent(double fraction);
// An app's CPU (percent of one core, summed over its processes) as a whole percent of the whole
// machine, the scale of the machine's own figure: 350 on 8 cores is 44.
[[nodiscard]] long long machineShare(double percentOfOneCore, qsizetype cores);

} // namespace mivel
