#include "home/hometools.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "home/homehub.h"
#include "home/homestore.h"

#include <QJsonArray>

namespace mivel {
namespace {

const QString kHomeOff = QStringLiteral("Home is off. The user can turn it on in Settings › Home.");

QJsonObject deviceProperty()
{
    return {{QStringLiteral("type"), QStringLiteral("string")},
            {QStringLiteral("description"),
             QStringLiteral("The device's name as the home has it, e.g. \"Bedroom AC\" or \"Living room TV\".")}};
}

QJsonObject textProperty(const QStringList &choices, const QString &description = {})
{
    QJsonObject property{{QStringLiteral("type"), QStringLiteral("string")}};
    if (!choices.isEmpty())
        property.insert(QStringLiteral("enum"), QJsonArray::fromStringList(choices));
    if (!description.isEmpty())
        property.insert(QStringLiteral("description"), description);
    return property;
}

QJsonObject numberProperty(const QString &description)
{
    return {{QStringLiteral("type"), QStringLiteral("number")}, {QStringLiteral("description"), description}};
}

QString detailOf(const HomeDevice &device)
{
    const QString label = homeKindTitle(device.homeKind());
    return device.room.isEmpty() ? label : device.room + QStringLiteral(" · ") + label;
}

QCoro::Task<std::expected<ToolReply, ToolError>> carryOut(const HomeToolServices &services, HomeDevice device,
                                                          HomeChange change, ToolContext &context)
{
    auto send = services.send;
    const std::expected<HomeDone, ToolError> sent = co_await send(device, change);
    if (!sent)
        co_return std::unexpected(sent.error());
    Card::Done done;
    done.title = sent->said.isEmpty() ? device.name + QLatin1Char(' ') + change.summary() : sent->said;
    done.detail = device.room;
    Card card{std::move(done)};
    co_await context.show(std::move(card));
    co_return homeDoneReply(device, change, sent->said);
}

} // namespace

std::expected<HomeDevice, ToolError> findHomeDevice(const ToolArguments &arguments, const HomeToolServices &services)
{
    if (!services.enabled())
        return std::unexpected(ToolError{kHomeOff});
    const std::optional<QString> name = stringArg(QStringLiteral("device"), arguments);
    if (!name)
        return std::unexpected(ToolError{QStringLiteral("Which device?")});
    const QList<HomeDevice> saved = services.store->devices();
    if (std::optional<HomeDevice> found = HomeHub::find(*name, saved))
        return *found;
    QString message = QStringLiteral("There's no ") + *name + QStringLiteral(" in the home Mivel knows");
    if (saved.isEmpty())
        return std::unexpected(ToolError{message + QLatin1Char('.')});
    QStringList names;
    for (const HomeDevice &device : saved.mid(0, 12))
        names << device.name;
    return std::unexpected(ToolError{message + QStringLiteral(" — it knows: ") + names.join(QStringLiteral(", ")) + QLatin1Char('.')});
}

QJsonObject homeStatusSummary(const HomeDevice &device)
{
    QJsonObject object{{QStringLiteral("name"), device.name},
                       {QStringLiteral("room"), device.room},
                       {QStringLiteral("kind"), homeKindTitle(device.homeKind())}};
    // A device that didn't answer is told as that alone: what it said before may no longer hold.
    const std::optional<HomeState> state = device.unreachable ? std::nullopt : device.state;
    if (state) {
        if (state->on)
            object.insert(QStringLiteral("on"), *state->on);
        if (state->currentTemp)
            object.insert(QStringLiteral("temperature"), *state->currentTemp);
        if (state->targetTemp)
            object.insert(QStringLiteral("set_to"), *state->targetTemp);
        if (state->mode)
            object.insert(QStringLiteral("mode"), *state->mode);
        if (state->humidity)
            object.insert(QStringLiteral("humidity"), *state->humidity);
        if (state->co2)
            object.insert(QStringLiteral("co2"), *state->co2);
        if (state->power)
            object.insert(QStringLiteral("watts"), *state->power);
        if (state->locked)
            object.insert(QStringLiteral("locked"), *state->locked);
    }
    // Told so the model never says "off" for a device that didn't answer.
    if (device.unreachable == true)
        object.insert(QStringLiteral("unreachable"), true);
    return object;
}

ToolReply homeDoneReply(const HomeDevice &device, const HomeChange &change, const QString &said)
{
    // What the device really did, when it couldn't do the change as asked.
    return jsonReply({{QStringLiteral("done"), said.isEmpty() ? device.name + QLatin1Char(' ') + change.summary() : said}});
}

// home_status --------------------------------------------------------------------------------

HomeStatus::HomeStatus(HomeToolServices services)
    : MivanTool({QStringLiteral("home_status"),
                 QStringLiteral("What's in the user's home and how it is: lights and plugs on or off, the air "
                                "conditioner's mode and temperature, the TV, sensors (temperature, humidity, CO2), "
                                "power use. For \"is the TV on?\", \"how warm is the bedroom?\". Cameras are listed, "
                                "never their pictures."),
                 Risk::Safe, true})
    , m_services(std::move(services))
{
}

QJsonObject HomeStatus::schema() const
{
    return objectSchema({{QStringLiteral("room"), textProperty({}, QStringLiteral("Only this room."))}});
}

QCoro::Task<std::expected<ToolReply, ToolError>> HomeStatus::run(ToolArguments arguments, ToolContext &) const
{
    if (!m_services.enabled())
        co_return jsonReply({{QStringLiteral("home"), QStringLiteral("off")}, {QStringLiteral("note"), kHomeOff}});
    const std::optional<QString> room = stringArg(QStringLiteral("room"), arguments);
    QJsonArray devices;
    for (const HomeDevice &device : m_services.store->devices())
        if (!room || device.room.contains(*room, Qt::CaseInsensitive))
            devices.append(homeStatusSummary(device));
    co_return jsonReply({{QStringLiteral("devices"), devices},
                         {QStringLiteral("note"), devices.isEmpty()
                                                      ? QStringLiteral("No devices yet: they're connected on the Home page.")
                                                      : QStringLiteral("Answer in a line or two.")}});
}

// home_set -----------------------------------------------------------------------------------

HomeSet::HomeSet(HomeToolServices services)
    : MivanTool({QStringLiteral("home_set"),
                 QStringLiteral("Change a light, plug, fan, blinds, the air conditioner or thermostat, or the TV: "
                                "power on/off, temperature, mode, level, volume or input. Not for locks, alarms, "
                                "cameras, the garage or the oven (home_secure)."),
                 Risk::Change, false})
    , m_services(std::move(services))
{
}

QJsonObject HomeSet::schema() const
{
    return objectSchema(
        {{QStringLiteral("device"), deviceProperty()},
         {QStringLiteral("power"), textProperty({QStringLiteral("on"), QStringLiteral("off")})},
         {QStringLiteral("temperature"), numberProperty(QStringLiteral("°C, 10 to 32."))},
         {QStringLiteral("mode"), textProperty(homeModes())},
         {QStringLiteral("level"), numberProperty(QStringLiteral("0 to 100: brightness, fan speed, how open the blinds are."))},
         {QStringLiteral("volume"), numberProperty(QStringLiteral("0 to 100."))},
         {QStringLiteral("volume_step"), numberProperty(QStringLiteral("Steps up (positive) or down (negative), for TVs that can't be given a number."))},
         {QStringLiteral("input"), textProperty({}, QStringLiteral("The TV's input, e.g. \"HDMI 1\"."))}},
        {QStringLiteral("device")});
}

std::expected<std::pair<HomeDevice, HomeChange>, ToolError> HomeSet::target(const ToolArguments &arguments) const
{
    auto device = findHomeDevice(arguments, m_services);
    if (!device)
        return std::unexpected(device.error());
    if (homeKindIsSafety(device->homeKind()))
        return std::unexpected(ToolError{
            device->name + QStringLiteral(" keeps the home safe: that's home_secure, which asks the user first, every time.")});
    auto change = HomeChange::fromArguments(arguments);
    if (!change)
        return std::unexpected(change.error());
    return std::pair{*device, *change};
}

std::expected<std::optional<ConfirmRequest>, ToolError> HomeSet::confirmation(const ToolArguments &arguments) const
{
    auto aim = target(arguments);
    if (!aim)
        return std::unexpected(aim.error());
    const auto &[device, change] = *aim;
    ConfirmRequest request;
    request.title = QStringLiteral("Turn ") + device.name + QLatin1Char(' ') + change.summary() + QLatin1Char('?');
    request.detail = detailOf(device);
    request.confirmLabel = QStringLiteral("Do it");
    return request;
}

QCoro::Task<std::expected<ToolReply, ToolError>> HomeSet::run(ToolArguments arguments, ToolContext &context) const
{
    auto aim = target(arguments);
    if (!aim)
        co_return std::unexpected(aim.error());
    co_return co_await carryOut(m_services, aim->first, aim->second, context);
}

// home_secure --------------------------------------------------------------------------------

HomeSecure::HomeSecure(HomeToolServices services)
    : MivanTool({QStringLiteral("home_secure"),
                 QStringLiteral("Lock a door, or switch off the oven, a camera or the garage light — things that keep "
                                "the home safe. The user is always asked first. Mivel never unlocks a door or disarms "
                                "an alarm: say that plainly if asked."),
                 Risk::Dangerous, false})
    , m_services(std::move(services))
{
}

QJsonObject HomeSecure::schema() const
{
    return objectSchema({{QStringLiteral("device"), deviceProperty()},
                         {QStringLiteral("lock"), textProperty({QStringLiteral("lock")}, QStringLiteral("Lock it."))},
                         {QStringLiteral("power"), textProperty({QStringLiteral("off")},
                                                                QStringLiteral("Switch it off (the oven, a camera)."))}},
                        {QStringLiteral("device")});
}

std::expected<std::pair<HomeDevice, HomeChange>, ToolError> HomeSecure::target(const ToolArguments &arguments) const
{
    auto device = findHomeDevice(arguments, m_services);
    if (!device)
        return std::unexpected(device.error());
    if (!homeKindIsSafety(device->homeKind()))
        return std::unexpected(ToolError{device->name + QStringLiteral(" isn't one of the home's safety things: use home_set.")});
    auto change = HomeChange::fromArguments(arguments);
    if (!change)
        return std::unexpected(change.error());
    const bool securing = change->kind == HomeChange::Kind::Lock
                          || (change->kind == HomeChange::Kind::Power && !change->on);
    if (!securing)
        return std::unexpected(ToolError{QStringLiteral(
            "Mivel only locks or switches these off — never unlocks, disarms or opens. That stays with the user.")});
    return std::pair{*device, *change};
}

std::expected<std::optional<ConfirmRequest>, ToolError> HomeSecure::confirmation(const ToolArguments &arguments) const
{
    auto aim = target(arguments);
    if (!aim)
        return std::unexpected(aim.error());
    const auto &[device, change] = *aim;
    const bool lock = change.kind == HomeChange::Kind::Lock;
    ConfirmRequest request;
    request.title = lock ? QStringLiteral("Lock ") + device.name + QLatin1Char('?')
                         : QStringLiteral("Switch ") + device.name + QStringLiteral(" off?");
    request.detail = detailOf(device);
    request.confirmLabel = lock ? QStringLiteral("Lock") : QStringLiteral("Switch off");
    return request;
}

std::optional<QString> HomeSecure::mustAskReason(const ToolArguments &) const
{
    return QStringLiteral("it acts on what keeps the home safe");
}

QCoro::Task<std::expected<ToolReply, ToolError>> HomeSecure::run(ToolArguments arguments, ToolContext &context) const
{
    auto aim = target(arguments);
    if (!aim)
        co_return std::unexpected(aim.error());
    co_return co_await carryOut(m_services, aim->first, aim->second, context);
}

QList<ToolPtr> homeTools(const HomeToolServices &services)
{
    return {std::make_shared<HomeStatus>(services), std::make_shared<HomeSet>(services),
            std::make_shared<HomeSecure>(services)};
}

} // namespace mivel
