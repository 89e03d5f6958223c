#include "home/homestore.h"

#include "app/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace mivel {


HomeStore::HomeStore(std::optional<QString> file)
    : m_store(file, HomeSaved{})
{
    if (!file || unreadableRecords() == 0)
        return;
    // Keep the file as it was found beside it before anything is written over it, once: the
    // records that didn't read stay in the file, so the next start finds them again, and a copy
    // that already holds each of them is enough.
    const QList<QJsonValue> unknown = m_store.read([](const HomeSaved &saved) { return saved.unknown; });
    const QFileInfo info(*file);
    const QString pattern = info.completeBaseName() + QLatin1Char('.') + QString::fromLatin1(kUnreadableTag)
        + QStringLiteral("-*") + (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    for (const QFileInfo &kept : info.dir().entryInfoList({pattern}, QDir::Files)) {
        QFile copy(kept.filePath());
        if (kept.size() > (qint64(8) << 20) || !copy.open(QIODevice::ReadOnly))
            continue;
        const QJsonArray held = QJsonDocument::fromJson(copy.readAll()).object().value(QStringLiteral("devices")).toArray();
        if (std::all_of(unknown.cbegin(), unknown.cend(), [&held](const QJsonValue &v) { return held.contains(v); }))
            return;
    }
    const QString aside = setAsideName(*file, QString::fromLatin1(kUnreadableTag), QDateTime::currentDateTimeUtc());
    if (!QFile::exists(aside) && QFile::copy(*file, aside))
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
