#include "platform/portalfilepicker.h"

#include "platform/dbuscall.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>

#include <QCoro/QCoroSignal>

#include <memory>

namespace mivel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// One pattern of a portal filter: (0, "*.csv") for a name pattern, (1, "text/csv") for a type.
struct PortalPattern {
    uint kind = 0;
    QString pattern;
};
struct PortalFilter {
    QString name;
    QList<PortalPattern> patterns;
};
using PortalFilters = QList<PortalFilter>;

QDBusArgument &operator<<(QDBusArgument &argument, const PortalPattern &p)
{
    argument.beginStructure();
    argument << p.kind << p.pattern;
    argument.endStructure();
    return argument;
}
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalPattern &p)
{
    argument.beginStructure();
    argument >> p.kind >> p.pattern;
    argument.endStructure();
    return argument;
}
QDBusArgument &operator<<(QDBusArgument &argument, const PortalFilter &f)
{
    argument.beginStructure();
    argument << f.name << f.patterns;
    argument.endStructure();
    return argument;
}
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalFilter &f)
{
    argument.beginStructure();
    argument >> f.name >> f.patterns;
    argument.endStructure();
    return argument;
}

// Receives one Request's Response signal.
class ResponseCatcher : public QObject
{
    Q_OBJECT
public:
    uint code = 2;
    QVariantMap results;
public Q_SLOTS:
    void onResponse(uint responseCode, const QVariantMap &responseResults)
    {
        code = responseCode;
        results = responseResults;
        Q_EMIT received();
    }
Q_SIGNALS:
    void received();
};

QStringList urisOf(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>()) {
        QStringList list;
        value.value<QDBusArgument>() >> list;
        return list;
    }
    return value.toStringList();
}

} // namespace

} // namespace mivel

Q_DECLARE_METATYPE(mivel::PortalPattern)
Q_DECLARE_METATYPE(mivel::PortalFilter)

namespace mivel {

PortalFilePicker::PortalFilePicker(QDBusConnection sessionBus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(sessionBus))
{
    qDBusRegisterMetaType<PortalPattern>();
    qDBusRegisterMetaType<QList<PortalPattern>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<PortalFilters>();
}

QCoro::Task<FilePickAnswer> PortalFilePicker::pick(FilePickRequest request, QString parentWindow)
{
    QPointer self(this);
    if (!m_bus.isConnected())
        co_return FilePickAnswer{};
    const QString token = QStringLiteral("mivelpick%1n%2").arg(QRandomGenerator::global()->generate()).arg(++m_tokens);
    // Listen on the request's path before asking, or a quick answer would be missed.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    QString path = kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    auto catcher = std::make_unique<ResponseCatcher>();
    const char *slot = SLOT(onResponse(uint, QVariantMap));
    m_bus.connect(kService, path, kRequest, QStringLiteral("Response"), catcher.get(), slot);

    PortalFilters filters;
    for (const FilePickRequest::Filter &f : request.filters) {
        PortalFilter pf{f.name, {}};
        for (const QString &type : f.mimeTypes)
            pf.patterns.append(PortalPattern{1, type});
        for (const QString &pattern : f.patterns)
            pf.patterns.append(PortalPattern{0, pattern});
        filters.append(pf);
    }
    QVariantMap options{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("multiple"), request.multiple},
                        {QStringLiteral("modal"), true}};
    if (!filters.isEmpty()) {
        options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filters.first()));
    }
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("OpenFile"));
    message.setArguments({parentWindow, request.title, options});
    const auto reply = co_await dbus::call(m_bus, message, kCallTimeout);
    if (!self)
        co_return FilePickAnswer{};
    if (!reply) {
        m_bus.disconnect(kService, path, kRequest, QStringLiteral("Response"), catcher.get(), slot);
        co_return FilePickAnswer{}; // no portal, or no chooser behind it
    }
    // Portals older than the predictable handle answer with another path.
    if (auto handle = dbus::firstArgument(*reply); handle && !handle->value<QDBusObjectPath>().path().isEmpty()
        && handle->value<QDBusObjectPath>().path() != path) {
        m_bus.disconnect(kService, path, kRequest, QStringLiteral("Response"), catcher.get(), slot);
        path = handle->value<QDBusObjectPath>().path();
        m_bus.connect(kService, path, kRequest, QStringLiteral("Response"), catcher.get(), slot);
    }
    const auto answered = co_await qCoro(catcher.get(), &ResponseCatcher::received,
                                         std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerTimeout));
    if (!self)
        co_return FilePickAnswer{FilePickAnswer::Kind::Cancelled, {}};
    m_bus.disconnect(kService, path, kRequest, QStringLiteral("Response"), catcher.get(), slot);
    if (!answered || catcher->code != 0)
        co_return FilePickAnswer{FilePickAnswer::Kind::Cancelled, {}};
    const QStringList paths = localFilePaths(urisOf(catcher->results.value(QStringLiteral("uris"))));
    if (paths.isEmpty())
        co_return FilePickAnswer{FilePickAnswer::Kind::Cancelled, {}};
    co_return FilePickAnswer{FilePickAnswer::Kind::Chosen, paths};
}

} // namespace mivel

#include "portalfilepicker.moc"
