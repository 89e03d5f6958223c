#include "platform/atspiautomation.h"

#include "platform/dbuscall.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QPointer>
#include <QUuid>

#include <charconv>

namespace mivel {
namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kAction = QStringLiteral("org.a11y.atspi.Action");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
const QString kEditableText = QStringLiteral("org.a11y.atspi.EditableText");
const QString kValue = QStringLiteral("org.a11y.atspi.Value");
const AccessibleRef kRegistryRoot{QStringLiteral("org.a11y.atspi.Registry"),
                                  QStringLiteral("/org/a11y/atspi/accessible/root")};

// AtspiStateType bits of GetState's two words.
constexpr int kStateActive = 1;
constexpr int kStateChecked = 4;
constexpr int kStateEditable = 7;
constexpr int kStateIconified = 15;
constexpr int kStateMultiLine = 17;
constexpr int kStateShowing = 25;

constexpr std::chrono::milliseconds kTimeout = AtspiAutomation::kCallTimeout;

// Action names that mean "click it", in the words of the common toolkits.
const QStringList kPressActions{QStringLiteral("click"),    QStringLiteral("press"), QStringLiteral("activate"),
                                QStringLiteral("toggle"),   QStringLiteral("jump"),  QStringLiteral("open"),
                                QStringLiteral("showmenu")};

bool hasState(quint64 states, int bit)
{
    return (states >> bit) & 1u;
}

QDBusMessage methodCall(const AccessibleRef &element, const QString &interface, const QString &method)
{
    return QDBusMessage::createMethodCall(element.service, element.path, interface, method);
}

QVariant firstOf(const std::expected<QDBusMessage, QString> &reply)
{
    return reply ? dbus::firstArgument(*reply).value_or(QVariant()) : QVariant();
}

QCoro::Task<QList<AccessibleRef>> childrenOn(QDBusConnection bus, AccessibleRef element)
{
    const auto reply = co_await dbus::call(bus, methodCall(element, kAccessible, QStringLiteral("GetChildren")), kTimeout);
    co_return accessibleRefs(firstOf(reply));
}

QCoro::Task<quint64> statesOf(QDBusConnection bus, AccessibleRef element)
{
    const auto reply = co_await dbus::call(bus, methodCall(element, kAccessible, QStringLiteral("GetState")), kTimeout);
    const QVariant first = firstOf(reply);
    QList<uint> words;
    if (first.canConvert<QDBusArgument>())
        first.value<QDBusArgument>() >> words;
    else
        words = first.value<QList<uint>>();
    quint64 states = 0;
    if (!words.isEmpty())
        states = words.value(0);
    if (words.size() > 1)
        states |= quint64(words.value(1)) << 32;
    co_return states;
}

QCoro::Task<QString> roleNameOf(QDBusConnection bus, AccessibleRef element)
{
    const auto reply = co_await dbus::call(bus, methodCall(element, kAccessible, QStringLiteral("GetRoleName")), kTimeout);
    co_return firstOf(reply).toString();
}

QCoro::Task<QStringList> interfacesOf(QDBusConnection bus, AccessibleRef element)
{
    const auto reply = co_await dbus::call(bus, methodCall(element, kAccessible, QStringLiteral("GetInterfaces")), kTimeout);
    co_return firstOf(reply).toStringList();
}

// One property at a time: Qt 6.4's bridge has no GetAll, and crashes the application when asked
// for it on a menu item.
QCoro::Task<QString> textProperty(QDBusConnection bus, AccessibleRef element, QString name)
{
    const auto value = co_await dbus::property(bus, element.service, element.path, kAccessible, name, kTimeout);
    co_return value ? value->toString() : QString();
}

QCoro::Task<QMap<QString, QString>> attributesOf(QDBusConnection bus, AccessibleRef element)
{
    const auto reply = co_await dbus::call(bus, methodCall(element, kAccessible, QStringLiteral("GetAttributes")), kTimeout);
    const QVariant first = firstOf(reply);
    QMap<QString, QString> attributes;
    if (first.canConvert<QDBusArgument>())
        first.value<QDBusArgument>() >> attributes;
    co_return attributes;
}

QCoro::Task<qint32> processOf(QDBusConnection bus, QString service)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("GetConnectionUnixProcessID"));
    message << service;
    const auto reply = co_await dbus::call(bus, message, kTimeout);
    co_return qint32(firstOf(reply).toUInt());
}

std::optional<QString> nonEmpty(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// A number as the shortest decimal text that reads back to it ("3", "0.5").
QString numberText(double value)
{
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, written.ptr - buffer);
}

} // namespace

AtspiAutomation::AtspiAutomation(QDBusConnection sessionBus, QObject *parent)
    : QObject(parent)
    , m_session(std::move(sessionBus))
    , m_connectionName(QStringLiteral("mivel-automation-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

AtspiAutomation::~AtspiAutomation()
{
    if (m_connected)
        QDBusConnection::disconnectFromBus(m_connectionName);
}

QString AtspiAutomation::roleFor(const QString &atspiRoleName, quint64 states)
{
    const QString name = atspiRoleName.toLower();
    if (name == QLatin1String("push button") || name == QLatin1String("toggle button"))
        return QStringLiteral("AXButton");
    if (name == QLatin1String("push button menu"))
        return QStringLiteral("AXMenuButton");
    if (name == QLatin1String("text") || name == QLatin1String("entry") || name == QLatin1String("password text")
        || name == QLatin1String("editbar"))
        return hasState(states, kStateMultiLine) ? QStringLiteral("AXTextArea") : QStringLiteral("AXTextField");
    if (name == QLatin1String("check box"))
        return QStringLiteral("AXCheckBox");
    // A tab is a radio button among its siblings, as on the desktop the tools were written for.
    if (name == QLatin1String("radio button") || name == QLatin1String("page tab"))
        return QStringLiteral("AXRadioButton");
    if (name == QLatin1String("combo box"))
        return hasState(states, kStateEditable) ? QStringLiteral("AXComboBox") : QStringLiteral("AXPopUpButton");
    if (name == QLatin1String("slider"))
        return QStringLiteral("AXSlider");
    if (name == QLatin1String("link"))
        return QStringLiteral("AXLink");
    if (name == QLatin1String("page tab list"))
        return QStringLiteral("AXTabGroup");
    if (name == QLatin1String("table cell") || name == QLatin1String("list item") || name == QLatin1String("tree item"))
        return QStringLiteral("AXCell");
    if (name == QLatin1String("label") || name == QLatin1String("static"))
        return QStringLiteral("AXStaticText");
    if (name == QLatin1String("menu") || name == QLatin1String("popup menu"))
        return QStringLiteral("AXMenu");
    if (name == QLatin1String("frame") || name == QLatin1String("dialog") || name == QLatin1String("window"))
        return QStringLiteral("AXWindow");
    QString camel = QStringLiteral("AX");
    for (const QString &word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        camel += word.left(1).toUpper() + word.mid(1);
    return camel == QLatin1String("AX") ? QString() : camel;
}

QCoro::Task<std::optional<QDBusConnection>> AtspiAutomation::bus()
{
    if (m_connected) {
        QDBusConnection existing(m_connectionName);
        if (existing.isConnected())
            co_return existing;
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_connected = false;
    }
    QPointer self(this);
    const auto address = co_await dbus::call(
        m_session,
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
        kCallTimeout);
    if (!self)
        co_return std::nullopt;
    if (m_connected) // another call connected while this one waited
        co_return QDBusConnection(m_connectionName);
    const QString text = firstOf(address).toString();
    if (text.isEmpty()) {
        m_known = 0;
        co_return std::nullopt;
    }
    QDBusConnection connection = QDBusConnection::connectToBus(text, m_connectionName);
    m_connected = true;
    m_known = connection.isConnected() ? 1 : 0;
    if (!connection.isConnected())
        co_return std::nullopt;
    co_return connection;
}

QCoro::Task<bool> AtspiAutomation::available()
{
    const auto connection = co_await bus();
    co_return connection.has_value();
}

std::optional<bool> AtspiAutomation::lastKnownAvailable() const
{
    const int known = m_known;
    if (known < 0)
        return std::nullopt;
    return known == 1;
}

QCoro::Task<std::optional<AccessibleRef>> AtspiAutomation::focusedWindow(qint32 pid)
{
    QPointer self(this);
    const auto connection = co_await bus();
    if (!self || !connection || pid <= 0)
        co_return std::nullopt;
    const QList<AccessibleRef> apps = co_await childrenOn(*connection, kRegistryRoot);
    int seen = 0;
    for (const AccessibleRef &app : apps) {
        if (++seen > kMostApplications)
            break;
        if (co_await processOf(*connection, app.service) != pid)
            continue;
        std::optional<AccessibleRef> shown;
        const QList<AccessibleRef> windows = co_await childrenOn(*connection, app);
        for (const AccessibleRef &window : windows.mid(0, kMostWindows)) {
            const quint64 states = co_await statesOf(*connection, window);
            if (hasState(states, kStateActive))
                co_return window;
            if (!shown && hasState(states, kStateShowing) && !hasState(states, kStateIconified))
                shown = window;
        }
        if (shown)
            co_return shown;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<AccessibleRef>> AtspiAutomation::menuBar(qint32 pid)
{
    QPointer self(this);
    const std::optional<AccessibleRef> window = co_await focusedWindow(pid);
    if (!self || !window)
        co_return std::nullopt;
    const auto connection = co_await bus();
    if (!connection)
        co_return std::nullopt;
    // Breadth first: a menu bar sits right under its window, or one container down.
    QList<std::pair<AccessibleRef, int>> queue{{*window, 0}};
    int visited = 0;
    while (!queue.isEmpty() && visited++ < kMenuBarSearchNodes) {
        const auto [node, depth] = queue.takeFirst();
        if (depth > 0 && (co_await roleNameOf(*connection, node)).toLower() == QLatin1String("menu bar"))
            co_return node;
        if (depth < kMenuBarSearchDepth)
            for (const AccessibleRef &child : co_await childrenOn(*connection, node))
                queue.append({child, depth + 1});
    }
    co_return std::nullopt;
}

QCoro::Task<QString> AtspiAutomation::role(AccessibleRef element)
{
    const auto connection = co_await bus();
    if (!connection)
        co_return QString();
    // Both calls are under way before either is awaited.
    QCoro::Task<QString> name = roleNameOf(*connection, element);
    QCoro::Task<quint64> states = statesOf(*connection, element);
    const QString roleName = co_await std::move(name);
    co_return roleFor(roleName, co_await std::move(states));
}

QCoro::Task<ElementTexts> AtspiAutomation::texts(AccessibleRef element)
{
    const auto connection = co_await bus();
    ElementTexts texts;
    if (!connection)
        co_return texts;
    QCoro::Task<QString> name = textProperty(*connection, element, QStringLiteral("Name"));
    QCoro::Task<QString> description = textProperty(*connection, element, QStringLiteral("Description"));
    QCoro::Task<QStringList> interfaces = interfacesOf(*connection, element);
    QCoro::Task<QMap<QString, QString>> attributes = attributesOf(*connection, element);
    QCoro::Task<QString> roleName = roleNameOf(*connection, element);
    QCoro::Task<quint64> states = statesOf(*connection, element);

    texts.title = nonEmpty(co_await std::move(name));
    texts.description = nonEmpty(co_await std::move(description));
    const QStringList offered = co_await std::move(interfaces);
    const QMap<QString, QString> attrs = co_await std::move(attributes);
    const QString roleText = co_await std::move(roleName);
    const quint64 stateWords = co_await std::move(states);
    const QString role = roleFor(roleText, stateWords);

    if (offered.contains(kText)) {
        QDBusMessage message = methodCall(element, kText, QStringLiteral("GetText"));
        message << 0 << -1;
        texts.value = nonEmpty(firstOf(co_await dbus::call(*connection, message, kTimeout)).toString());
    } else if (offered.contains(kValue)) {
        const auto value = co_await dbus::property(*connection, element.service, element.path, kValue,
                                                   QStringLiteral("CurrentValue"), kTimeout);
        if (value && value->canConvert<double>())
            texts.value = numberText(value->toDouble());
    } else if (role == QLatin1String("AXCheckBox") || role == QLatin1String("AXRadioButton")) {
        texts.value = hasState(stateWords, kStateChecked) ? QStringLiteral("1") : QStringLiteral("0");
    }
    texts.placeholder = nonEmpty(attrs.value(QStringLiteral("placeholder-text")));
    texts.help = nonEmpty(attrs.value(QStringLiteral("help-text")));
    co_return texts;
}

QCoro::Task<std::optional<QString>> AtspiAutomation::title(AccessibleRef element)
{
    const auto connection = co_await bus();
    if (!connection)
        co_return std::nullopt;
    co_return nonEmpty(co_await textProperty(*connection, element, QStringLiteral("Name")));
}

QCoro::Task<QList<AccessibleRef>> AtspiAutomation::children(AccessibleRef element)
{
    const auto connection = co_await bus();
    if (!connection)
        co_return {};
    co_return co_await childrenOn(*connection, element);
}

QCoro::Task<bool> AtspiAutomation::press(AccessibleRef element)
{
    const auto connection = co_await bus();
    if (!connection)
        co_return false;
    // a(sss): name, description, key binding of each action.
    const auto actions = co_await dbus::call(*connection, methodCall(element, kAction, QStringLiteral("GetActions")),
                                             kTimeout);
    const QVariant first = firstOf(actions);
    if (!first.canConvert<QDBusArgument>())
        co_return false;
    QStringList names;
    const QDBusArgument arg = first.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString name, description, keys;
        arg.beginStructure();
        arg >> name >> description >> keys;
        arg.endStructure();
        names << name.toLower().remove(QLatin1Char(' '));
    }
    arg.endArray();
    if (names.isEmpty())
        co_return false;
    int index = 0;
    for (int i = 0; i < names.size(); ++i)
        if (kPressActions.contains(names[i])) {
            index = i;
            break;
        }
    QDBusMessage message = methodCall(element, kAction, QStringLiteral("DoAction"));
    message << index;
    co_return firstOf(co_await dbus::call(*connection, message, kTimeout)).toBool();
}

QCoro::Task<bool> AtspiAutomation::focus(AccessibleRef element)
{
    const auto connection = co_await bus();
    if (!connection)
        co_return false;
    const auto reply = co_await dbus::call(*connection, methodCall(element, kComponent, QStringLiteral("GrabFocus")),
                                           kTimeout);
    co_return firstOf(reply).toBool();
}

QCoro::Task<bool> AtspiAutomation::setText(AccessibleRef element, QString text)
{
    const auto connection = co_await bus();
    if (!connection)
        co_return false;
    QDBusMessage message = methodCall(element, kEditableText, QStringLiteral("SetTextContents"));
    message << text;
    co_return firstOf(co_await dbus::call(*connection, message, kTimeout)).toBool();
}

QCoro::Task<std::optional<QRect>> AtspiAutomation::screenRect(AccessibleRef element)
{
    const auto connection = co_await bus();
    if (!connection)
        co_return std::nullopt;
    QDBusMessage message = methodCall(element, kComponent, QStringLiteral("GetExtents"));
    message << uint(0); // ATSPI_COORD_TYPE_SCREEN
    const QVariant first = firstOf(co_await dbus::call(*connection, message, kTimeout));
    if (!first.canConvert<QDBusArgument>())
        co_return std::nullopt;
    int x = 0, y = 0, width = 0, height = 0;
    const QDBusArgument arg = first.value<QDBusArgument>();
    arg.beginStructure();
    arg >> x >> y >> width >> height;
    arg.endStructure();
    if (width <= 0 || height <= 0)
        co_return std::nullopt;
    co_return QRect(x, y, width, height);
}

} // namespace mivel
