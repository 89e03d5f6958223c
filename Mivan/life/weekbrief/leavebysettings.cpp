#include "life/weekbrief/leavebysettings.h"

#include "app/desktopclock.h"
#include "app/settingsstore.h"
#include "app/skeletondate.h"
#include "life/homeaddress.h"
#include "life/weekbrief/leaveby.h"
#include "life/weekbrief/leavebygeocoder.h"
#include "platform/filepicker.h"
#include "platform/routinorouteplanner.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>

#include <cmath>

namespace mivel {

LeaveBySettings::LeaveBySettings(SettingsStore &settings, HomeAddressStore *home, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_home(home)
{
    connect(&m_settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (key == QLatin1String(lifekeys::kRoutingFolder) || key == QLatin1String(lifekeys::kGeocoder))
            Q_EMIT changed();
    });
}

LeaveBySettings::~LeaveBySettings() = default;

QString LeaveBySettings::routingFolder() const
{
    return m_settings.stringValue(QString::fromLatin1(lifekeys::kRoutingFolder));
}

QString LeaveBySettings::geocoder() const
{
    return m_settings.stringValue(QString::fromLatin1(lifekeys::kGeocoder));
}

QString LeaveBySettings::folderLine() const
{
    const QString folder = routingFolder();
    const RoutingFolderState state = routingFolderState(folder);
    switch (state.kind) {
    case RoutingFolderState::Kind::Unset:
        return QStringLiteral("No routing folder is set, so no time to leave is worked out.");
    case RoutingFolderState::Kind::Missing:
        return QStringLiteral("This folder doesn't exist any more, so no time to leave is worked out.");
    case RoutingFolderState::Kind::Unreadable:
        return QStringLiteral("Mivel can't read this folder, so no time to leave is worked out.");
    case RoutingFolderState::Kind::Empty:
        return QStringLiteral("No routing data here yet, so no time to leave is worked out: run planetsplitter --dir=%1 "
                              "extract.osm.pbf.")
            .arg(folder);
    case RoutingFolderState::Kind::Ready:
        break;
    }
    const QDateTime made = state.made.toLocalTime();
    return QStringLiteral("Routing data of %1 from %2.")
        .arg(QLocale().formattedDataSize(state.bytes, 1, QLocale::DataSizeTraditionalFormat), mediumDayText(made.date(), QLocale()));
}

QString LeaveBySettings::setRoutingFolder(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("file:")))
        t = QUrl(t).toLocalFile();
    if (!t.isEmpty()) {
        if (!QDir::isAbsolutePath(t))
            return QStringLiteral("A folder's whole path, starting with /.");
        if (!QFileInfo(t).isDir())
            return QStringLiteral("There is no folder at %1.").arg(t);
        t = QDir::cleanPath(t);
    }
    if (t != routingFolder())
        m_settings.setValue(QString::fromLatin1(lifekeys::kRoutingFolder), t);
    Q_EMIT changed();
    return {};
}

QString LeaveBySettings::setRoutingFolderUrl(const QUrl &folder)
{
    if (!folder.isLocalFile())
        return QStringLiteral("A folder on this computer.");
    return setRoutingFolder(folder.toLocalFile());
}

QString LeaveBySettings::setGeocoder(const QString &text)
{
    const std::expected<QUrl, QString> endpoint = geocoderEndpoint(text);
    if (!endpoint)
        return endpoint.error();
    const QString t = text.trimmed();
    if (t != geocoder())
        m_settings.setValue(QString::fromLatin1(lifekeys::kGeocoder), t);
    return {};
}

QString LeaveBySettings::homeLine() const
{
    const QString address = m_home ? m_home->address().trimmed() : QString();
    if (address.isEmpty())
        return QStringLiteral("Set your home address under Live parcel tracking: routes start there.");
    if (const std::optional<std::pair<double, double>> point = parseLatLon(address))
        return QStringLiteral("Routes start at %1, %2, your home address.")
            .arg(QLocale::c().toString(point->first, 'f', 5), QLocale::c().toString(point->second, 'f', 5));
    const std::expected<QUrl, QString> endpoint = geocoderEndpoint(geocoder());
    if (endpoint && !endpoint->isEmpty())
        return QStringLiteral("Routes start where the geocoder at %1 finds your home address; the address is sent there when a flight's drive is worked out.")
            .arg(endpoint->host());
    return QStringLiteral("Write your home address as \"lat,lon\" (for example 41.90, 12.50), or set a geocoder below "
                          "to find the street address.");
}

void LeaveBySettings::refresh()
{
    Q_EMIT changed();
}

void LeaveBySettings::told(const std::expected<RouteDrive, QString> &drive, const QDateTime &when)
{
    if (drive)
        m_lastRoute = QStringLiteral("Last route, at %1: %2 min and %3 km by car from home to the airport.")
                          .arg(clockText(when.toLocalTime().time()))
                          .arg(qint64(drive->seconds) / 60)
                          .arg(QLocale().toString(drive->kilometres, 'f', 1));
    else
        m_lastRoute = QStringLiteral("Last route, at %1: none. %2").arg(clockText(when.toLocalTime().time()), drive.error());
    Q_EMIT changed();
}

void LeaveBySettings::chooseFolder(QWindow *window)
{
    if (!m_picker) {
        Q_EMIT chooseFolderHere();
        return;
    }
    m_picking.remove_if([](const QCoro::Task<void> &t) { return t.isReady(); });
    if (!m_picking.empty())
        return;
    m_picking.push_back(pick(pickerParent(window)));
}

QCoro::Task<void> LeaveBySettings::pick(QString parentWindow)
{
    QPointer<LeaveBySettings> self(this);
    FilePickRequest request;
    request.title = QStringLiteral("Routing folder");
    request.acceptLabel = QStringLiteral("Use this folder");
    request.folders = true;
    request.multiple = false;
    std::shared_ptr<FilePicker> picker = m_picker;
    const FilePickAnswer answer = co_await picker->pick(request, parentWindow);
    if (!self)
        co_return;
    if (answer.kind == FilePickAnswer::Kind::Chosen && !answer.paths.isEmpty())
        (void)setRoutingFolder(answer.paths.first());
    else if (answer.kind == FilePickAnswer::Kind::Unavailable)
        Q_EMIT chooseFolderHere();
}

} // namespace mivel
