#include "phone/requests/notes.h"

#include "healthstore/healthstore.h"
#include "wearables/wearablevalues.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mivel::phone {

namespace {
constexpr int kMostSupplementDoses = 100;
} // namespace

QString unknownNoteText()
{
    return QStringLiteral("Mivel on this computer doesn't know that kind of note yet.");
}

std::expected<health::HealthLog, QString> phoneNote(const QUuid &request, const LogEntry &entry)
{
    static constexpr std::array<QLatin1StringView, 4> kinds{QLatin1StringView("mood"), QLatin1StringView("caffeine"),
                                                            QLatin1StringView("water"), QLatin1StringView("supplement")};
    if (std::find(kinds.begin(), kinds.end(), entry.kind) == kinds.end())
        return std::unexpected(unknownNoteText());
    if (!std::isfinite(entry.value) || entry.value < 0)
        return std::unexpected(unknownNoteText());
    // The same bounds as a note made on this computer and a day's value from a wearable.
    if (entry.kind == QLatin1String("mood") && (entry.value < 1 || entry.value > 5))
        return std::unexpected(QStringLiteral("Mood goes from 1 (low) to 5 (great)."));
    const auto over = [&](health::MetricKind kind) {
        const std::optional<std::pair<double, double>> range = wearables::plausibleRange(kind);
        return range && entry.value > range->second;
    };
    if (entry.kind == QLatin1String("water") && over(health::MetricKind::Water))
        return std::unexpected(QStringLiteral("Water is noted in ml, up to %1 a day.")
                                   .arg(wearables::plausibleRange(health::MetricKind::Water)->second));
    if (entry.kind == QLatin1String("caffeine") && over(health::MetricKind::Caffeine))
        return std::unexpected(QStringLiteral("Caffeine is noted in mg, up to %1 a day.")
                                   .arg(wearables::plausibleRange(health::MetricKind::Caffeine)->second));
    // A supplement's note is a dose taken (one log counts one): a hundred at once is past any.
    if (entry.kind == QLatin1String("supplement") && entry.value > kMostSupplementDoses)
        return std::unexpected(QStringLiteral("A supplement is noted as the doses taken, up to %1 at a time.").arg(kMostSupplementDoses));
    const QDateTime date = entry.date.toDateTime();
    if (!date.isValid())
        return std::unexpected(unknownNoteText());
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
    const std::expected<health::HealthLog, QString> log = phoneNote(request, entry);
    if (!log)
        return std::unexpected(log.error());
    const std::expected<health::HealthLog, QString> stored = store.addLog(*log);
    if (!stored)
        return std::unexpected(QStringLiteral("The note couldn't be saved on this computer: ") + stored.error());
    return {};
}

} // namespace mivel::phone
