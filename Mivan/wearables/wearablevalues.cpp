#include "wearables/wearablevalues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace mivel::wearables {

using health::MetricKind;

std::optional<std::pair<double, double>> plausibleRange(MetricKind kind)
{
    switch (kind) {
    case MetricKind::Hrv: return std::pair{3.0, 350.0};
    case MetricKind::RestingHR: return std::pair{25.0, 150.0};
    case MetricKind::Spo2: return std::pair{70.0, 100.0};
    case MetricKind::WristTemp: return std::pair{30.0, 42.0};
    case MetricKind::Sleep: return std::pair{0.0, 18.0};
    case MetricKind::LightSleep: return std::pair{0.0, 14.0};
    case MetricKind::DeepSleep: return std::pair{0.0, 10.0};
    case MetricKind::RemSleep: return std::pair{0.0, 10.0};
    case MetricKind::AwakeSleep: return std::pair{0.0, 12.0};
    case MetricKind::DayHR: return std::pair{30.0, 200.0};
    case MetricKind::Wakeups: return std::pair{0.0, 60.0};
    case MetricKind::RespiratoryRate: return std::pair{4.0, 45.0};
    case MetricKind::SleepEfficiency: return std::pair{30.0, 100.0};
    case MetricKind::SleepPerformance: return std::pair{0.0, 100.0};
    case MetricKind::SleepConsistency: return std::pair{0.0, 100.0};
    case MetricKind::SleepNeed: return std::pair{3.0, 16.0};
    case MetricKind::Bedtime: return std::pair{16.0, 36.0};
    case MetricKind::Steps: return std::pair{0.0, 120000.0};
    case MetricKind::TotalEnergy: return std::pair{800.0, 12000.0};
    case MetricKind::ActiveEnergy: return std::pair{0.0, 8000.0};
    case MetricKind::Exercise: return std::pair{0.0, 900.0};
    case MetricKind::Vo2max: return std::pair{10.0, 95.0};
    case MetricKind::Weight: return std::pair{25.0, 350.0};
    case MetricKind::BodyFat: return std::pair{2.0, 75.0};
    case MetricKind::Water: return std::pair{0.0, 12000.0};
    case MetricKind::Caffeine: return std::pair{0.0, 2500.0};
    case MetricKind::Mindful: return std::pair{0.0, 600.0};
    case MetricKind::Glucose: return std::pair{30.0, 600.0};
    case MetricKind::WalkingHR: return std::pair{30.0, 200.0};
    case MetricKind::HrRecovery: return std::pair{1.0, 100.0};
    case MetricKind::Flights: return std::pair{0.0, 1000.0};
    case MetricKind::StandMinutes: return std::pair{0.0, 1440.0};
    case MetricKind::Daylight: return std::pair{0.0, 1440.0};
    case MetricKind::BasalEnergy: return std::pair{500.0, 5000.0};
    case MetricKind::BreathingDisturbances: return std::pair{0.0, 100.0};
    case MetricKind::SleepHR: return std::pair{25.0, 150.0};
    default: return std::nullopt; // recovery, strain, mood
    }
}

bool isPlausible(MetricKind kind, double value)
{
    if (!std::isfinite(value))
        return false;
    const auto range = plausibleRange(kind);
    return !range || (value >= range->first && value <= range->second);
}

std::optional<double> rounded(double value, double scale)
{
    if (!std::isfinite(value) || !std::isfinite(scale) || scale <= 0)
        return std::nullopt;
    const double scaled = value * scale;
    if (!std::isfinite(scaled))
        return std::nullopt;
    // std::round rounds halves away from zero; no integer cast, so a huge value stays a double.
    const double result = std::round(scaled) / scale;
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

std::optional<QJsonDocument> readAnswer(const QByteArray &body)
{
    QByteArray text = body;
    const auto isNumberChar = [](char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    };
    for (int tries = 0; tries < 256; ++tries) {
        QJsonParseError error{};
        QJsonDocument doc = QJsonDocument::fromJson(text, &error);
        if (error.error == QJsonParseError::NoError && !doc.isNull())
            return doc;
        if (error.error != QJsonParseError::IllegalNumber)
            return std::nullopt;
        // The number around the offset Qt names, replaced by null.
        qsizetype at = std::clamp<qsizetype>(error.offset, 0, text.size() - 1);
        if (!isNumberChar(text[at]) && at > 0 && isNumberChar(text[at - 1]))
            --at;
        if (!isNumberChar(text[at]))
            return std::nullopt;
        qsizetype from = at;
        while (from > 0 && isNumberChar(text[from - 1]))
            --from;
        qsizetype to = at;
        while (to < text.size() && isNumberChar(text[to]))
            ++to;
        text.replace(from, to - from, "null");
    }
    return std::nullopt;
}

std::optional<double> finiteNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<QDateTime> internetTime(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    static const QRegularExpression shape(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[Tt]\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,9})?([Zz]|[+-]\\d{2}:\\d{2})$"));
    QString text = value.toString();
    if (text.size() > 40 || !shape.match(text).hasMatch())
        return std::nullopt;
    // Qt reads at most milliseconds: longer fractions are cut to three digits.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point > 0) {
        qsizetype end = point + 1;
        while (end < text.size() && text[end].isDigit())
            ++end;
        if (end - point - 1 > 3)
            text.remove(point + 4, end - point - 4);
    }
    text.replace(QLatin1Char('t'), QLatin1Char('T')).replace(QLatin1Char('z'), QLatin1Char('Z'));
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

double bedtimeHour(const QDateTime &start, const QDate &day, const QTimeZone &zone)
{
    const QDateTime local = start.toTimeZone(zone);
    double hour = local.time().hour() + local.time().minute() / 60.0;
    if (local.date() == day)
        hour += 24;
    return hour;
}

QString serviceMessage(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body.left(64 * 1024));
    QString message;
    if (doc.isObject()) {
        const QJsonObject object = doc.object();
        for (const char *key : {"message", "error_description", "error"}) {
            const QJsonValue v = object.value(QLatin1String(key));
            if (v.isString() && !v.toString().trimmed().isEmpty()) {
                message = v.toString();
                break;
            }
        }
        if (message.isEmpty()) {
            const QJsonArray errors = object.value(QLatin1String("errors")).toArray();
            if (!errors.isEmpty() && errors.first().isObject())
                message = errors.first().toObject().value(QLatin1String("message")).toString();
        }
    }
    message = message.left(200);
    for (QChar &c : message)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return message.simplified();
}

} // namespace mivel::wearables
