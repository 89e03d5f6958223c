#pragma once

// The settings of the leave-for-the-airport times, for the Life settings tab: the routing folder
// ("life.routingFolder", the folder planetsplitter wrote, chosen with the desktop's folder
// chooser or typed), the geocoder's search address ("life.geocoder", empty as it ships), and
// lines saying what the folder holds, where routes start from and how the last route went.

#include "platform/routeplanner.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <expected>
#include <list>
#include <memory>

class QWindow;

namespace mivel {

class FilePicker;
class HomeAddressStore;
class SettingsStore;

namespace lifekeys {
inline constexpr auto kRoutingFolder = "life.routingFolder";
}

class LeaveBySettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString routingFolder READ routingFolder NOTIFY changed)
    Q_PROPERTY(QString geocoder READ geocoder NOTIFY changed)
    // What the folder holds, or that without data no time to leave is worked out.
    Q_PROPERTY(QString folderLine READ folderLine NOTIFY changed)
    // "" before the first route of this run, else how it went.
    Q_PROPERTY(QString lastRoute READ lastRoute NOTIFY changed)
public:
    LeaveBySettings(SettingsStore &settings, HomeAddressStore *home, QObject *parent = nullptr);
    ~LeaveBySettings() override;

    [[nodiscard]] QString routingFolder() const;
    [[nodiscard]] QString geocoder() const;
    [[nodiscard]] QString folderLine() const;
    [[nodiscard]] QString lastRoute() const { return m_lastRoute; }

    // Stores the folder (a path or a file: URL; empty: none) when it is an existing folder and
    // answers "", else stores nothing and answers what is wrong.
    Q_INVOKABLE QString setRoutingFolder(const QString &text);
    Q_INVOKABLE QString setRoutingFolderUrl(const QUrl &folder);
    // Stores the geocoder's search address when geocoderEndpoint takes it ("", or the problem).
    Q_INVOKABLE QString setGeocoder(const QString &text);
    // Where routes start: the home address as coordinates, through the geocoder, or what is
    // missing.
    Q_INVOKABLE [[nodiscard]] QString homeLine() const;
    // Reads the folder again (the tab calls it when shown: planetsplitter may have run since).
    Q_INVOKABLE void refresh();
    // The desktop's folder chooser over `window`; where none answers, chooseFolderHere.
    Q_INVOKABLE void chooseFolder(QWindow *window);
    void useFilePicker(std::shared_ptr<FilePicker> picker) { m_picker = std::move(picker); }

    // A route planned for the leave-by times (the planner's answer, at `when`).
    void told(const std::expected<RouteDrive, QString> &drive, const QDateTime &when);

Q_SIGNALS:
    void changed();
    // No desktop chooser answered: the tab shows its own folder dialog.
    void chooseFolderHere();

private:
    QCoro::Task<void> pick(QString parentWindow);

    SettingsStore &m_settings;
    HomeAddressStore *m_home = nullptr;
    std::shared_ptr<FilePicker> m_picker;
    std::list<QCoro::Task<void>> m_picking;
    QString m_lastRoute;
};

} // namespace mivel
