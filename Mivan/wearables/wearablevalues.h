#pragma once

// The small rules every wearable answer is read by: numbers that must be finite, the plausible
// range of each daily kind, rounding half away from zero, internet date-times, the bedtime hour
// of a night and the short message a service gives with a failure.

#include "healthstore/healthrecords.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace mivel::wearables {

// The closed range of values a kind can plausibly have (hours for the sleep kinds and bedtime,
// percent, bpm, kcal, kg, mg/dL, ml, mg, minutes, °C); none where any value passes (recovery,
// strain, mood). One table for every source: the wearables and the phone's batches.
[[nodiscard]] std::optional<std::pair<double, double>> plausibleRange(health::MetricKind kind);
// A finite value inside the kind's plausible range (the bounds belong to it).
[[nodiscard]] bool isPlausible(health::MetricKind kind, double value);

// `value` rounded half away from zero to a multiple of 1/scale (1: whole, 10: one decimal, 100:
// two); none when the value or the result isn't finite.
[[nodiscard]] std::optional<double> rounded(double value, double scale);

// A service's answer read as JSON. A number too large for a double ("1e999"), which would fail
// the whole document, is read as null, so one bad value costs only itself. None for text that
// isn't JSON.
[[nodiscard]] std::optional<QJsonDocument> readAnswer(const QByteArray &body);

// A JSON number that is finite; nothing for any other value (a number written as text too).
[[nodiscard]] std::optional<double> finiteNumber(const QJsonValue &value);

// An internet date-time (RFC 3339: "2025-03-01T06:30:00Z", "...00.123+01:00"), with or without
// fractional seconds; none for any other text (a time without its offset too).
[[nodiscard]] std::optional<QDateTime> internetTime(const QJsonValue &value);

// The hour a sleep started, as the day of its wake `day` counts it: hour + minutes / 60 of
// `start` in `zone`, plus 24 when it started on that same calendar day (23:15 the evening before
// is 23.25, 00:30 on the day is 24.5).
[[nodiscard]] double bedtimeHour(const QDateTime &start, const QDate &day, const QTimeZone &zone);

// What a service said with a failed answer, safe to show: the "message", "error_description",
// "error" or the first "errors" entry's message of a JSON body, else nothing; control
// characters made spaces, at most 200 characters. The body itself is never shown or logged.
[[nodiscard]] QString serviceMessage(const QByteArray &body);

} // namespace mivel::wearables
