#include "platform/atspiaccessibility.h"

#include "platform/dbuscall.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QPointer>

namespace mivel {
namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kDocument = QStringLiteral("org.a11y.atspi.Document");
const AccessibleRef kRoot{QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")};
constexpr uint kStateActive = 1; // ATSPI_STATE_ACTIVE
// Browsers and office suites name the document's address "DocURL"; WebKit names it "URI".
const QStringList kDocumentAttributes{QStringLiteral("DocURL"), QStringLiteral("URI")};

QDBusMessage methodCall(const AccessibleRef &element, const QString &interface, const QString &method)
{
    return QDBusMessage::createMethodCall(element.service, element.path, interface, method);
}

} // namespace

QList<AccessibleRef> accessibleRefs(const QVariant &answer)
{
    QList<AccessibleRef> result;
    if (!answer.canConvert<QDBusArgument>())
        return result;
    const QDBusArgument arg = answer.value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::ArrayType)
        return result;
    arg.beginArray();
    while (!arg.atEnd()) {
        QString service;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> service >> path;
        arg.endStructure();
        result.append({service, path.path()});
    }
    arg.endArray();
    return result;
}

AtspiAccessibility::AtspiAccessibility(QDBusConnection sessionBus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(sessionBus), QStringLiteral("mivel-a11y-"), kCallTimeout)
{
}

AtspiAccessibility::~AtspiAccessibility() = default;

QCoro::Task<QList<AccessibleRef>> AtspiAccessibility::childrenOn(QDBusConnection bus, AccessibleRef element)
{
    auto reply = co_await dbus::call(bus, methodCall(element, kAccessible, QStringLiteral("GetChildren")), kCallTimeout);
    if (!reply)
        co_return QList<AccessibleRef>{};
    co_return accessibleRefs(dbus::firstArgument(*reply).value_or(QVariant()));
}

QCoro::Task<bool> AtspiAccessibility::isActive(QDBusConnection bus, AccessibleRef element)
{
    auto reply = co_await dbus::call(bus, methodCall(element, kAccessible, QStringLiteral("GetState")), kCallTimeout);
    if (!reply)
        co_return false;
    QList<uint> words;
    const QVariant first = dbus::firstArgument(*reply).value_or(QVariant());
    if (first.canConvert<QDBusArgument>())
        first.value<QDBusArgument>() >> words;
    else
        words = first.value<QList<uint>>();
    co_return !words.isEmpty() && (words.first() & (1u << kStateActive));
}

QCoro::Task<QString> AtspiAccessibility::name(QDBusConnection bus, AccessibleRef element)
{
    auto value = co_await dbus::property(bus, element.service, element.path, kAccessible, QStringLiteral("Name"),
                                         kCallTimeout);
    co_return value ? value->toString() : QString();
}

QCoro::Task<qint32> AtspiAccessibility::processOf(QDBusConnection bus, QString service)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("GetConnectionUnixProcessID"));
    message << service;
    auto reply = co_await dbus::call(bus, message, kCallTimeout);
    if (!reply)
        co_return 0;
    co_return qint32(dbus::firstArgument(*reply).value_or(QVariant()).toUInt());
}

QCoro::Task<std::optional<ActiveFrame>> AtspiAccessibility::activeFrame(qint32 pid)
{
    QPointer self(this);
    auto connection = co_await m_bus.connection();
    if (!self || !connection)
        co_return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    const QList<AccessibleRef> apps = co_await childrenOn(*connection, kRoot);
    int appsSeen = 0;
    for (const AccessibleRef &app : apps) {
        if (!self || ++appsSeen > kMostApplications || clock.elapsed() > kSearchLimit.count())
            break;
        qint32 appPid = 0;
        if (pid != 0) {
            appPid = co_await processOf(*connection, app.service);
            if (appPid != pid)
                continue;
        }
        const QList<AccessibleRef> frames = co_await childrenOn(*connection, app);
        int framesSeen = 0;
        for (const AccessibleRef &frame : frames) {
            if (!self || ++framesSeen > kMostFrames || clock.elapsed() > kSearchLimit.count())
                break;
            const bool active = co_await isActive(*connection, frame);
            if (!self)
                co_return std::nullopt;
            if (!active)
                continue;
            ActiveFrame found;
            found.frame = frame;
            found.pid = appPid;
            if (found.pid == 0)
                found.pid = co_await processOf(*connection, app.service);
            found.appName = co_await name(*connection, app);
            found.title = co_await name(*connection, frame);
            co_return found;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AtspiAccessibility::documentUrl(AccessibleRef frame)
{
    QPointer self(this);
    auto connection = co_await m_bus.connection();
    if (!self || !connection)
        co_return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    // Breadth first: the document is usually a few levels under the window.
    QList<std::pair<AccessibleRef, int>> queue{{frame, 0}};
    int visited = 0;
    while (!queue.isEmpty() && visited < kMostDocumentNodes && clock.elapsed() < kSearchLimit.count()) {
        const auto [node, depth] = queue.takeFirst();
        ++visited;
        auto interfaces = co_await dbus::call(*connection, methodCall(node, kAccessible, QStringLiteral("GetInterfaces")),
                                              kCallTimeout);
        if (!self)
            co_return std::nullopt;
        if (interfaces && dbus::firstArgument(*interfaces).value_or(QVariant()).toStringList().contains(kDocument)) {
            for (const QString &attribute : kDocumentAttributes) {
                QDBusMessage message = methodCall(node, kDocument, QStringLiteral("GetAttributeValue"));
                message << attribute;
                auto value = co_await dbus::call(*connection, message, kCallTimeout);
                if (!self)
                    co_return std::nullopt;
                const QString text = value ? dbus::firstArgument(*value).value_or(QVariant()).toString() : QString();
                if (!text.isEmpty())
                    co_return text;
            }
        }
        if (depth < kDeepestDocument) {
            const QList<AccessibleRef> children = co_await childrenOn(*connection, node);
            for (const AccessibleRef &child : children)
                queue.append({child, depth + 1});
        }
    }
    co_return std::nullopt;
}

QCoro::Task<QList<AccessibleRef>> AtspiAccessibility::children(AccessibleRef element)
{
    QPointer self(this);
    auto connection = co_await m_bus.connection();
    if (!self || !connection)
        co_return {};
    co_return co_await childrenOn(*connection, element);
}

} // namespace mivel
