#pragma once

// The devices the app knows, kept in "home-devices.json" ({"devices": [...]}, dates as seconds
// since 1970). Backends report devices and the store merges them in, so a device stays listed
// with its last known state when nobody reports it any more; the user's name and room survive
// every merge. Any thread may read and change it: the list is guarded by the store's lock and
// the file is written after the lock is let go.
//
// One device record that doesn't decode never costs the others: it is kept as it was read and
// written back after them, and the file as it was found is copied aside once
// ("home-devices.unreadable-<UTC stamp>.json", never removed).

#include "app/privatestore.h"
#include "home/homedevice.h"

#include <QJsonValue>
#include <QList>
#include <QStringList>

#include <expected>
#include <optional>

namespace mivel {

struct HomeSaved {
    QList<HomeDevice> devices;
    QList<QJsonValue> unknown; // records that didn't decode, as read
    // Devices the user forgot whose connection still serves others (one light of a bridge):
    // a backend reporting them again doesn't bring them back. Keeping one again clears it.
    QStringList forgotten;
    bool operator==(const HomeSaved &) const = default;
};

namespace json {
template<>
struct Codec<HomeSaved> {
    static Result<QJsonValue> encode(const HomeSaved &saved, const Options &o);
    static Result<HomeSaved> decode(const QJsonValue &value, const Options &o);
};
} // namespace json

class HomeStore
{
public:
    static constexpr auto kFileName = "home-devices.json";

    // Reads `file` at once; none keeps the list in memory only.
    explicit HomeStore(std::optional<QString> file);

    // A copy of the saved list, in stored order.
    [[nodiscard]] QList<HomeDevice> devices() const;
    // How many stored records didn't decode (kept as read).
    [[nodiscard]] qsizetype unreadableRecords() const;

    // Merges reported devices: a new id is appended as reported; a stored one takes the
    // reported state and lastSeen when given, and the reported unreachable exactly; its name,
    // room, kind and backend never change. An empty list changes and writes nothing.
    void merge(const QList<HomeDevice> &reported);
    // Merges `device`, then keeps it under its name (when not empty) and its room (always).
    // The result of writing the file.
    std::expected<void, QString> keep(const HomeDevice &device);
    // Removes every device with that id, and keeps it from coming back with a later merge; the
    // result of writing the file (a failure puts the device back).
    std::expected<void, QString> remove(const QString &id);

    // The user's renames and moves: an empty name keeps the stored one, the room is taken as
    // given; an id no longer stored is passed over. All in one change and one write, whose
    // result it gives; nothing is written when there are none.
    struct Edit {
        QString id;
        QString name;
        QString room;
    };
    std::expected<void, QString> apply(const QList<Edit> &edits);

private:
    PrivateStore<HomeSaved> m_store;
};

} // namespace mivel
