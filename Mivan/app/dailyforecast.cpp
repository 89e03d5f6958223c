#include "app/dailyforecast.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace mivel {

std::optional<DailyColumns> dailyColumns(const QByteArray &body, std::initializer_list<QLatin1StringView> required)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue daily = document.object().value(QLatin1String("daily"));
    if (!daily.isObject())
        return std::nullopt;
    DailyColumns found{daily.toObject(), {}};
    for (const QLatin1StringView name : required) {
        const QJsonValue column = found.daily.value(name);
        if (!column.isArray())
            return std::nullopt;
        found.columns.append(column.toArray());
    }
    return found;
}

} // namespace mivel
