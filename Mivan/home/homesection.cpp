#include "home/homesection.h"

#include "app/settingsstore.h"
#include "home/homehub.h"
#include "home/homeinstruments.h"
#include "home/views/connectsheet.h"
#include "home/views/foundcard.h"
#include "home/views/roomeditor.h"
#include "platform/signalwait.h"
#include "platform/wifiinfo.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

QVariant optionalNumber(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QString partWord(HomeSection::Part part)
{
    switch (part) {
    case HomeSection::Part::Bills: return QStringLiteral("bills");
    case HomeSection::Part::Upkeep: return QStringLiteral("upkeep");
    case HomeSection::Part::Rooms: break;
    }
    return QStringLiteral("rooms");
}

} // namespace

HomeSection::HomeSection(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    m_enabled = m_services.settings->boolValue(QString::fromLatin1(HomeHub::kEnabledKey));
    m_foundCard = new FoundCardModel(this);
    m_modesRow = new HomeModesRow(this);
    connect(m_foundCard, &FoundCardModel::connectRequested, this, &HomeSection::connectTo);
    connect(m_modesRow, &HomeModesRow::allOff, this, &HomeSection::allOff);
    connect(m_modesRow, &HomeModesRow::putBack, this, &HomeSection::putBack);
    connect(m_modesRow, &HomeModesRow::runShortcut, this, &HomeSection::runShortcut);
    connect(m_modesRow, &HomeModesRow::run, this, [this](const QUuid &id) { mode(id); });
    connect(this, &HomeSection::changed, this, &HomeSection::showModes);
    connect(this, &HomeSection::roomsChanged, this, &HomeSection::showModes);
    connect(m_services.hub, &HomeHub::devicesChanged, this, &HomeSection::rebuild);
    connect(m_services.hub, &HomeHub::updatedChanged, this, &HomeSection::updatedChanged);
    connect(m_services.hub, &HomeHub::updatedChanged, this, &HomeSection::reckonInstruments);
    connect(m_services.settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kShortcutsKey))
            Q_EMIT changed();
    });
    rebuild();
    showModes();
}

HomeSection::~HomeSection() = default;

QObject *HomeSection::foundCardObject() const
{
    return m_foundCard;
}

QObject *HomeSection::modesRowObject() const
{
    return m_modesRow;
}

HomeConnectSheet *HomeSection::connecting() const
{
    return m_connecting.data();
}

HomeRoomEditor *HomeSection::editing() const
{
    return m_editing.data();
}

QObject *HomeSection::connectingObject() const
{
    return m_connecting.data();
}

QObject *HomeSection::editingObject() const
{
    return m_editing.data();
}

void HomeSection::showFound()
{
    const QSet<QString> known = m_services.knownHosts ? m_services.knownHosts() : QSet<QString>();
    m_foundCard->show(m_found.value_or(QList<HomeScan::Found>()), known, m_scanning);
}

void HomeSection::showModes()
{
    const QList<HomeMode> modes = m_services.modes && m_services.runMode ? m_services.modes->homeModes() : QList<HomeMode>();
    m_modesRow->show(modes, shortcuts(), hasDevices(), m_active.isEmpty() ? std::nullopt : std::optional<QString>(m_active),
                     canPutBack());
}

void HomeSection::reckonInstruments()
{
    const QDateTime updated = m_services.hub->updated();
    QVariantMap next = HomeInstruments::toVariant(HomeInstruments::view(
        m_services.hub->devices(), updated.isValid() ? std::optional<QDateTime>(updated) : std::nullopt,
        QDateTime::currentDateTime()));
    if (next == m_instruments)
        return;
    m_instruments = std::move(next);
    Q_EMIT instrumentsChanged();
}

void HomeSection::connectTo(const HomeScan::Found &found)
{
    if (!m_services.connectSheet || m_connecting)
        return;
    m_connecting = m_services.connectSheet(found, roomNames(), this);
    if (!m_connecting)
        return;
    connect(m_connecting.data(), &HomeConnectSheet::closed, this, [this, sheet = m_connecting.data()] { closeSheet(sheet); });
    Q_EMIT sheetsChanged();
    m_connecting->look();
}

void HomeSection::edit(const QString &room)
{
    if (!m_services.roomEditor || m_editing)
        return;
    for (const HomeNow::Room &r : m_rooms) {
        if (r.name != room)
            continue;
        m_editing = m_services.roomEditor(r.name, r.devices, roomNames(), this);
        if (!m_editing)
            return;
        connect(m_editing.data(), &HomeRoomEditor::closed, this, [this, editor = m_editing.data()] { closeSheet(editor); });
        Q_EMIT sheetsChanged();
        return;
    }
}

void HomeSection::closeSheet(QObject *sheet)
{
    if (sheet == m_connecting)
        m_connecting = nullptr;
    else if (sheet == m_editing)
        m_editing = nullptr;
    else
        return;
    // The sheet said closed from inside one of its own slots: it goes once that has returned.
    sheet->deleteLater();
    Q_EMIT sheetsChanged();
}

QVariantList HomeSection::foundList() const
{
    QVariantList list;
    if (!m_found)
        return list;
    for (const HomeScan::Found &f : *m_found)
        list.append(QVariantMap{{QStringLiteral("id"), f.id()},
                                {QStringLiteral("name"), f.name},
                                {QStringLiteral("title"), f.shortName()},
                                {QStringLiteral("what"), HomeScan::rawValue(f.what)},
                                {QStringLiteral("host"), f.host.value_or(QString())}});
    return list;
}

QString HomeSection::part() const
{
    return partWord(m_part);
}

void HomeSection::setPart(const QString &part)
{
    const Part next = part == QLatin1String("bills")    ? Part::Bills
                      : part == QLatin1String("upkeep") ? Part::Upkeep
                                                        : Part::Rooms;
    if (next == m_part)
        return;
    m_part = next;
    Q_EMIT changed();
}

QVariantMap HomeSection::locking() const
{
    return m_locking ? deviceView(*m_locking) : QVariantMap();
}

void HomeSection::setOnScreen(bool onScreen)
{
    // The first call is the page being shown: it counts as a change.
    if (onScreen == m_onScreen && m_shown)
        return;
    m_shown = true;
    m_onScreen = onScreen;
    screenChanged();
    startKeepingFresh();
    Q_EMIT changed();
}

void HomeSection::setFlat(bool flat)
{
    if (flat == m_flat)
        return;
    m_flat = flat;
    Q_EMIT changed();
}

QString HomeSection::subtitle() const
{
    if (!m_enabled)
        return QStringLiteral("Off \u2014 on this computer only, once you turn it on");
    if (!hasDevices())
        return QStringLiteral("Nothing connected yet");
    return m_summary;
}

bool HomeSection::hasDevices() const
{
    return !m_services.hub->devices().isEmpty();
}

QStringList HomeSection::shortcuts() const
{
    QStringList names;
    if (const auto stored = m_services.settings->object(QString::fromLatin1(kShortcutsKey)))
        for (const QString &name : stored->toStringList())
            if (HomeHub::isShortcutName(name))
                names.append(name);
    return names;
}

int HomeSection::gridRows() const
{
    int rows = 0;
    for (const HomeNow::Slot &s : HomeNow::layoutSlots(int(m_rooms.size())))
        rows = std::max(rows, s.y + s.h);
    return rows < 4 ? 3 : rows;
}

QVariantMap HomeSection::pickedRoom() const
{
    for (const QVariant &room : m_roomList)
        if (room.toMap().value(QStringLiteral("name")).toString() == m_picked)
            return room.toMap();
    return m_roomList.isEmpty() ? QVariantMap() : m_roomList.first().toMap();
}

QStringList HomeSection::roomNames() const
{
    QStringList names;
    for (const HomeNow::Room &room : m_rooms)
        names.append(room.name);
    return names;
}

QDateTime HomeSection::updated() const
{
    return m_services.hub->updated();
}

QVariantMap HomeSection::deviceView(const HomeDevice &d)
{
    const auto kind = HomeNow::kindOf(d);
    const HomeKind shownKind = kind.value_or(HomeKind::Other);
    const std::optional<HomeState> &s = d.state;
    QVariantMap view{
        {QStringLiteral("id"), d.id},
        {QStringLiteral("name"), d.name},
        {QStringLiteral("kind"), d.kind},
        {QStringLiteral("symbol"), homeKindSymbol(shownKind)},
        {QStringLiteral("sensor"), kind == HomeKind::Sensor},
        {QStringLiteral("stateLine"), HomeNow::stateLine(d)},
        {QStringLiteral("tint"), HomeNow::tint(d)},
        {QStringLiteral("lit"), HomeNow::isLit(d)},
        {QStringLiteral("on"), HomeNow::reportsOn(d)},
        {QStringLiteral("canSwitch"), HomeNow::canSwitch(d)},
        {QStringLiteral("unreachable"), d.unreachable == true},
        {QStringLiteral("canLock"), !HomeNow::canSwitch(d) && kind == HomeKind::Lock && s && s->locked == false},
    };
    // The controls under the row, in this order: level slider, climate dial, TV controls.
    const bool levelShown = s && s->level && s->on != false;
    view.insert(QStringLiteral("showLevel"), levelShown);
    view.insert(QStringLiteral("level"), levelShown ? *s->level : 0.0);
    view.insert(QStringLiteral("levelName"), kind == HomeKind::Light    ? QStringLiteral("Bright")
                                             : kind == HomeKind::Blinds ? QStringLiteral("Open")
                                                                        : QStringLiteral("Level"));
    const bool dialShown = s && s->on == true && s->targetTemp;
    view.insert(QStringLiteral("showDial"), dialShown);
    view.insert(QStringLiteral("target"), dialShown ? *s->targetTemp : 0.0);
    view.insert(QStringLiteral("now"), s ? optionalNumber(s->currentTemp) : QVariant());
    // A TV that stopped answering offers no remote: its buttons could only fail.
    const bool tvShown = s && s->on == true && kind == HomeKind::Tv && d.unreachable != true;
    view.insert(QStringLiteral("showTV"), tvShown);
    view.insert(QStringLiteral("volume"), s ? optionalNumber(s->volume) : QVariant());
    view.insert(QStringLiteral("hasInputs"), s && s->inputs.has_value());
    view.insert(QStringLiteral("inputs"), s && s->inputs ? *s->inputs : QStringList());
    view.insert(QStringLiteral("input"), s && s->input ? *s->input : QString());
    return view;
}

QString HomeSection::reachProblem(const QStringList &names)
{
    return QStringLiteral("Couldn't reach ") + QLocale().createSeparatedList(names) + QLatin1Char('.');
}

bool HomeSection::awayFrom(const QString &home, const std::optional<QString> &current)
{
    return !home.isEmpty() && current && *current != home;
}

void HomeSection::rebuild()
{
    reckonInstruments();
    if (m_found)
        showFound(); // a thing just connected leaves the card
    const QList<HomeDevice> &devices = m_services.hub->devices();
    m_rooms = HomeNow::rooms(devices);
    const QList<HomeNow::Slot> places = HomeNow::layoutSlots(int(m_rooms.size()));
    // Built afresh, and told only when what the views show changed: a refresh that only moved
    // the devices' last-seen times leaves the tiles, rows and a slider being dragged alone.
    QVariantList roomList;
    QVariantList deviceViews;
    for (const HomeDevice &d : devices)
        deviceViews.append(deviceView(d));
    for (qsizetype i = 0; i < m_rooms.size(); ++i) {
        const HomeNow::Room &room = m_rooms[i];
        const HomeNow::Glow glow = HomeNow::glow(room.devices);
        const auto temperature = HomeNow::temperature(room.devices);
        QVariantList views;
        for (const HomeDevice &d : room.devices)
            views.append(deviceView(d));
        const HomeNow::Slot slot = places[i];
        roomList.append(QVariantMap{
            {QStringLiteral("name"), room.name},
            {QStringLiteral("devices"), views},
            {QStringLiteral("summary"), HomeNow::roomSummary(room.devices)},
            {QStringLiteral("count"), HomeNow::countLine(room.devices)},
            {QStringLiteral("temperature"), temperature ? HomeNow::degrees(*temperature) : QString()},
            {QStringLiteral("warm"), glow.warm},
            {QStringLiteral("cool"), glow.cool},
            {QStringLiteral("screen"), glow.screen},
            {QStringLiteral("glowTint"), glow.tint()},
            {QStringLiteral("x"), slot.x},
            {QStringLiteral("y"), slot.y},
            {QStringLiteral("w"), slot.w},
            {QStringLiteral("h"), slot.h},
        });
    }
    const QString summary = HomeNow::summary(devices);
    if (roomList == m_roomList && deviceViews == m_deviceViews && summary == m_summary)
        return;
    m_roomList = std::move(roomList);
    m_deviceViews = std::move(deviceViews);
    m_summary = summary;
    Q_EMIT roomsChanged();
    Q_EMIT pickedChanged();
}

std::optional<HomeDevice> HomeSection::device(const QString &id) const
{
    for (const HomeDevice &d : m_services.hub->devices())
        if (d.id == id)
            return d;
    return std::nullopt;
}

void HomeSection::screenChanged()
{
    const bool was = m_enabled;
    m_enabled = m_services.settings->boolValue(QString::fromLatin1(HomeHub::kEnabledKey));
    if (was != m_enabled)
        Q_EMIT roomsChanged();
    if (!m_onScreen || !m_enabled || hasDevices() || m_found || m_scanning || m_flat)
        return;
    scan();
}

void HomeSection::startKeepingFresh()
{
    // A new run ends the one before it at its next turn.
    const quint64 run = ++m_freshRun;
    if (m_onScreen && m_enabled)
        keepFresh(run);
}

QCoro::Task<void> HomeSection::keepFresh(quint64 run)
{
    QPointer<HomeSection> self(this);
    while (self && self->m_freshRun == run && self->m_onScreen
           && self->m_services.settings->boolValue(QString::fromLatin1(HomeHub::kEnabledKey))) {
        co_await self->freshen();
        if (!self || self->m_freshRun != run)
            co_return;
        co_await sleepFor(self->m_services.refreshEvery);
    }
}

QCoro::Task<void> HomeSection::freshen()
{
    QPointer<HomeSection> self(this);
    HomeHub *hub = m_services.hub;
    std::optional<QString> current;
    if (WifiInfo *wifi = m_services.wifi)
        current = co_await wifi->currentSsid();
    if (!self)
        co_return;
    QString home = m_services.settings->stringValue(QString::fromLatin1(kWifiKey));
    if (home.isEmpty())
        home = m_services.settings->stringValue(QString::fromLatin1(HomeHub::kConnectedOnKey));
    const bool out = awayFrom(home, current);
    if (out != m_out) {
        m_out = out;
        Q_EMIT changed();
    }
    if (!out)
        co_await hub->refresh();
}

void HomeSection::turnOn()
{
    m_services.settings->setValue(QString::fromLatin1(HomeHub::kEnabledKey), true);
    m_enabled = true;
    Q_EMIT changed();
    Q_EMIT roomsChanged();
    scan();
    // Turned on from the page itself: the page keeps the devices fresh from now on.
    startKeepingFresh();
}

void HomeSection::scan()
{
    if (!m_services.scan)
        return;
    look();
}

QCoro::Task<void> HomeSection::look()
{
    if (!m_services.scan)
        co_return;
    QPointer<HomeSection> self(this);
    auto scanner = m_services.scan;
    m_scanning = true;
    showFound();
    Q_EMIT changed();
    QList<HomeScan::Found> found = co_await scanner(kScanSeconds);
    if (!self)
        co_return;
    m_found = std::move(found);
    m_scanning = false;
    showFound();
    Q_EMIT changed();
}

void HomeSection::pick(const QString &room)
{
    if (room == m_picked)
        return;
    m_picked = room;
    Q_EMIT pickedChanged();
}

void HomeSection::askToLock(const QString &deviceId)
{
    m_locking = device(deviceId);
    Q_EMIT changed();
}

void HomeSection::cancelLock()
{
    m_locking.reset();
    Q_EMIT changed();
}

void HomeSection::lock()
{
    lockConfirmed();
}

QCoro::Task<void> HomeSection::lockConfirmed()
{
    if (!m_locking)
        co_return;
    HomeDevice d = *m_locking;
    m_locking.reset();
    Q_EMIT changed();
    // A lock that fails is said, like every other change: the door must not look locked.
    co_await change(std::move(d), HomeChange::lock());
}

void HomeSection::send(const QString &id, HomeChange c)
{
    if (const auto d = device(id))
        change(*d, std::move(c));
}

void HomeSection::toggle(const QString &deviceId)
{
    if (const auto d = device(deviceId))
        change(*d, HomeChange::power(!HomeNow::reportsOn(*d)));
}

void HomeSection::setLevel(const QString &deviceId, double fraction)
{
    send(deviceId, HomeChange::level(std::clamp(fraction, 0.05, 1.0)));
}

void HomeSection::setTarget(const QString &deviceId, double degrees)
{
    send(deviceId, HomeChange::targetTemp(std::clamp(degrees, 10.0, 32.0)));
}

void HomeSection::setVolume(const QString &deviceId, double fraction)
{
    send(deviceId, HomeChange::volume(std::round(std::clamp(fraction, 0.0, 1.0) * 100)));
}

void HomeSection::stepVolume(const QString &deviceId, int steps)
{
    send(deviceId, HomeChange::volumeStep(steps > 0 ? 1 : -1));
}

void HomeSection::setInput(const QString &deviceId, const QString &input)
{
    send(deviceId, HomeChange::input(input));
}

QCoro::Task<void> HomeSection::change(HomeDevice device, HomeChange c)
{
    QPointer<HomeSection> self(this);
    HomeHub *hub = m_services.hub;
    // A change by hand ends what everything-off and the modes had done.
    m_active.clear();
    m_switchedOff.clear();
    Q_EMIT changed();
    const auto done = co_await hub->set(std::move(device), std::move(c));
    if (!self)
        co_return;
    if (done) {
        m_problem.clear();
        m_said = done->said;
    } else {
        m_problem = done.error().message;
        m_said.clear();
    }
    Q_EMIT changed();
}

void HomeSection::allOff()
{
    switchAllOff();
}

QCoro::Task<void> HomeSection::switchAllOff()
{
    QPointer<HomeSection> self(this);
    HomeHub *hub = m_services.hub;
    const QList<HomeDevice> list = HomeNow::leftOn(hub->devices());
    QStringList failed;
    if (!list.isEmpty())
        failed = co_await hub->setPower(list, false);
    if (!self)
        co_return;
    m_problem = failed.isEmpty() ? QString() : reachProblem(failed);
    m_said.clear();
    m_active = QStringLiteral("off");
    m_switchedOff.clear();
    for (const HomeDevice &d : list)
        if (!failed.contains(d.name))
            m_switchedOff.append(d);
    Q_EMIT changed();
}

void HomeSection::putBack()
{
    switchBackOn();
}

QCoro::Task<void> HomeSection::switchBackOn()
{
    QPointer<HomeSection> self(this);
    HomeHub *hub = m_services.hub;
    const QList<HomeDevice> list = m_switchedOff;
    QStringList failed;
    if (!list.isEmpty())
        failed = co_await hub->setPower(list, true);
    if (!self)
        co_return;
    m_problem = failed.isEmpty() ? QString() : reachProblem(failed);
    m_said.clear();
    m_active.clear();
    m_switchedOff.clear();
    Q_EMIT changed();
}

void HomeSection::runShortcut(const QString &name)
{
    shortcut(name);
}

QCoro::Task<void> HomeSection::shortcut(QString name)
{
    QPointer<HomeSection> self(this);
    HomeHub *hub = m_services.hub;
    const std::optional<QString> answer = co_await hub->runShortcut(name);
    if (!self)
        co_return;
    m_problem = answer.value_or(QString());
    m_said.clear();
    m_active = answer ? QString() : QStringLiteral("shortcut:") + name;
    m_switchedOff.clear();
    Q_EMIT changed();
}

} // namespace mivel

namespace mivel {

void HomeSection::runMode(const QString &modeId)
{
    const QUuid id(modeId);
    if (!id.isNull())
        mode(id);
}

QCoro::Task<void> HomeSection::mode(QUuid id)
{
    if (!m_services.runMode)
        co_return;
    QPointer<HomeSection> self(this);
    auto run = m_services.runMode;
    const std::optional<QString> problem = co_await run(id);
    if (!self)
        co_return;
    // What the mode changed shows: the devices are read again before the pill lights.
    if (HomeHub *hub = m_services.hub) {
        QCoro::Task<void> refreshing = hub->refresh();
        co_await std::move(refreshing);
        if (!self)
            co_return;
    }
    m_problem = problem.value_or(QString());
    m_said.clear();
    // Lit even when a step failed: the mode ran, and the problem line says what didn't.
    m_active = id.toString(QUuid::WithoutBraces).toUpper();
    m_switchedOff.clear();
    Q_EMIT changed();
}

} // namespace mivel
