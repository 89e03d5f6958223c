#include "platform/portalfilepicker.h"

#include "platform/portalrequest.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>


namespace mivel {

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.portal.FileChooser");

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
    PortalFilters filters;
    for (const FilePickRequest::Filter &f : request.filters) {
        PortalFilter pf{f.name, {}};
        for (const QString &type : f.mimeTypes)
            pf.patterns.append(PortalPattern{1, type});
        for (const QString &pattern : f.patterns)
            pf.patterns.append(PortalPattern{0, pattern});
        filters.append(pf);
    }
    QVariantMap options{{QStringLiteral("handle_token"), token}, {QStringLiteral("modal"), true}};
    if (request.save) {
        if (!request.currentName.isEmpty())
            options.insert(QStringLiteral("current_name"), request.currentName);
        if (!request.currentFolder.isEmpty()) // a byte string ending in a zero byte
            options.insert(QStringLiteral("current_folder"), QFile::encodeName(request.currentFolder) + '\0');
    } else {
        options.insert(QStringLiteral("multiple"), request.multiple);
        if (request.folders)
            options.insert(QStringLiteral("directory"), true);
    }
    if (!request.acceptLabel.isEmpty())
        options.insert(QStringLiteral("accept_label"), request.acceptLabel);
    if (!filters.isEmpty()) {
        options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filters.first()));
    }
    QVariantList arguments;
    arguments << parentWindow << request.title << options;
    const auto answer = co_await portal::request(m_bus, kInterface, request.save ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"), arguments, token,
                                                 kCallTimeout,
                                                 std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerTimeout));
    if (!answer && answer.error().kind == portal::RequestFailure::Kind::CallFailed)
        co_return FilePickAnswer{}; // no portal, or no chooser behind it
    if (!self || !answer || answer->code != 0)
        co_return FilePickAnswer{FilePickAnswer::Kind::Cancelled, {}};
    const QStringList paths = localFilePaths(urisOf(answer->results.value(QStringLiteral("uris"))));
    if (paths.isEmpty())
        co_return FilePickAnswer{FilePickAnswer::Kind::Cancelled, {}};
    co_return FilePickAnswer{FilePickAnswer::Kind::Chosen, paths};
}

} // namespace mivel

