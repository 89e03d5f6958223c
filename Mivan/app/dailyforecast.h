#pragma once

// The forecast service's answer by day (Open-Meteo's "daily" object of equally indexed
// columns), as the trips' weather and the life record's weather read it.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>

#include <initializer_list>
#include <optional>

namespace mivel {

struct DailyColumns {
    QJsonObject daily;         // for the columns a reader can do without
    QList<QJsonArray> columns; // the required ones, in the order asked
};

// The columns named in `required` of the "daily" object of `body`: none unless `body` is a JSON
// object whose "daily" is an object in which each of them is a list.
[[nodiscard]] std::optional<DailyColumns> dailyColumns(const QByteArray &body,
                                                       std::initializer_list<QLatin1StringView> required);

} // namespace mivel
