#pragma once

// The settings a backup carries, as a binary property list: the typed settings store's values
// (Booleans, integers, reals, strings, dates, data, lists and maps) both ways.

#include <QByteArray>
#include <QVariantMap>

#include <optional>

namespace mivel::settingsplist {

// A binary property list whose root is a dictionary; values with no property-list form are left
// out. None only when the list can't be written.
[[nodiscard]] std::optional<QByteArray> encode(const QVariantMap &settings);
// The dictionary of a binary property list; none when it isn't one or its root isn't a dictionary.
[[nodiscard]] std::optional<QVariantMap> decode(const QByteArray &bytes);

} // namespace mivel::settingsplist
