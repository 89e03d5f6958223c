#pragma once

// What the Home settings tab keeps of what the user types: the Wi-Fi name and the Matter
// pairing code the home test is given.

#include <QString>

#include <expected>
#include <optional>

namespace mivel {

// A pairing code as the home test takes it: none for an empty field; the code's digits when it
// is a manual code (11 or 21 digits, spaces and dashes between them allowed); the code itself
// when it is a set-up payload ("MT:" and at least 19 characters of its alphabet); otherwise why
// it isn't one. What passes is only digits, or "MT:" and [0-9A-Z.-]: never an option, a space
// or a line break.
[[nodiscard]] std::expected<std::optional<QString>, QString> matterPairingCode(const QString &typed);

// The Wi-Fi name as kept: spaces and tabs at the ends dropped, nothing else.
[[nodiscard]] QString keptWifiName(const QString &typed);

} // namespace mivel
