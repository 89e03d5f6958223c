#pragma once

// A trip as the value of a chat's trip card and of the trip views: a map with "kind" ("flight"
// or "train"), "number", "carrier", "from" and "to" ({"code", "city"}), "departs" and
// "arrives" (seconds since 1970), "confirmation", "seat", "gate", "terminal" and "source". The
// value comes back from saved chats on disk, so reading it checks every field.

#include "trips/trip.h"

#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace mivel {

[[nodiscard]] QVariantMap tripValue(const Trip &trip);
// None unless "kind" names a kind and "departs" is a finite time; a text field of another type,
// or an "arrives" that isn't a time, reads as missing.
[[nodiscard]] std::optional<Trip> tripFromValue(const QVariant &value);

} // namespace mivel
