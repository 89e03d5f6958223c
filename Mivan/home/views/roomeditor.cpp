#include "home/views/roomeditor.h"

#include "home/homehub.h"

#include <QVariantMap>

namespace mivel {

HomeRoomEditor::HomeRoomEditor(HomeHub &hub, QString room, QList<HomeDevice> devices, QStringList rooms, QObject *parent)
    : QObject(parent)
    , m_hub(&hub)
    , m_room(std::move(room))
    , m_devices(std::move(devices))
    , m_rooms(std::move(rooms))
{
}

QVariantList HomeRoomEditor::rows() const
{
    QVariantList list;
    for (const HomeDevice &device : m_devices) {
        const auto edit = m_edits.constFind(device.id);
        list << QVariantMap{{QStringLiteral("id"), device.id},
                            {QStringLiteral("name"), edit != m_edits.cend() ? edit->name : device.name},
                            {QStringLiteral("room"), edit != m_edits.cend() ? edit->room : device.room}};
    }
    return list;
}

HomeRoomEditor::Entry &HomeRoomEditor::entryFor(int row)
{
    const HomeDevice &device = m_devices[row];
    auto it = m_edits.find(device.id);
    if (it == m_edits.end())
        it = m_edits.insert(device.id, Entry{device.name, device.room});
    return *it;
}

void HomeRoomEditor::setName(int row, const QString &name)
{
    if (row < 0 || row >= m_devices.size())
        return;
    entryFor(row).name = name;
}

void HomeRoomEditor::setRoom(int row, const QString &room)
{
    if (row < 0 || row >= m_devices.size())
        return;
    entryFor(row).room = room;
}

QString HomeRoomEditor::roomFor(const QString &typed, const QStringList &rooms)
{
    const QString room = typed.trimmed();
    for (const QString &known : rooms)
        if (!known.isEmpty() && known.trimmed().compare(room, Qt::CaseInsensitive) == 0)
            return known;
    return room;
}

bool HomeRoomEditor::save()
{
    if (!m_hub) {
        m_problem = QStringLiteral("Home is closing.");
        Q_EMIT changed();
        return false;
    }
    // The home's rooms as they are now, this sheet's room among them.
    QStringList rooms = m_rooms;
    rooms.prepend(m_room);
    QList<HomeStore::Edit> edits;
    for (const HomeDevice &device : m_devices) {
        const auto edit = m_edits.constFind(device.id);
        if (edit == m_edits.cend())
            continue;
        edits << HomeStore::Edit{device.id, edit->name.trimmed(), roomFor(edit->room, rooms)};
    }
    if (!edits.isEmpty()) {
        const auto saved = m_hub->apply(edits);
        if (!saved) {
            m_problem = QStringLiteral("The changes weren't kept: ") + saved.error();
            Q_EMIT changed();
            return false;
        }
    }
    Q_EMIT closed();
    return true;
}

void HomeRoomEditor::cancel()
{
    Q_EMIT closed();
}

void HomeRoomEditor::forget(int row)
{
    if (row < 0 || row >= m_devices.size() || !m_hub)
        return;
    const HomeDevice device = m_devices[row];
    [](QPointer<HomeHub> hub, HomeDevice device, QPointer<HomeRoomEditor> self) -> QCoro::Task<void> {
        if (!hub)
            co_return;
        const auto forgotten = co_await hub->forget(device);
        if (!self)
            co_return;
        if (!forgotten) {
            self->m_problem = forgotten.error();
            Q_EMIT self->changed();
            co_return;
        }
        Q_EMIT self->forgotten(device.id);
    }(m_hub, device, QPointer<HomeRoomEditor>(this));
}

} // namespace mivel
