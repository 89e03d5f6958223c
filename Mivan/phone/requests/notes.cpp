#include "phone/requests/notes.h"

#include "healthstore/healthstore.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mivel::phone {

QString unknownNoteText()
{
    return QStringLiteral("Mivel on this computer doesn't know that kind of note yet.");
}

std::optional<health::HealthLog> phoneNote(const QUuid &request, const LogEntry &entry)
{
    static constexpr std::array<QLatin1StringView, 4> kinds{QLatin1StringView("mood"), QLatin1StringView("caffeine"),
                                                            QLatin1StringView("water"), QLatin1StringView("supplement")};
    if (std::find(kinds.begin(), kinds.end(), entry.kind) == kinds.end())
        return std::nullopt;
    if (!std::isfinite(entry.value) || entry.value < 0)
        return std::nullopt;
    const QDateTime date = entry.date.toDateTime();
    if (!date.isValid())
        return std::nullopt;
    health::HealthLog log;
    log.id = request;
    log.kind = entry.kind;
    log.value = entry.value;
    log.note = entry.note;
    log.date = date;
    return log;
}

std::expected<void, QString> recordNote(health::HealthStore &store, const QUuid &request, const LogEntry &entry)
{
    const std::optional<health::HealthLog> log = phoneNote(request, entry);
    if (!log)
        return std::unexpected(unknownNoteText());
    const std::expected<health::HealthLog, QString> stored = store.addLog(*log);
    if (!stored)
        return std::unexpected(QStringLiteral("The note couldn't be saved on this computer: ") + stored.error());
    return {};
}

} // namespace mivel::phone
