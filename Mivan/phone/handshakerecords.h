#pragma once

// The four records of the link handshake: the plain Hello and Challenge, the sealed Proof and
// Welcome, and the computer's reading of a Hello.

#include "phone/linkerror.h"
#include "phone/linkjson.h"

namespace mivel::phone::handshake {

inline constexpr qsizetype kNonceLength = 32;
inline constexpr qsizetype kKeyLength = 32;
inline constexpr qsizetype kShareLength = 32;

struct Hello {
    Whole version;
    Identifier device;
    QString name;
    Bytes nonce;
    bool pairing = false;
    std::optional<Bytes> share;
    static auto jsonFields()
    {
        using json::field;
        return std::tuple{field("version", &Hello::version), field("device", &Hello::device), field("name", &Hello::name),
                          field("nonce", &Hello::nonce),     field("pairing", &Hello::pairing), field("share", &Hello::share)};
    }
    friend bool operator==(const Hello &, const Hello &) = default;
};

struct Challenge {
    QString mac;
    Identifier macID;
    Bytes nonce;
    std::optional<Bytes> share;
    static auto jsonFields()
    {
        using json::field;
        return std::tuple{field("mac", &Challenge::mac), field("macID", &Challenge::macID), field("nonce", &Challenge::nonce),
                          field("share", &Challenge::share)};
    }
    friend bool operator==(const Challenge &, const Challenge &) = default;
};

struct Proof {
    Identifier device;
    static auto jsonFields() { return std::tuple{json::field("device", &Proof::device)}; }
    friend bool operator==(const Proof &, const Proof &) = default;
};

struct Welcome {
    QString mac;
    Identifier macID;
    std::optional<Bytes> deviceKey;
    static auto jsonFields()
    {
        using json::field;
        return std::tuple{field("mac", &Welcome::mac), field("macID", &Welcome::macID), field("deviceKey", &Welcome::deviceKey)};
    }
    friend bool operator==(const Welcome &, const Welcome &) = default;
};

// Reads a Hello from the first frame's body and checks what the computer requires of it:
// version 1, a 32-byte nonce and a 32-byte share. Refused otherwise.
[[nodiscard]] LinkResult<Hello> readHello(const QByteArray &body);

} // namespace mivel::phone::handshake
