#pragma once

// The file intake's plug-in: the file router over the mail reader's file reading and the locked
// files, the Downloads watcher started with the services, and the scan of Downloads on the
// proactive scheduler's minute (files the watcher's scan skipped as still arriving are looked at
// again there). The first pass of a run also routes again the Downloads files left waiting for
// the AI ("files-waiting.json"): what the router reads on this computer (a statement) needs no
// AI. The root hands it every part it routes to.

#include "app/area.h"
#include "intake/filerouter.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace mivel {

class DownloadsScan;
class DownloadsWatch;
class LockedFiles;
class SettingsStore;

class IntakeArea final : public Area
{
public:
    struct Parts {
        SettingsStore *settings = nullptr;
        FileRouter::Services router;
        // Passwords a list written by an older build kept move to the secret service.
        std::function<QCoro::Task<int>()> takeOverPasswords;
        QString downloads; // the folder watched and scanned
    };

    explicit IntakeArea(Parts parts);
    ~IntakeArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("intake"); }
    // "downloads watch": the watcher starts with the services.
    [[nodiscard]] QList<AreaStep> steps() override;
    // "downloads scan": once a minute.
    [[nodiscard]] QList<AreaRefresh> refreshes() override;
    [[nodiscard]] bool busy() const override { return m_scans > 0; }

    [[nodiscard]] FileRouter &router() { return *m_router; }
    [[nodiscard]] DownloadsScan &scan() { return *m_scan; }
    [[nodiscard]] DownloadsWatch &watch() { return *m_watch; }

    // The user's Downloads folder (the desktop's download folder, else "Downloads" at home).
    [[nodiscard]] static QString downloadsFolder();

private:
    QCoro::Task<void> scanNow();
    // The waiting files of Downloads routed again, each once; how many were read.
    QCoro::Task<int> routeWaitingDownloads();

    Parts m_parts;
    std::unique_ptr<FileRouter> m_router;
    std::unique_ptr<DownloadsScan> m_scan;
    std::unique_ptr<DownloadsWatch> m_watch;
    int m_scans = 0;
    bool m_waitingRouted = false; // the run's first pass routed the waiting Downloads files
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mivel
