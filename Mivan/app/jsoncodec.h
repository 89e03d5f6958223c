#pragma once

// One small codec between plain record structs and JSON.
//
// A record lists its keys once:
//
//   struct Entry {
//       QString id;
//       QDateTime date;
//       std::optional<QString> note;
//       static auto jsonFields() {
//           return std::tuple{json::field("id", &Entry::id), json::field("date", &Entry::date),
//                             json::field("note", &Entry::note)};
//       }
//   };
//
// std::optional members may be missing or null; `json::fieldOr` keeps the member's default
// when its key is missing; any other missing key fails the decode with a message naming it.
// Dates follow the DateForm the caller picks for the whole document.
// Enumerations specialise json::EnumNames<E> with a `values` table of {E, "text"} pairs.

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cmath>
#include <concepts>
#include <expected>
#include <map>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

namespace mivel::json {

enum class DateForm {
    SecondsSince1970, // seconds since 1970-01-01T00:00:00Z, fractions allowed
    SecondsSince2001, // seconds since 2001-01-01T00:00:00Z, fractions allowed
    Iso8601,          // 2026-03-05T09:41:07Z
};

struct Options {
    DateForm dates = DateForm::SecondsSince1970;
};

template<class T>
using Result = std::expected<T, QString>;

template<class T, class Enable = void>
struct Codec; // specialised below for values, containers and records

template<class E>
struct EnumNames; // specialise with: static constexpr std::pair<E, const char *> values[] = {...};

// The text an enumeration case is written as; empty for a case without one.
template<class E>
QString enumName(E value)
{
    for (const auto &[v, name] : EnumNames<E>::values)
        if (v == value)
            return QString::fromLatin1(name);
    return QString();
}

// The case written as `text`; none when no case is.
template<class E>
std::optional<E> enumFromName(const QString &text)
{
    for (const auto &[v, name] : EnumNames<E>::values)
        if (text == QLatin1String(name))
            return v;
    return std::nullopt;
}

template<class S, class M>
struct Field {
    const char *key;
    M S::*member;
    bool keepDefaultWhenMissing;
};

template<class S, class M>
constexpr Field<S, M> field(const char *key, M S::*member)
{
    return {key, member, false};
}

template<class S, class M>
constexpr Field<S, M> fieldOr(const char *key, M S::*member)
{
    return {key, member, true};
}

template<class T>
concept Record = requires { T::jsonFields(); };

template<class T>
struct IsOptional : std::false_type {};
template<class T>
struct IsOptional<std::optional<T>> : std::true_type {};

inline QString keyError(const char *key, const QString &inner)
{
    return QStringLiteral("\"%1\": %2").arg(QLatin1String(key), inner);
}

// ---- values ---------------------------------------------------------------------------

template<>
struct Codec<bool> {
    static Result<QJsonValue> encode(bool v, const Options &) { return QJsonValue(v); }
    static Result<bool> decode(const QJsonValue &v, const Options &)
    {
        if (!v.isBool())
            return std::unexpected(QStringLiteral("expected true or false"));
        return v.toBool();
    }
};

template<class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static Result<QJsonValue> encode(T v, const Options &) { return QJsonValue(static_cast<qint64>(v)); }
    static Result<T> decode(const QJsonValue &v, const Options &)
    {
        if (!v.isDouble())
            return std::unexpected(QStringLiteral("expected a number"));
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::trunc(d) != d || d < double(std::numeric_limits<T>::lowest())
            || d > double(std::numeric_limits<T>::max()))
            return std::unexpected(QStringLiteral("expected a whole number in range"));
        return static_cast<T>(d);
    }
};

template<class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static Result<QJsonValue> encode(T v, const Options &)
    {
        if (!std::isfinite(v))
            return std::unexpected(QStringLiteral("a number that is not finite can't be written"));
        // A whole number that fits a qint64 is held as that integer, as reading any text of it
        // gives it back: QJsonValue(double) keeps a whole number beyond 2^53 as a double, so
        // the value written and the value read from its text would differ ("zones":[4e18]).
        const double d = double(v);
        constexpr double k2p63 = 9223372036854775808.0;
        if (std::trunc(d) == d && d >= -k2p63 && d < k2p63)
            return QJsonValue(static_cast<qint64>(d));
        return QJsonValue(d);
    }
    static Result<T> decode(const QJsonValue &v, const Options &)
    {
        if (!v.isDouble())
            return std::unexpected(QStringLiteral("expected a number"));
        return static_cast<T>(v.toDouble());
    }
};

template<>
struct Codec<QString> {
    static Result<QJsonValue> encode(const QString &v, const Options &) { return QJsonValue(v); }
    static Result<QString> decode(const QJsonValue &v, const Options &)
    {
        if (!v.isString())
            return std::unexpected(QStringLiteral("expected a text"));
        return v.toString();
    }
};

template<>
struct Codec<QByteArray> { // base64, as Codable writes Data
    static Result<QJsonValue> encode(const QByteArray &v, const Options &)
    {
        return QJsonValue(QString::fromLatin1(v.toBase64()));
    }
    static Result<QByteArray> decode(const QJsonValue &v, const Options &)
    {
        if (!v.isString())
            return std::unexpected(QStringLiteral("expected base64 text"));
        auto r = QByteArray::fromBase64Encoding(v.toString().toLatin1());
        if (!r)
            return std::unexpected(QStringLiteral("expected base64 text"));
        return *r;
    }
};

template<>
struct Codec<QDateTime> {
    static constexpr qint64 k2001 = 978307200; // 2001-01-01T00:00:00Z in seconds since 1970

    static Result<QJsonValue> encode(const QDateTime &v, const Options &o)
    {
        if (!v.isValid())
            return std::unexpected(QStringLiteral("an invalid date can't be written"));
        const double since1970 = double(v.toMSecsSinceEpoch()) / 1000.0;
        switch (o.dates) {
        case DateForm::SecondsSince1970:
            return QJsonValue(since1970);
        case DateForm::SecondsSince2001:
            return QJsonValue(since1970 - double(k2001));
        case DateForm::Iso8601:
            return QJsonValue(v.toUTC().toString(Qt::ISODate));
        }
        return std::unexpected(QStringLiteral("unknown date form"));
    }
    static Result<QDateTime> decode(const QJsonValue &v, const Options &o)
    {
        if (o.dates == DateForm::Iso8601) {
            if (!v.isString())
                return std::unexpected(QStringLiteral("expected a date text"));
            const QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
            if (!d.isValid())
                return std::unexpected(QStringLiteral("expected a date text"));
            return d.toUTC();
        }
        if (!v.isDouble() || !std::isfinite(v.toDouble()))
            return std::unexpected(QStringLiteral("expected a date number"));
        double seconds = v.toDouble();
        if (o.dates == DateForm::SecondsSince2001)
            seconds += double(k2001);
        if (std::fabs(seconds) > 1.0e13)
            return std::unexpected(QStringLiteral("date out of range"));
        return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
    }
};

// UUIDs are written upper-case 8-4-4-4-12 ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F") and read in
// any case, with or without braces.
template<>
struct Codec<QUuid> {
    static Result<QJsonValue> encode(const QUuid &v, const Options &)
    {
        return QJsonValue(v.toString(QUuid::WithoutBraces).toUpper());
    }
    static Result<QUuid> decode(const QJsonValue &v, const Options &)
    {
        const QUuid id = v.isString() ? QUuid::fromString(v.toString()) : QUuid();
        if (id.isNull())
            return std::unexpected(QStringLiteral("expected a UUID"));
        return id;
    }
};

template<>
struct Codec<QJsonValue> {
    static Result<QJsonValue> encode(const QJsonValue &v, const Options &) { return v; }
    static Result<QJsonValue> decode(const QJsonValue &v, const Options &) { return v; }
};

template<>
struct Codec<QJsonObject> {
    static Result<QJsonValue> encode(const QJsonObject &v, const Options &) { return QJsonValue(v); }
    static Result<QJsonObject> decode(const QJsonValue &v, const Options &)
    {
        if (!v.isObject())
            return std::unexpected(QStringLiteral("expected an object"));
        return v.toObject();
    }
};

template<class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static Result<QJsonValue> encode(E v, const Options &)
    {
        const QString name = enumName(v);
        if (name.isEmpty())
            return std::unexpected(QStringLiteral("unknown case"));
        return QJsonValue(name);
    }
    static Result<E> decode(const QJsonValue &v, const Options &)
    {
        const QString text = v.toString();
        if (const std::optional<E> value = enumFromName<E>(text))
            return *value;
        return std::unexpected(QStringLiteral("unknown case \"%1\"").arg(text));
    }
};

template<class T>
struct Codec<std::optional<T>> {
    static Result<QJsonValue> encode(const std::optional<T> &v, const Options &o)
    {
        if (!v)
            return QJsonValue(QJsonValue::Null);
        return Codec<T>::encode(*v, o);
    }
    static Result<std::optional<T>> decode(const QJsonValue &v, const Options &o)
    {
        if (v.isNull() || v.isUndefined())
            return std::optional<T>{};
        auto r = Codec<T>::decode(v, o);
        if (!r)
            return std::unexpected(r.error());
        return std::optional<T>(std::move(*r));
    }
};

template<class List>
struct ListCodec {
    using T = typename List::value_type;
    static Result<QJsonValue> encode(const List &list, const Options &o)
    {
        QJsonArray array;
        for (const auto &item : list) {
            auto r = Codec<T>::encode(item, o);
            if (!r)
                return std::unexpected(r.error());
            array.append(*r);
        }
        return QJsonValue(array);
    }
    static Result<List> decode(const QJsonValue &v, const Options &o)
    {
        if (!v.isArray())
            return std::unexpected(QStringLiteral("expected a list"));
        List list;
        const QJsonArray array = v.toArray();
        int index = 0;
        for (const QJsonValue &item : array) {
            auto r = Codec<T>::decode(item, o);
            if (!r)
                return std::unexpected(QStringLiteral("[%1]: %2").arg(index).arg(r.error()));
            list.push_back(std::move(*r));
            ++index;
        }
        return list;
    }
};

template<class T>
struct Codec<std::vector<T>> : ListCodec<std::vector<T>> {};
template<class T>
struct Codec<QList<T>> : ListCodec<QList<T>> {};
template<>
struct Codec<QStringList> : ListCodec<QStringList> {};

template<class T>
struct Codec<std::map<QString, T>> {
    static Result<QJsonValue> encode(const std::map<QString, T> &map, const Options &o)
    {
        QJsonObject object;
        for (const auto &[key, value] : map) {
            auto r = Codec<T>::encode(value, o);
            if (!r)
                return std::unexpected(r.error());
            object.insert(key, *r);
        }
        return QJsonValue(object);
    }
    static Result<std::map<QString, T>> decode(const QJsonValue &v, const Options &o)
    {
        if (!v.isObject())
            return std::unexpected(QStringLiteral("expected an object"));
        std::map<QString, T> map;
        const QJsonObject object = v.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            auto r = Codec<T>::decode(it.value(), o);
            if (!r)
                return std::unexpected(QStringLiteral("\"%1\": %2").arg(it.key(), r.error()));
            map.emplace(it.key(), std::move(*r));
        }
        return map;
    }
};

// ---- records --------------------------------------------------------------------------

template<Record T>
struct Codec<T> {
    static Result<QJsonValue> encode(const T &record, const Options &o)
    {
        QJsonObject object;
        QString error;
        std::apply(
            [&](const auto &...fields) {
                (
                    [&] {
                        if (!error.isEmpty())
                            return;
                        using M = std::remove_cvref_t<decltype(record.*(fields.member))>;
                        const M &value = record.*(fields.member);
                        if constexpr (IsOptional<M>::value) {
                            if (!value)
                                return; // absent keys stay absent, as Codable writes them
                        }
                        auto r = Codec<M>::encode(value, o);
                        if (!r)
                            error = keyError(fields.key, r.error());
                        else
                            object.insert(QLatin1String(fields.key), *r);
                    }(),
                    ...);
            },
            T::jsonFields());
        if (!error.isEmpty())
            return std::unexpected(error);
        return QJsonValue(object);
    }

    static Result<T> decode(const QJsonValue &v, const Options &o)
    {
        if (!v.isObject())
            return std::unexpected(QStringLiteral("expected an object"));
        const QJsonObject object = v.toObject();
        T record{};
        QString error;
        std::apply(
            [&](const auto &...fields) {
                (
                    [&] {
                        if (!error.isEmpty())
                            return;
                        using M = std::remove_cvref_t<decltype(record.*(fields.member))>;
                        const QJsonValue value = object.value(QLatin1String(fields.key));
                        if (value.isUndefined() && !IsOptional<M>::value) {
                            if (!fields.keepDefaultWhenMissing)
                                error = keyError(fields.key, QStringLiteral("missing"));
                            return;
                        }
                        auto r = Codec<M>::decode(value, o);
                        if (!r)
                            error = keyError(fields.key, r.error());
                        else
                            record.*(fields.member) = std::move(*r);
                    }(),
                    ...);
            },
            T::jsonFields());
        if (!error.isEmpty())
            return std::unexpected(error);
        return record;
    }
};

// ---- documents ------------------------------------------------------------------------

template<class T>
Result<QJsonValue> toValue(const T &value, const Options &o = {})
{
    return Codec<T>::encode(value, o);
}

template<class T>
Result<T> fromValue(const QJsonValue &value, const Options &o = {})
{
    return Codec<T>::decode(value, o);
}

// A codec may also write its JSON text directly (`static Result<QByteArray> encodeText(const T &,
// const Options &)`), for large documents where building the value tree first is too slow;
// encode() then uses it. It must give the same JSON as encode's value would.
template<class T>
concept HasTextEncoder = requires(const T &value, const Options &o) {
    { Codec<T>::encodeText(value, o) } -> std::same_as<Result<QByteArray>>;
};

// Compact JSON text of any value, bare values included.
template<class T>
Result<QByteArray> encode(const T &value, const Options &o = {})
{
    if constexpr (HasTextEncoder<T>)
        return Codec<T>::encodeText(value, o);
    auto r = Codec<T>::encode(value, o);
    if (!r)
        return std::unexpected(r.error());
    // QJsonDocument holds only objects and arrays: wrap and strip to write a bare value.
    QByteArray text = QJsonDocument(QJsonArray{*r}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

// Parses one JSON document (an object, an array or a bare value).
Result<QJsonValue> parse(const QByteArray &bytes);

// A JSON number read as a whole 64-bit value exactly: integers as the parser holds them, never
// through a cast of a double that is out of range or has a fraction (none for those).
[[nodiscard]] std::optional<qint64> exactWhole(const QJsonValue &v);

template<class T>
Result<T> decode(const QByteArray &bytes, const Options &o = {})
{
    auto v = parse(bytes);
    if (!v)
        return std::unexpected(v.error());
    return Codec<T>::decode(*v, o);
}

} // namespace mivel::json
