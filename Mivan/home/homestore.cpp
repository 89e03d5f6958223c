#include "home/homestore.h"

#include "app/log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace mivel {


HomeStore::HomeStore(std::optional<QString> file)
    : m_store(file, HomeSaved{})
{
    if (!file || unreadableRecords() == 0)
        return;
    // Keep the file as it was found beside it before anything is written over it.
    const QString aside = setAsideName(*file, QString::fromLatin1(kUnreadableTag), QDateTime::currentDateTimeUtc());
    if (QFile::copy(*file, aside))
        logLine(QStringLiteral("%1 device records in %2 didn't read; kept as read, the file copied to %3")
                    .arg(unreadableRecords())
                    .arg(*file, aside));
}

QList<HomeDevice> HomeStore::devices() const
{
    return m_store.read([](const HomeSaved &saved) { return saved.devices; });
}

qsizetype HomeStore::unreadableRecords() const
{
    return m_store.read([](const HomeSaved &saved) { return saved.unknown.size(); });
}

namespace {

void mergeInto(QList<HomeDevice> &saved, const HomeDevice &reported)
{
    for (HomeDevice &device : saved) {
        if (device.id != reported.id)
            continue;
        if (reported.state)
            device.state = reported.state;
        if (reported.lastSeen)
            device.lastSeen = reported.lastSeen;
        device.unreachable = reported.unreachable;
        return;
    }
    saved << reported;
}

} // namespace

void HomeStore::merge(const QList<HomeDevice> &reported)
{
    if (reported.isEmpty())
        return;
    m_store.modify([&](HomeSaved &saved) {
        for (const HomeDevice &device : reported)
            if (!saved.forgotten.contains(device.id))
                mergeInto(saved.devices, device);
    });
    (void)m_store.save();
}

std::expected<void, QString> HomeStore::keep(const HomeDevice &device)
{
    m_store.modify([&](HomeSaved &saved) {
        saved.forgotten.removeAll(device.id);
        mergeInto(saved.devices, device);
        for (HomeDevice &stored : saved.devices) {
            if (stored.id != device.id)
                continue;
            if (!device.name.isEmpty())
                stored.name = device.name;
            stored.room = device.room;
            break;
        }
    });
    return m_store.save();
}

std::expected<void, QString> HomeStore::apply(const QList<Edit> &edits)
{
    if (edits.isEmpty())
        return {};
    m_store.modify([&](HomeSaved &saved) {
        for (const Edit &edit : edits) {
            for (HomeDevice &stored : saved.devices) {
                if (stored.id != edit.id)
                    continue;
                if (!edit.name.isEmpty())
                    stored.name = edit.name;
                stored.room = edit.room;
                break;
            }
        }
    });
    return m_store.save();
}

std::expected<void, QString> HomeStore::remove(const QString &id)
{
    const HomeSaved before = m_store.value();
    m_store.modify([&](HomeSaved &saved) {
        saved.devices.removeIf([&](const HomeDevice &d) { return d.id == id; });
        if (!saved.forgotten.contains(id))
            saved.forgotten << id;
    });
    auto saved = m_store.save();
    if (!saved)
        m_store.setValue(before); // still in the file: still here
    return saved;
}

} // namespace mivel
