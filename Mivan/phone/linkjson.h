#pragma once

// The value forms of every link message, over the app's record codec (app/jsoncodec.h).
//
// The link reads stricter than the rest of the app: whole numbers exactly (a fraction, an
// out-of-range value fails; nothing is cast), identifiers only as 36-character hyphenated text,
// bytes only as padded standard Base64, instants as numbers of seconds since 1970 kept as they
// came. Texts, flags, numbers, lists, optionals and records use the shared codecs: an optional
// member is left out when absent and reads as absent when missing or null, unknown members are
// ignored, a missing or mistyped required member fails the whole message.

#include "app/jsoncodec.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

#include <variant>

namespace mivel::phone {

// A signed 64-bit whole number.
struct Whole {
    qint64 value = 0;
    constexpr Whole() = default;
    constexpr Whole(qint64 v) : value(v) {} // NOLINT: stands for the number
    constexpr operator qint64() const { return value; } // NOLINT: compares and computes as the number
};

// A UUID, written upper-case.
struct Identifier {
    QUuid value;
    Identifier() = default;
    Identifier(const QUuid &v) : value(v) {} // NOLINT
    [[nodiscard]] QString text() const { return value.toString(QUuid::WithoutBraces).toUpper(); }
    friend bool operator==(const Identifier &, const Identifier &) = default;
};

// Bytes, as standard Base64 text with padding.
struct Bytes {
    QByteArray data;
    Bytes() = default;
    Bytes(QByteArray d) : data(std::move(d)) {} // NOLINT
    friend bool operator==(const Bytes &, const Bytes &) = default;
};

// A point in time: seconds since 1970-01-01 00:00:00 UTC, fraction kept exactly as sent.
struct Instant {
    double seconds = 0;
    constexpr Instant() = default;
    constexpr explicit Instant(double s) : seconds(s) {}
    [[nodiscard]] static Instant of(const QDateTime &date) { return Instant(double(date.toMSecsSinceEpoch()) / 1000.0); }
    [[nodiscard]] QDateTime toDateTime() const;
    friend constexpr bool operator==(Instant, Instant) = default; // NaN equals nothing
};

// Reading a JSON number as a whole 64-bit value exactly: integers as the parser holds them,
// never through a cast of a double that is out of range or has a fraction.
[[nodiscard]] std::optional<qint64> exactWhole(const QJsonValue &v);
// Whether `text` is an identifier's 36-character hyphenated form (either case).
[[nodiscard]] bool isIdentifierText(const QString &text);

// The compact JSON text of any link value; fails when a number is not finite.
template<class T>
json::Result<QByteArray> encodeLink(const T &value)
{
    return json::encode(value, json::Options{json::DateForm::SecondsSince1970});
}

template<class T>
json::Result<T> decodeLink(const QByteArray &text)
{
    return json::decode<T>(text, json::Options{json::DateForm::SecondsSince1970});
}

template<class T>
json::Result<T> decodeLinkValue(const QJsonValue &value)
{
    return json::fromValue<T>(value, json::Options{json::DateForm::SecondsSince1970});
}

// An enumeration with payloads, written as an object with one member named after the case,
// whose value is an object holding the case's values. Each case is a record with a
// `static constexpr const char *kName`.
template<class... Cases>
struct Keyed {
    using Variant = std::variant<Cases...>;
    Variant value;

    Keyed() = default;
    template<class C>
        requires(std::is_same_v<std::remove_cvref_t<C>, Cases> || ...)
    Keyed(C &&c) : value(std::forward<C>(c)) {} // NOLINT

    template<class C>
    [[nodiscard]] const C *as() const { return std::get_if<C>(&value); }
    [[nodiscard]] QString caseName() const
    {
        return std::visit([](const auto &c) { return QString::fromLatin1(std::remove_cvref_t<decltype(c)>::kName); }, value);
    }
    friend bool operator==(const Keyed &, const Keyed &) = default;
};

inline const QString kKeyCountError = QStringLiteral("Invalid number of keys found, expected one.");

} // namespace mivel::phone

namespace mivel::json {

template<>
struct Codec<phone::Whole> {
    static Result<QJsonValue> encode(phone::Whole v, const Options &) { return QJsonValue(v.value); }
    static Result<phone::Whole> decode(const QJsonValue &v, const Options &)
    {
        if (const auto n = phone::exactWhole(v))
            return phone::Whole(*n);
        return std::unexpected(v.isDouble() ? QStringLiteral("expected a whole number in range")
                                            : QStringLiteral("expected a number"));
    }
};

template<>
struct Codec<phone::Identifier> {
    static Result<QJsonValue> encode(const phone::Identifier &v, const Options &) { return QJsonValue(v.text()); }
    static Result<phone::Identifier> decode(const QJsonValue &v, const Options &)
    {
        if (!v.isString() || !phone::isIdentifierText(v.toString()))
            return std::unexpected(QStringLiteral("expected a UUID"));
        return phone::Identifier(QUuid::fromString(v.toString()));
    }
};

template<>
struct Codec<phone::Bytes> {
    static Result<QJsonValue> encode(const phone::Bytes &v, const Options &)
    {
        return QJsonValue(QString::fromLatin1(v.data.toBase64()));
    }
    static Result<phone::Bytes> decode(const QJsonValue &v, const Options &);
};

template<>
struct Codec<phone::Instant> {
    static Result<QJsonValue> encode(phone::Instant v, const Options &)
    {
        if (!std::isfinite(v.seconds))
            return std::unexpected(QStringLiteral("a date that is not finite can't be written"));
        return QJsonValue(v.seconds);
    }
    static Result<phone::Instant> decode(const QJsonValue &v, const Options &)
    {
        if (!v.isDouble() || !std::isfinite(v.toDouble()))
            return std::unexpected(QStringLiteral("expected a date number"));
        return phone::Instant(v.toDouble());
    }
};

template<class... Cases>
struct Codec<phone::Keyed<Cases...>> {
    using K = phone::Keyed<Cases...>;
    static Result<QJsonValue> encode(const K &k, const Options &o)
    {
        return std::visit(
            [&](const auto &c) -> Result<QJsonValue> {
                using C = std::remove_cvref_t<decltype(c)>;
                auto inner = Codec<C>::encode(c, o);
                if (!inner)
                    return std::unexpected(keyError(C::kName, inner.error()));
                QJsonObject outer;
                outer.insert(QLatin1String(C::kName), *inner);
                return QJsonValue(outer);
            },
            k.value);
    }
    static Result<K> decode(const QJsonValue &v, const Options &o)
    {
        if (!v.isObject())
            return std::unexpected(QStringLiteral("expected an object"));
        const QJsonObject object = v.toObject();
        int known = 0;
        ((known += object.contains(QLatin1String(Cases::kName)) ? 1 : 0), ...);
        if (known != 1)
            return std::unexpected(phone::kKeyCountError);
        std::optional<Result<K>> out;
        (
            [&] {
                if (out || !object.contains(QLatin1String(Cases::kName)))
                    return;
                const QJsonValue inner = object.value(QLatin1String(Cases::kName));
                auto c = Codec<Cases>::decode(inner, o); // a record: fails unless an object
                if (!c)
                    out = std::unexpected(keyError(Cases::kName, c.error()));
                else
                    out = K(std::move(*c));
            }(),
            ...);
        return std::move(*out);
    }
};

} // namespace mivel::json
