#include "healthstore/healthfile.h"

#include <QJsonDocument>

#include <charconv>
#include <cstdio>

namespace mivel::health {

qsizetype HealthData::unreadableCount() const
{
    qsizetype n = 0;
    for (const auto &[key, items] : unreadable)
        n += items.size();
    return n;
}

} // namespace mivel::health

namespace mivel::json {

using namespace mivel::health;

namespace {

constexpr auto kMarkers = "markers";
constexpr auto kMetrics = "metrics";
constexpr auto kWorkouts = "workouts";
constexpr auto kReadings = "readings";
constexpr auto kNights = "nights";
constexpr auto kLogs = "logs";
constexpr auto kSupplements = "supplements";
constexpr auto kPhoneThrough = "phoneThrough";
constexpr auto kAppleDays = "appleDays";
constexpr auto kWhoopOpen = "whoopOpen";

bool isKnownKey(const QString &key)
{
    for (const char *known : {kMarkers, kMetrics, kWorkouts, kReadings, kNights, kLogs, kSupplements, kPhoneThrough,
                              kAppleDays, kWhoopOpen})
        if (key == QLatin1String(known))
            return true;
    return false;
}

template<class T>
Result<QJsonValue> encodeList(const QList<T> &items, const QJsonArray &unread, const Options &o)
{
    QJsonArray array;
    for (const T &item : items) {
        if (!isFinite(item))
            return std::unexpected(QStringLiteral("a number that is not finite can't be written"));
        auto v = Codec<T>::encode(item, o);
        if (!v)
            return std::unexpected(v.error());
        array.append(*v);
    }
    for (const QJsonValue &raw : unread)
        array.append(raw);
    return QJsonValue(array);
}

// Reads one list element by element; the elements that don't decode go to `unread`.
template<class T>
Result<QList<T>> decodeList(const QJsonObject &object, const char *key, const Options &o, QJsonArray &unread)
{
    const QJsonValue value = object.value(QLatin1String(key));
    QList<T> items;
    if (value.isUndefined() || value.isNull())
        return items;
    if (!value.isArray())
        return std::unexpected(QStringLiteral("\"%1\": expected a list").arg(QLatin1String(key)));
    const QJsonArray array = value.toArray();
    items.reserve(array.size());
    for (const QJsonValue &element : array) {
        auto item = Codec<T>::decode(element, o);
        if (item && isFinite(*item))
            items.push_back(std::move(*item));
        else
            unread.append(element);
    }
    return items;
}

// ---- the text writer ----

void appendString(QByteArray &out, const QString &text)
{
    out += '"';
    qsizetype plain = 0; // start of the run not written yet; runs keep surrogate pairs whole
    const auto flush = [&](qsizetype upTo) {
        if (upTo > plain)
            out += QStringView(text).mid(plain, upTo - plain).toUtf8();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x20 && u != '"' && u != '\\')
            continue;
        flush(i);
        plain = i + 1;
        switch (u) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(u));
            out += escaped;
        }
        }
    }
    flush(text.size());
    out += '"';
}

bool appendNumber(QByteArray &out, double value)
{
    if (!std::isfinite(value))
        return false;
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return false;
    out.append(buffer, end - buffer);
    return true;
}

bool appendDate(QByteArray &out, const QDateTime &date, const Options &o)
{
    if (!date.isValid())
        return false;
    if (o.dates == DateForm::SecondsSince1970)
        return appendNumber(out, double(date.toMSecsSinceEpoch()) / 1000.0);
    const auto v = Codec<QDateTime>::encode(date, o);
    if (!v)
        return false;
    if (v->isString()) {
        appendString(out, v->toString());
        return true;
    }
    return appendNumber(out, v->toDouble());
}

void appendRaw(QByteArray &out, const QJsonValue &raw)
{
    const QByteArray text = QJsonDocument(QJsonArray{raw}).toJson(QJsonDocument::Compact);
    out += text.mid(1, text.size() - 2);
}

const QString kNotFinite = QStringLiteral("a number that is not finite can't be written");

// Keys in the order QJsonObject writes them (sorted), so both writers give the same document.
Result<QByteArray> metricsText(const QList<DailyMetric> &metrics, const QJsonArray &unread, const Options &o)
{
    QByteArray out;
    out.reserve(metrics.size() * 80 + 2);
    out += '[';
    bool first = true;
    for (const DailyMetric &m : metrics) {
        if (!first)
            out += ',';
        first = false;
        out += "{\"day\":";
        if (!appendDate(out, m.day, o))
            return std::unexpected(QStringLiteral("\"day\": an invalid date can't be written"));
        out += ",\"kind\":\"";
        out += info(m.kind).key;
        out += "\",\"source\":";
        appendString(out, m.source);
        out += ",\"value\":";
        if (!appendNumber(out, m.value))
            return std::unexpected(kNotFinite);
        out += '}';
    }
    for (const QJsonValue &raw : unread) {
        if (!first)
            out += ',';
        first = false;
        appendRaw(out, raw);
    }
    out += ']';
    return out;
}

Result<QByteArray> readingsText(const QList<HealthReading> &readings, const QJsonArray &unread, const Options &o)
{
    QByteArray out;
    out.reserve(readings.size() * 90 + 2);
    out += '[';
    bool first = true;
    for (const HealthReading &r : readings) {
        if (!first)
            out += ',';
        first = false;
        out += "{\"date\":";
        if (!appendDate(out, r.date, o))
            return std::unexpected(QStringLiteral("\"date\": an invalid date can't be written"));
        out += ",\"kind\":";
        appendString(out, r.kind);
        if (r.second) {
            out += ",\"second\":";
            if (!appendNumber(out, *r.second))
                return std::unexpected(kNotFinite);
        }
        out += ",\"source\":";
        appendString(out, r.source);
        out += ",\"value\":";
        if (!appendNumber(out, r.value))
            return std::unexpected(kNotFinite);
        out += '}';
    }
    for (const QJsonValue &raw : unread) {
        if (!first)
            out += ',';
        first = false;
        appendRaw(out, raw);
    }
    out += ']';
    return out;
}

template<class T>
Result<QByteArray> listText(const QList<T> &items, const QJsonArray &unread, const Options &o)
{
    auto value = encodeList(items, unread, o);
    if (!value)
        return std::unexpected(value.error());
    return QJsonDocument(value->toArray()).toJson(QJsonDocument::Compact);
}

QJsonArray unreadOf(const HealthData &data, const char *key)
{
    const auto it = data.unreadable.find(QLatin1String(key));
    return it == data.unreadable.end() ? QJsonArray() : it->second;
}

} // namespace

Result<QJsonValue> Codec<HealthData>::encode(const HealthData &data, const Options &o)
{
    QJsonObject object = data.others;
    const auto put = [&](const char *key, Result<QJsonValue> value) -> bool {
        if (!value)
            return false;
        object.insert(QLatin1String(key), *value);
        return true;
    };
    QString error;
    const auto list = [&](const char *key, const auto &items) {
        auto value = encodeList(items, unreadOf(data, key), o);
        if (!value && error.isEmpty())
            error = keyError(key, value.error());
        put(key, value);
    };
    list(kMarkers, data.markers);
    list(kMetrics, data.metrics);
    list(kWorkouts, data.workouts);
    list(kReadings, data.readings);
    list(kNights, data.nights);
    list(kLogs, data.logs);
    list(kSupplements, data.supplements);
    auto days = Codec<QList<DayThrough>>::encode(data.appleDays, o);
    if (!days)
        return std::unexpected(keyError(kAppleDays, days.error()));
    put(kAppleDays, days);
    if (data.phoneThrough) {
        auto v = Codec<QDateTime>::encode(*data.phoneThrough, o);
        if (!v)
            return std::unexpected(keyError(kPhoneThrough, v.error()));
        put(kPhoneThrough, v);
    }
    if (data.whoopOpen) {
        auto v = Codec<DayThrough>::encode(*data.whoopOpen, o);
        if (!v)
            return std::unexpected(keyError(kWhoopOpen, v.error()));
        put(kWhoopOpen, v);
    }
    if (!error.isEmpty())
        return std::unexpected(error);
    return QJsonValue(object);
}

Result<QByteArray> Codec<HealthData>::encodeText(const HealthData &data, const Options &o)
{
    // Each key's text, then the object in key order as QJsonObject would write it.
    std::map<QString, QByteArray> parts;
    for (auto it = data.others.begin(); it != data.others.end(); ++it) {
        QByteArray text;
        appendRaw(text, it.value());
        parts.emplace(it.key(), std::move(text));
    }
    const auto add = [&](const char *key, Result<QByteArray> text) -> std::optional<QString> {
        if (!text)
            return keyError(key, text.error());
        parts.insert_or_assign(QString::fromLatin1(key), std::move(*text));
        return std::nullopt;
    };
    std::optional<QString> failed;
    const auto step = [&](const char *key, Result<QByteArray> text) {
        if (!failed)
            failed = add(key, std::move(text));
    };
    step(kMarkers, listText(data.markers, unreadOf(data, kMarkers), o));
    step(kMetrics, metricsText(data.metrics, unreadOf(data, kMetrics), o));
    step(kWorkouts, listText(data.workouts, unreadOf(data, kWorkouts), o));
    step(kReadings, readingsText(data.readings, unreadOf(data, kReadings), o));
    step(kNights, listText(data.nights, unreadOf(data, kNights), o));
    step(kLogs, listText(data.logs, unreadOf(data, kLogs), o));
    step(kSupplements, listText(data.supplements, unreadOf(data, kSupplements), o));
    if (failed)
        return std::unexpected(*failed);
    {
        auto days = Codec<QList<DayThrough>>::encode(data.appleDays, o);
        if (!days)
            return std::unexpected(keyError(kAppleDays, days.error()));
        QByteArray text;
        appendRaw(text, *days);
        parts.insert_or_assign(QString::fromLatin1(kAppleDays), text);
    }
    if (data.phoneThrough) {
        QByteArray text;
        if (!appendDate(text, *data.phoneThrough, o))
            return std::unexpected(keyError(kPhoneThrough, QStringLiteral("an invalid date can't be written")));
        parts.insert_or_assign(QString::fromLatin1(kPhoneThrough), text);
    }
    if (data.whoopOpen) {
        auto v = Codec<DayThrough>::encode(*data.whoopOpen, o);
        if (!v)
            return std::unexpected(keyError(kWhoopOpen, v.error()));
        QByteArray text;
        appendRaw(text, *v);
        parts.insert_or_assign(QString::fromLatin1(kWhoopOpen), text);
    }
    qsizetype size = 2;
    for (const auto &[key, text] : parts)
        size += text.size() + key.size() + 4;
    QByteArray out;
    out.reserve(size);
    out += '{';
    bool first = true;
    for (const auto &[key, text] : parts) {
        if (!first)
            out += ',';
        first = false;
        appendString(out, key);
        out += ':';
        out += text;
    }
    out += '}';
    return out;
}

Result<HealthData> Codec<HealthData>::decode(const QJsonValue &value, const Options &o)
{
    if (!value.isObject())
        return std::unexpected(QStringLiteral("expected an object"));
    const QJsonObject object = value.toObject();
    HealthData data;
    QString error;
    const auto list = [&](const char *key, auto &items) {
        using T = typename std::remove_reference_t<decltype(items)>::value_type;
        if (!error.isEmpty())
            return;
        QJsonArray unread;
        auto decoded = decodeList<T>(object, key, o, unread);
        if (!decoded) {
            error = decoded.error();
            return;
        }
        items = std::move(*decoded);
        if (!unread.isEmpty())
            data.unreadable.emplace(QString::fromLatin1(key), std::move(unread));
    };
    list(kMarkers, data.markers);
    list(kMetrics, data.metrics);
    list(kWorkouts, data.workouts);
    list(kReadings, data.readings);
    list(kNights, data.nights);
    list(kLogs, data.logs);
    list(kSupplements, data.supplements);
    if (!error.isEmpty())
        return std::unexpected(error);
    if (auto through = Codec<QDateTime>::decode(object.value(QLatin1String(kPhoneThrough)), o))
        data.phoneThrough = *through;
    if (auto days = Codec<QList<DayThrough>>::decode(object.value(QLatin1String(kAppleDays)), o))
        data.appleDays = std::move(*days);
    if (auto open = Codec<DayThrough>::decode(object.value(QLatin1String(kWhoopOpen)), o))
        data.whoopOpen = *open;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!isKnownKey(it.key()))
            data.others.insert(it.key(), it.value());
    return data;
}

} // namespace mivel::json
