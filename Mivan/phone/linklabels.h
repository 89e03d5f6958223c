#pragma once

// The fixed texts mixed into the link's key derivations. The phone uses the same bytes; changing
// one breaks every paired phone.

#include <cstddef>
#include <string_view>

namespace mivel::phone::labels {

// HKDF info of the phone-to-computer key and of the computer-to-phone key: one protocol label
// naming the link, its version 1 and the X25519 agreement, a space, and the direction. Both are
// 31 bytes and differ, so a connection's two keys never coincide.
inline constexpr std::string_view kPhoneToComputer = "mivel-v1-x25519 phone->computer";
inline constexpr std::string_view kComputerToPhone = "mivel-v1-x25519 computer->phone";

// Put in front of a normalized pairing code before hashing it into the pairing key: 11 ASCII
// characters ending in a colon.
inline constexpr std::string_view kPairing = "mivel-pair:";

static_assert(kPhoneToComputer.size() == 31 && kComputerToPhone.size() == 31);
static_assert(kPhoneToComputer != kComputerToPhone);
static_assert(kPairing.size() == 11 && kPairing.back() == ':');

} // namespace mivel::phone::labels
