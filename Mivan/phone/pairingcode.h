#pragma once

// The one-time pairing code and the pairing key both sides derive from it.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace mivel::phone::pairing {

// 24 upper-case letters without I and O, then the digits 2 to 9.
inline constexpr char16_t kAlphabet[] = u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr int kAlphabetSize = 32;
inline constexpr int kCodeLength = 8;

// Secure random bytes; none when the generator failed.
using RandomSource = std::function<std::optional<QByteArray>(qsizetype)>;
[[nodiscard]] RandomSource systemRandom();

// A value drawn uniformly below `bound` (at least 1) from 64-bit draws: a draw at or above the
// largest multiple of `bound` is thrown away and drawn again, so no value is favoured. None
// when the source fails.
[[nodiscard]] std::optional<quint64> uniformBelow(quint64 bound, const RandomSource &random);

// A fresh code of 8 alphabet characters; none when the random source fails (never a weak code).
[[nodiscard]] std::optional<QString> generate(const RandomSource &random = systemRandom());

// The text upper-cased (full case mapping), with every character outside the alphabet dropped.
[[nodiscard]] QString normalized(const QString &typed);

// SHA-256 of the pairing label followed by the normalized code, as UTF-8: 32 bytes.
[[nodiscard]] QByteArray key(const QString &code);

} // namespace mivel::phone::pairing
