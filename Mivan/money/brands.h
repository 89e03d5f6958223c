#pragma once

// The brand catalogue: 162 well-known subscription and payment brands (streaming, music, cloud,
// AI, apps, news, fitness, learning, VPNs, games, delivery, phone carriers, social networks,
// money services), and the lookups that turn a payee, merchant, sender or subscription text
// ("NETFLIX.COM", "APPLE.COM/BILL", "Disney+") into one of them.
//
// The catalogue is constant and the match index is built once, so both lookups may be called
// from any thread.

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace mivel {

struct Brand {
    enum class Kind { Video, Music, Cloud, Ai, Apps, News, Fitness, Learning, Vpn, Games, Delivery, Phone, Social, Money };

    QString id;                  // lower-case letters and digits, unique ("netflix", "1password")
    QString name;                // display name ("Disney+")
    std::optional<QString> mark; // image name ("brand-netflix"); none for brands without one
    QString hex;                 // "#" and six upper-case hex digits
    Kind kind = Kind::Video;
    QStringList keys;            // match keys, lower-case phrases of one to three words
    QStringList domains;         // its own registrable domains, lower-case ("netflix.com")

    bool operator==(const Brand &) const = default;

    // The whole catalogue, grouped by kind in Kind's order.
    [[nodiscard]] static std::span<const Brand> all();
    // The brand whose id is exactly `id` (case-sensitive, untrimmed).
    [[nodiscard]] static std::optional<Brand> withID(const QString &id);
    // The brand a free text names: the longest key (most words, then most letters) found as
    // whole consecutive words of the text. A card-processor prefix ("PAYPAL *HULU") gives way to
    // the merchant named after it.
    [[nodiscard]] static std::optional<Brand> match(const QString &text);
    // The match words of a text: folded for case and accents, "+" read as " plus ", split into
    // runs of letters and digits.
    [[nodiscard]] static QStringList words(const QString &text);

    // The kind's own word ("video", "phone"...), and back (exact, case-sensitive).
    [[nodiscard]] static QString kindName(Kind kind);
    [[nodiscard]] static std::optional<Kind> kindFromName(const QString &name);
};

// The key index as the matcher walks it: one entry per key with words, in match order.
struct BrandKeyEntry {
    QStringList words;
    int brand = 0; // index into Brand::all()
};
[[nodiscard]] std::span<const BrandKeyEntry> brandMatchIndex();

} // namespace mivel
