#pragma once

// The agent's tools for what comes into the health record from files: import_lab_report (a
// blood-test PDF, scan or photo read on this computer), save_lab_results (results the AI read
// itself), health_dashboard (opens the health page and sums up the record), lab_history (one
// test over time) and import_apple_health (the phone's health export),
// and the lab reports' file route (reports from mail attachments, Downloads and the life page's
// drops: read on this computer first, before the AI sees them).
//
// import_lab_report reads only PDFs and pictures outside hidden folders and secret places, by
// real path; import_apple_health never walks the disk or the home folder. The reading and every
// save run off the main thread; a failed save is the tool's error, nothing stored is lost.

#include "agent/tools/mivantool.h"
#include "healthimport/markerlookup.h"
#include "healthstore/healthrecords.h"
#include "mail/filereading.h"
#include "platform/textrecognizer.h"

#include <QDateTime>
#include <QFuture>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace mivel::health {

class HealthStore;

// The work the tools start on worker threads, stopped and waited for when the area shuts down.
class ImportWork
{
public:
    // Whether the area asked the work to stop.
    [[nodiscard]] const std::atomic<bool> &stopping() const { return m_stop; }
    // Keeps `future` until it ends (or shutDown waits for it).
    void track(QFuture<void> future);
    // Asks every running import to stop, then waits for them.
    void shutDown();

private:
    std::atomic<bool> m_stop{false};
    QMutex m_lock;
    QList<QFuture<void>> m_running;
};

struct HealthImportEnv {
    // The one health store, asked for when a tool first needs it (it loads on first use).
    std::function<HealthStore &()> store;
    QString home;
    QString dataFolder; // where "lab-inbox" lives
    std::shared_ptr<TextRecognizer> recognizer;
    std::shared_ptr<ImportWork> work = std::make_shared<ImportWork>();
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // Holds the area busy while an import runs (none: nothing held).
    std::function<std::shared_ptr<void>()> holdBusy;
    // Told after results were stored (the health views reload); from any thread.
    std::function<void()> changed;
    // Opens the dashboard at its health page, with the key of a lab marker to focus (none: the
    // page as it is); from any thread (it hops to the window's own). None: nothing opens.
    std::function<void(std::optional<QString> focus)> openHealthPage;
};

inline constexpr int kLabRowsForAutomatic = 3;
inline constexpr qsizetype kLabTextForAI = 18000;
// The export's window: 400 days.
inline constexpr qint64 kExportWindowSeconds = 34560000;

// import_lab_report, save_lab_results, health_dashboard, lab_history, import_apple_health.
[[nodiscard]] QList<ToolPtr> healthImportTools(const HealthImportEnv &env);

// "LDL cholesterol 162 mg/dL (high, ref < 115)".
[[nodiscard]] QString markerStatusText(const LabMarker &marker);

// Why import_lab_report won't read `path` (already made absolute; links resolved here): not a
// PDF or picture, in a hidden folder, in a secret place, not a regular file. None: it may.
[[nodiscard]] std::optional<QString> labReportRefusal(const QString &path, const QString &home);

// The file route of lab reports: a report whose text gives three results or more is stored at
// once (before the AI reads the file: `routeUnread`), with the outcome `Lab`; one read as a lab
// report by the AI that still doesn't give three is `LabNeedsYou`.
class LabFileRoute final : public FileRoute
{
public:
    explicit LabFileRoute(HealthImportEnv env);
    QCoro::Task<std::optional<FileRouteOutcome>> route(FileReading reading) override;
    QCoro::Task<std::optional<FileRouteOutcome>> routeUnread(FileReading reading) override;

private:
    HealthImportEnv m_env;
};

} // namespace mivel::health
