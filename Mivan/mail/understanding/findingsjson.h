#pragma once

// Mail findings read from their stored JSON text in one pass over each reading's keys.
//
// The record codec of app/jsoncodec.h looks each of a record's keys up in turn; a reading has more
// than fifty, of which a stored reading holds a handful. Walking the keys a reading has instead
// gives the same records (the same values, the same failures) for a fraction of the work, which
// counts when the readings of two months are read back after every reading pass.

#include "app/jsoncodec.h"
#include "mail/mailsense.h"

#include <QHash>

#include <array>
#include <bitset>
#include <optional>
#include <tuple>
#include <utility>

namespace mivel::findings {

// A record of json::Record decoded by walking the keys of its object: unknown keys are passed
// over, a key of the record decodes with its member's codec, and a key that isn't optional (nor
// kept at its default when missing) must be there. Nothing where json::decode would fail.
template<json::Record T>
class OnePass
{
public:
    static std::optional<T> decode(const QJsonValue &value, const json::Options &options)
    {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        const Table &table = tableOf();
        T record{};
        std::bitset<kCount> seen;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const auto found = table.index.constFind(it.key());
            if (found == table.index.constEnd())
                continue;
            if (!table.setters[*found](record, it.value(), options))
                return std::nullopt;
            seen.set(*found);
        }
        if ((table.required & ~seen).any())
            return std::nullopt;
        return record;
    }

private:
    using Fields = decltype(T::jsonFields());
    static constexpr std::size_t kCount = std::tuple_size_v<Fields>;
    using Setter = bool (*)(T &, const QJsonValue &, const json::Options &);

    struct Table {
        Fields fields;
        QHash<QString, int> index;
        std::bitset<kCount> required;
        std::array<Setter, kCount> setters;
    };

    static const Table &tableOf()
    {
        static const Table table = [] {
            Table t{T::jsonFields(), {}, {}, {}};
            fill(t, std::make_index_sequence<kCount>{});
            return t;
        }();
        return table;
    }

    template<std::size_t... I>
    static void fill(Table &t, std::index_sequence<I...>)
    {
        (
            [&] {
                const auto &field = std::get<I>(t.fields);
                using M = std::remove_cvref_t<decltype(std::declval<T &>().*(field.member))>;
                t.index.insert(QString::fromLatin1(field.key), int(I));
                t.required[I] = !json::IsOptional<M>::value && !field.keepDefaultWhenMissing;
                t.setters[I] = &set<I>;
            }(),
            ...);
    }

    template<std::size_t I>
    static bool set(T &record, const QJsonValue &value, const json::Options &options)
    {
        const auto &field = std::get<I>(tableOf().fields);
        using M = std::remove_cvref_t<decltype(record.*(field.member))>;
        auto decoded = json::Codec<M>::decode(value, options);
        if (!decoded)
            return false;
        record.*(field.member) = std::move(*decoded);
        return true;
    }
};

// A stored findings text: a JSON list of readings. Nothing where json::decode of a
// QList<MailSense::Reading> would fail.
std::optional<QList<MailSense::Reading>> decodeFindings(const QByteArray &text);

} // namespace mivel::findings
