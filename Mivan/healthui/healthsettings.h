#pragma once

// Settings › Health: the wearables' connections and the sources of the health numbers.
//
// Per wearable (WHOOP, Fitbit): the set-up guide, the Client ID and secret of the user's own
// app, Connect (the browser sign-in, then the first 30 days when the syncs are there) and
// Disconnect, with one line for the last action and whether the service turned the sign-in's
// renewal down. Sources: for each category with data from more than one source in 60 days, the
// primary source or automatic; one source is named without a choice; a chosen source that lacks
// some of the category's measures says who supplies them ("… doesn't measure … — that comes
// from …"). A choice is written at once and read by every view of the per-day values.

#include "healthstore/healthrecords.h"

#include <QObject>
#include <QSet>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace mivel {
class SettingsStore;
}
namespace mivel::health {
class HealthStore;
}
namespace mivel::signin {
class WearableAuth;
}

namespace mivel::health {

// An import of the phone's health export under way: its end (the line to show, or the error)
// and how far it has read (0…1; none while the size isn't known; from any thread).
struct ExportRun {
    QCoro::Task<std::expected<QString, QString>> done;
    std::function<std::optional<double>()> share;
};

class HealthSettingsSection : public QObject
{
    Q_OBJECT
    // [{key, label, clientID, hasSecret, secretRequired, connected, refused, busy, message,
    //   failed, steps, site, siteTitle}]
    Q_PROPERTY(QVariantList services READ services NOTIFY changed)
    // [{key, title, single, name, items: [{text, value}], selected, missing}]
    Q_PROPERTY(QVariantList sources READ sources NOTIFY changed)
    Q_PROPERTY(QString sourcesCaption READ sourcesCaption CONSTANT)
    // The phone's health export ("Import Health export…"): {available, busy, progress (0…1, -1
    // while its size isn't known), message, failed}.
    Q_PROPERTY(QVariantMap healthExport READ healthExport NOTIFY healthExportChanged)
    // Whether "Health dashboard" › "Open" has a page to open.
    Q_PROPERTY(bool canOpenDashboard READ canOpenDashboard CONSTANT)
    // "Read new files on their own": "files.auto", else the older "health.detect", else on.
    Q_PROPERTY(bool filesAutomatic READ filesAutomatic WRITE setFilesAutomatic NOTIFY filesAutomaticChanged)

public:
    struct Services {
        SettingsStore *settings = nullptr;
        std::function<HealthStore &()> store;
        QList<signin::WearableAuth *> wearables;
        // The first import after a connect (none: nothing is imported yet).
        std::function<QCoro::Task<std::expected<void, QString>>(QString key)> firstSync;
        // Held while a connect and its first import run (an update waits for it).
        std::function<std::shared_ptr<void>()> holdBusy;
        std::function<void(const QUrl &)> openSite;
        // Opens the health page of the dashboard; none: no "Health dashboard" row.
        std::function<void()> openDashboard;
        // Told after the user changed a source choice.
        std::function<void()> picksChanged;
        // Imports the phone's health export at a path (export.zip, export.xml or its folder) off
        // the main thread; none: no import offered.
        std::function<ExportRun(QString path)> importExport;
        // The last import's outcome (text, failed), kept by the area across openings of the
        // settings window; none: no import yet.
        std::function<std::optional<std::pair<QString, bool>>()> lastImport;
    };

    explicit HealthSettingsSection(Services services, QObject *parent = nullptr);
    ~HealthSettingsSection() override;

    [[nodiscard]] QVariantList services() const { return m_services; }
    [[nodiscard]] QVariantList sources() const { return m_sources; }
    [[nodiscard]] static QString sourcesCaption();

    Q_INVOKABLE void reload();
    Q_INVOKABLE void setClientID(const QString &key, const QString &typed);
    Q_INVOKABLE void setSecret(const QString &key, const QString &typed);
    Q_INVOKABLE void connectService(const QString &key);
    Q_INVOKABLE void disconnectService(const QString &key);
    Q_INVOKABLE void openGuide(const QString &key);
    [[nodiscard]] bool canOpenDashboard() const { return static_cast<bool>(m_parts.openDashboard); }
    Q_INVOKABLE void openDashboard();
    [[nodiscard]] bool filesAutomatic() const;
    void setFilesAutomatic(bool on);
    // Puts the guide's redirect address on the clipboard; its button then reads "Copied".
    Q_INVOKABLE void copyAddress(const QString &key);
    // `value` empty: automatic.
    Q_INVOKABLE void setPick(const QString &category, const QString &value);
    // "Import Health export…" with the file the user chose; nothing while an import runs.
    Q_INVOKABLE void importHealthExport(const QUrl &file);
    [[nodiscard]] QVariantMap healthExport() const;

    // Waits for the connects running now (tests).
    QCoro::Task<void> settled();

    // The sources rows for `metrics` and `workouts` at `now` with the user's `picks`.
    [[nodiscard]] static QVariantList sourceRows(const QList<DailyMetric> &metrics,
                                                 const QList<Workout> &workouts,
                                                 const std::map<QString, QString> &picks, const QDateTime &now);

Q_SIGNALS:
    void changed();
    void healthExportChanged();
    void filesAutomaticChanged();

private:
    struct Status {
        bool busy = false;
        QString message;
        bool failed = false;
    };
    [[nodiscard]] signin::WearableAuth *wearable(const QString &key) const;
    QCoro::Task<void> runConnect(QPointer<HealthSettingsSection> self, signin::WearableAuth *auth);
    QCoro::Task<void> runImport(QPointer<HealthSettingsSection> self, QString path);
    void readProgress();

    Services m_parts;
    QVariantList m_services;
    QVariantList m_sources;
    // One sign-in at a time: whether either service is connecting now.
    [[nodiscard]] bool signingIn() const;
    std::map<QString, Status> m_status;
    QSet<QString> m_copied; // the guides whose address was copied
    int m_running = 0;
    Status m_import;
    double m_importShare = -1;
    std::function<std::optional<double>()> m_importRead;
    QTimer m_importTimer; // reads the import's progress while it runs
};

} // namespace mivel::health
