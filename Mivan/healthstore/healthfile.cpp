#include "healthstore/healthfile.h"

#include "app/jsontext.h"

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

// Calls `each(key, items)` for every list of `data`, in the file's order.
template<class Data, class Each>
void eachList(Data &data, const Each &each)
{
    each(kMarkers, data.markers);
    each(kMetrics, data.metrics);
    each(kWorkouts, data.workouts);
    each(kReadings, data.readings);
    each(kNights, data.nights);
    each(kLogs, data.logs);
    each(kSupplements, data.supplements);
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
// Written into a std::string: QByteArray's appends go through its insert, which costs more than
// the text itself on a quarter of a million records.

bool appendNumber(std::string &out, double value)
{
    if (!std::isfinite(value))
        return false;
    char buffer[32];
    std::to_chars_result written;
    // Whole numbers (days, most dates and counts) as integers: the same value, written faster.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    else
        written = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (written.ec != std::errc())
        return false;
    out.append(buffer, std::size_t(written.ptr - buffer));
    return true;
}

bool appendDate(std::string &out, const QDateTime &date, const Options &o)
{
    if (!date.isValid())
        return false;
    if (o.dates == DateForm::SecondsSince1970)
        return appendNumber(out, double(date.toMSecsSinceEpoch()) / 1000.0);
    const auto v = Codec<QDateTime>::encode(date, o);
    if (!v)
        return false;
    if (v->isString()) {
        appendJsonString(out, v->toString());
        return true;
    }
    return appendNumber(out, v->toDouble());
}

void appendRaw(std::string &out, const QJsonValue &raw)
{
    const QByteArray text = QJsonDocument(QJsonArray{raw}).toJson(QJsonDocument::Compact);
    out.append(text.constData() + 1, std::size_t(text.size() - 2));
}

const QString kNotFinite = QStringLiteral("a number that is not finite can't be written");

// A list as text: each item written by `write` (about `itemSize` bytes; the error of one that
// can't be written ends it), then the unread elements as they came.
template<class T, class Write>
Result<std::string> arrayText(const QList<T> &items, const QJsonArray &unread, std::size_t itemSize, Write write)
{
    std::string out;
    out.reserve(std::size_t(items.size()) * itemSize + 2);
    out += '[';
    bool first = true;
    for (const T &item : items) {
        if (!first)
            out += ',';
        first = false;
        if (const std::optional<QString> failed = write(out, item))
            return std::unexpected(*failed);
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

// The end of a record: its "source" and "value", then the closing brace.
std::optional<QString> appendSourceAndValue(std::string &out, const QString &source, double value)
{
    out += ",\"source\":";
    appendJsonString(out, source);
    out += ",\"value\":";
    if (!appendNumber(out, value))
        return kNotFinite;
    out += '}';
    return std::nullopt;
}

// Keys in the order QJsonObject writes them (sorted), so both writers give the same document.
Result<std::string> metricsText(const QList<DailyMetric> &metrics, const QJsonArray &unread, const Options &o)
{
    return arrayText(metrics, unread, 80, [&o](std::string &out, const DailyMetric &m) -> std::optional<QString> {
        out += "{\"day\":";
        if (!appendDate(out, m.day, o))
            return QStringLiteral("\"day\": an invalid date can't be written");
        out += ",\"kind\":\"";
        out += info(m.kind).key;
        out += '"';
        return appendSourceAndValue(out, m.source, m.value);
    });
}

Result<std::string> readingsText(const QList<HealthReading> &readings, const QJsonArray &unread, const Options &o)
{
    return arrayText(readings, unread, 90, [&o](std::string &out, const HealthReading &r) -> std::optional<QString> {
        out += "{\"date\":";
        if (!appendDate(out, r.date, o))
            return QStringLiteral("\"date\": an invalid date can't be written");
        out += ",\"kind\":";
        appendJsonString(out, r.kind);
        if (r.second) {
            out += ",\"second\":";
            if (!appendNumber(out, *r.second))
                return kNotFinite;
        }
        return appendSourceAndValue(out, r.source, r.value);
    });
}

template<class T>
Result<std::string> listText(const QList<T> &items, const QJsonArray &unread, const Options &o)
{
    auto value = encodeList(items, unread, o);
    if (!value)
        return std::unexpected(value.error());
    return QJsonDocument(value->toArray()).toJson(QJsonDocument::Compact).toStdString();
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
    eachList(data, list);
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
    std::map<QString, std::string> parts;
    for (auto it = data.others.begin(); it != data.others.end(); ++it) {
        std::string text;
        appendRaw(text, it.value());
        parts.emplace(it.key(), std::move(text));
    }
    const auto add = [&](const char *key, Result<std::string> text) -> std::optional<QString> {
        if (!text)
            return keyError(key, text.error());
        parts.insert_or_assign(QString::fromLatin1(key), std::move(*text));
        return std::nullopt;
    };
    std::optional<QString> failed;
    const auto step = [&](const char *key, Result<std::string> text) {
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
        std::string text;
        appendRaw(text, *days);
        parts.insert_or_assign(QString::fromLatin1(kAppleDays), text);
    }
    if (data.phoneThrough) {
        std::string text;
        if (!appendDate(text, *data.phoneThrough, o))
            return std::unexpected(keyError(kPhoneThrough, QStringLiteral("an invalid date can't be written")));
        parts.insert_or_assign(QString::fromLatin1(kPhoneThrough), text);
    }
    if (data.whoopOpen) {
        auto v = Codec<DayThrough>::encode(*data.whoopOpen, o);
        if (!v)
            return std::unexpected(keyError(kWhoopOpen, v.error()));
        std::string text;
        appendRaw(text, *v);
        parts.insert_or_assign(QString::fromLatin1(kWhoopOpen), text);
    }
    std::size_t size = 2;
    for (const auto &[key, text] : parts)
        size += text.size() + std::size_t(key.size()) * 3 + 4;
    std::string head; // each key's name, written before its text
    QByteArray out;
    out.reserve(qsizetype(size));
    out += '{';
    bool first = true;
    for (const auto &[key, text] : parts) {
        head.clear();
        if (!first)
            head.push_back(',');
        first = false;
        appendJsonString(head, key);
        head.push_back(':');
        out.append(head.data(), qsizetype(head.size()));
        out.append(text.data(), qsizetype(text.size()));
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
    eachList(data, list);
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
