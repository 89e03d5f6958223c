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

using json::exactWhole;
// Whether `text` is an identifier's 36-character hyphenated form (either case).
[[nodiscard]] bool isIdentifierText(const QString &text);

// Standard padded Base64, and its strict reading: only the one text that encodes the bytes
// (length a multiple of 4, "=" only as the padding, the bits after the last byte zero).
[[nodiscard]] QByteArray base64Text(QByteArrayView bytes);
[[nodiscard]] std::optional<QByteArray> base64Bytes(QByteArrayView text);

// Large byte values (a photo, a wallet file) pass beside the JSON classes while a message is
// written or read: the JSON holds a short placeholder, and the Base64 text goes straight into
// the written text or straight from the read one, sparing QJsonValue a string of up to 40 MB in
// UTF-16. A placeholder names a random token of its scope, so no text from a peer can pose as one.
namespace bulk {

// Byte values from this size on, Base64 texts from the matching length on, travel beside.
inline constexpr qsizetype kSmallest = 48 * 1024;

// Active on its thread while it lives: Bytes values written meanwhile become placeholders, and
// finish() puts their Base64 into the written text.
class Writing
{
public:
    Writing();
    ~Writing();
    Writing(const Writing &) = delete;
    Writing &operator=(const Writing &) = delete;
    [[nodiscard]] static Writing *current();
    // The placeholder for `bytes`, kept until finish().
    [[nodiscard]] QString keep(const QByteArray &bytes);
    // The JSON text with every placeholder replaced by its Base64 text.
    [[nodiscard]] QByteArray finish(const QByteArray &json);

private:
    Writing *m_outer;
    QByteArray m_token;
    QList<QByteArray> m_kept;
};

// Made over a JSON text: text() is that text with each long string that has no escapes replaced
// by a placeholder. Active on its thread while it lives: a Bytes value read meanwhile from a
// placeholder decodes the original string. A placeholder read as anything else (a long plain
// text) is not used: allUsed() says whether the message must be read again from the whole text.
class Reading
{
public:
    explicit Reading(const QByteArray &json);
    ~Reading();
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;
    [[nodiscard]] static Reading *current();
    [[nodiscard]] const QByteArray &text() const { return m_text; }
    // The original string behind a placeholder, marked used; none for any other text.
    [[nodiscard]] std::optional<QByteArrayView> take(const QString &placeholder);
    [[nodiscard]] bool allUsed() const { return m_used == m_strings.size(); }
    // Stops standing in for placeholders (before reading the whole text again).
    void end();

private:
    Reading *m_outer;
    bool m_active = true;
    QByteArray m_token;
    QByteArray m_text;
    QList<QByteArrayView> m_strings;
    QList<bool> m_taken;
    qsizetype m_used = 0;
};

} // namespace bulk

// The compact JSON text of any link value; fails when a number is not finite.
template<class T>
json::Result<QByteArray> encodeLink(const T &value)
{
    bulk::Writing writing;
    json::Result<QByteArray> text = json::encode(value, json::Options{json::DateForm::SecondsSince1970});
    if (!text)
        return text;
    return writing.finish(*text);
}

template<class T>
json::Result<T> decodeLink(const QByteArray &text)
{
    bulk::Reading reading(text);
    json::Result<T> value = json::decode<T>(reading.text(), json::Options{json::DateForm::SecondsSince1970});
    if (!value || reading.allUsed())
        return value;
    reading.end();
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
        if (v.data.size() >= phone::bulk::kSmallest)
            if (phone::bulk::Writing *writing = phone::bulk::Writing::current())
                return QJsonValue(writing->keep(v.data));
        return QJsonValue(QString::fromLatin1(phone::base64Text(v.data)));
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
