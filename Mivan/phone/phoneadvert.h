#pragma once

// What a phone announces as "_mivan-phone._tcp": its device id, the computer it asks for,
// whether it offers to pair and its listener tag, read from the TXT entries; and whether this
// computer wants to call it.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace mivel::phone {

class PairedPhones;
class PairingOffer;

inline constexpr auto kPhoneServiceType = "_mivan-phone._tcp";

struct PhoneAdvert {
    std::optional<QUuid> device;       // "device": a hyphenated UUID, else none
    std::optional<QUuid> mac;          // "mac": the computer it asks for, else none
    bool pairing = false;              // "pair" is exactly "1"
    std::optional<QString> listener;   // "l": a tag that changes when the phone listens afresh
    friend bool operator==(const PhoneAdvert &, const PhoneAdvert &) = default;
};

// Reads the TXT entries ("key=value" as sent). Keys match without regard to case and the first
// entry of a key counts, the others are ignored (RFC 6763 §6.4); an entry without "=" or with an
// empty key is ignored, as are other keys. Values are UTF-8; a listener tag that isn't is none.
[[nodiscard]] PhoneAdvert readPhoneAdvert(const QList<QByteArray> &txt);

// The entries of DNS TXT record data: each a length byte and that many bytes; none when the data
// ends inside an entry.
[[nodiscard]] std::optional<QList<QByteArray>> txtEntries(QByteArrayView rdata);

// Whether this computer calls the phone: not when it asks for another computer; a phone offering
// to pair only while the pairing offer accepts pairings; any other only when it is paired.
[[nodiscard]] bool wantsToDial(const PhoneAdvert &advert, const QUuid &macID, const PairingOffer &offer,
                               const PairedPhones &phones, const QDateTime &now);

} // namespace mivel::phone
