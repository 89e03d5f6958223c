#pragma once

// Values logged on the phone: a `log` entry of one of the four note kinds ("mood", "caffeine",
// "water", "supplement"; exact, case-sensitive) becomes a hand log in the health store under the
// request's id, so the same request sent again keeps one log; `unlog` with that id takes it out.

#include "phone/linkrecords.h"

#include "healthstore/healthrecords.h"

#include <QString>
#include <QUuid>

#include <expected>
#include <optional>

namespace mivel::health {
class HealthStore;
}

namespace mivel::phone {

// The refusal of a note this computer doesn't keep, in the phone's words.
[[nodiscard]] QString unknownNoteText();

// The hand log of a note entry, or the phone's words why not: a kind not among the four, a value
// that isn't finite or is below zero (zero is a value), a mood outside 1 to 5, more water or
// caffeine than a day's plausible value, or a date that can't be read.
[[nodiscard]] std::expected<health::HealthLog, QString> phoneNote(const QUuid &request, const LogEntry &entry);

// Stores the note of a `log` request (the same request's log stored already is kept as it is);
// the user's words when it can't be read or the store couldn't save.
[[nodiscard]] std::expected<void, QString> recordNote(health::HealthStore &store, const QUuid &request,
                                                      const LogEntry &entry);

} // namespace mivel::phone
