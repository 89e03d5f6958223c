#include "monitor/macdiagnosis.h"

#include "monitor/monitortexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mivel {

bool isOwnOrSystemApp(const AppUsage &app)
{
    return app.id == QLatin1String("system") || app.id == QLatin1String("kernel_task") || app.id == QLatin1String("other-users") ||
           app.name.startsWith(QLatin1String("Mivel"), Qt::CaseInsensitive);
}

void sortAppsByMemory(QList<AppUsage> &apps)
{
    std::stable_sort(apps.begin(), apps.end(), [](const AppUsage &a, const AppUsage &b) { return a.memory > b.memory; });
}

long long machineShare(double percentOfOneCore, qsizetype cores)
{
    const double share = percentOfOneCore / double(std::max<qsizetype>(cores, 1));
    return std::isfinite(share) ? std::llround(share) : 0;
}

long long roundedPercent(double fraction)
{
    return std::llround(fraction * 100.0);
}

QString MacDiagnosis::busiestSentence(const AppUsage &app, qsizetype cores)
{
    return QStringLiteral(" %1 is the busiest, at %2% of the processor.").arg(app.name).arg(machineShare(app.cpu, cores));
}

QString MacDiagnosis::gpuText(double gpu)
{
    return QStringLiteral(", GPU %1%").arg(roundedPercent(gpu));
}

MacDiagnosis MacDiagnosis::diagnose(const MacSnapshot &s, const QSet<QString> &idle, const QList<DevServer> &servers, double now)
{
    QList<AppUsage> candidates;
    for (const AppUsage &app : s.apps) {
        if (!isOwnOrSystemApp(app))
            candidates.append(app);
    }
    QList<AppUsage> byMemory = candidates;
    sortAppsByMemory(byMemory);
    const AppUsage *busiest = nullptr;
    for (const AppUsage &app : candidates) {
        if (!busiest || app.cpu > busiest->cpu)
            busiest = &app;
    }

    MacDiagnosis d;
    for (const AppUsage &app : byMemory) {
        if (d.suggestions.size() == 2)
            break;
        if (s.front && *s.front == app.id)
            continue;
        if (!idle.contains(app.id) || app.memory <= 700'000'000 || !app.bundlePath)
            continue;
        d.suggestions.append({QStringLiteral("Quit ") + app.name,
                              gigabytesText(app.memory) + QStringLiteral(", idle in the background"),
                              Suggestion::Quit{app.id}});
    }

    // Servers idle for more than two hours; never one systemd keeps running.
    for (const DevServer &server : servers) {
        if (d.suggestions.size() == 2)
            break;
        if (server.service || !server.idleSince)
            continue;
        const double idleSeconds = now - *server.idleSince;
        if (!(idleSeconds > 7200))
            continue;
        QStringList ports;
        for (const int port : server.ports)
            ports.append(QString::number(port));
        const QString idleText = hoursDeltaText(idleSeconds / 3600.0);
        d.suggestions.append({QStringLiteral("Stop ") + server.command + QStringLiteral(" in ") + server.project,
                              ports.isEmpty() ? QStringLiteral("Idle for ") + idleText
                                              : QStringLiteral("Port ") + ports.join(QStringLiteral(", ")) + QStringLiteral(", idle for ") + idleText,
                              Suggestion::StopServer{server.pid, server.startTime}});
    }

    QStringList biggest;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, byMemory.size()); ++i)
        biggest.append(byMemory[i].name + QStringLiteral(" (") + gigabytesText(byMemory[i].memory) + QLatin1Char(')'));

    const bool warningSwap = s.pressure == MacSnapshot::Pressure::Warning && s.swapUsed > 4'000'000'000ULL;
    if (s.thermal == Thermal::Serious || s.thermal == Thermal::Critical) {
        d.headline = QStringLiteral("Your computer is running hot");
        d.tone = Tone::Bad;
        d.detail = QStringLiteral("It's slowing itself down to cool off.");
        if (busiest)
            d.detail += busiestSentence(*busiest, s.cores.size());
    } else if (s.pressure == MacSnapshot::Pressure::Critical || warningSwap) {
        d.headline = QStringLiteral("Your computer is short of memory");
        d.tone = s.pressure == MacSnapshot::Pressure::Critical ? Tone::Bad : Tone::Watch;
        d.detail = gigabytesText(s.memoryUsed) + QStringLiteral(" of ") + gigabytesText(s.memoryTotal) +
                   QStringLiteral(" in use, and ") + gigabytesText(s.swapUsed) +
                   QStringLiteral(" spilled to disk, which slows everything. ") + biggest.join(QStringLiteral(" and ")) +
                   QStringLiteral(" hold the most.");
    } else if (s.cpu >= 0.8 && busiest) {
        d.headline = QStringLiteral("Your computer is working hard");
        d.tone = Tone::Watch;
        d.detail = QStringLiteral("%1% of the processor is busy; %2 uses the most (%3%).")
                       .arg(roundedPercent(s.cpu))
                       .arg(busiest->name)
                       .arg(machineShare(busiest->cpu, s.cores.size()));
    } else if (s.diskTotal >= 1 && s.diskFree <= 14'999'999'999LL) {
        d.headline = QStringLiteral("Almost out of space");
        d.tone = Tone::Bad;
        d.detail = QString::number(s.diskFree / 1'000'000'000LL) +
                   QStringLiteral(" GB left. Below about 10 GB, the system slows down and updates can fail.");
    } else if (s.battery && !s.battery->plugged && s.battery->watts && *s.battery->watts > 18) {
        d.headline = QStringLiteral("The battery is draining fast");
        d.tone = Tone::Watch;
        char watts[32];
        std::snprintf(watts, sizeof watts, "%.0f", *s.battery->watts);
        d.detail = QStringLiteral("About %1 W going out%2.")
                       .arg(QLatin1String(watts),
                            busiest ? QStringLiteral(" — ") + busiest->name + QStringLiteral(" is the busiest") : QString());
    } else {
        d.headline = QStringLiteral("Running smoothly");
        d.tone = Tone::Good;
        d.detail = QStringLiteral("%1% CPU, ").arg(roundedPercent(s.cpu)) + gigabytesText(s.memoryUsed) + QStringLiteral(" of ") +
                   gigabytesText(s.memoryTotal) + QStringLiteral(" memory") + (s.gpu ? gpuText(*s.gpu) : QString()) +
                   QStringLiteral(". Nothing needs you.");
    }
    return d;
}

} // namespace mivel
