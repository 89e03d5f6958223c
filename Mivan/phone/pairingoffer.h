#pragma once

// The pairing offer: one code at a time that lets a new phone pair, for 600 s from its opening;
// four wrong codes leave it open, the fifth withdraws it, a right one closes it. Used on the
// main thread.

#include "phone/pairedphones.h"
#include "phone/pairingcode.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <optional>

namespace mivel::phone {

inline constexpr std::chrono::seconds kOfferLifetime{600};
// The wrong codes an offer survives; the next one withdraws it.
inline constexpr int kMissesKept = 4;

// "mivan://pair?code=…&mac=…&name=…", in that order, each value percent-encoded (everything but
// letters, digits and "-._~").
[[nodiscard]] QString pairingUrl(const QString &code, const QUuid &macID, const QString &computerName);

// "ABCD EFGH": the code as the window shows it.
[[nodiscard]] QString spacedCode(const QString &code);

class PairingOffer : public QObject
{
    Q_OBJECT
public:
    explicit PairingOffer(pairing::RandomSource random = pairing::systemRandom(), QObject *parent = nullptr);

    // Opens a fresh offer (the previous code stops working at once) and forgets the phone paired
    // under the last one; the new code, or none when the random source failed (no offer then).
    std::optional<QString> begin(const QDateTime &now);
    // Withdraws the open offer and forgets a pairing it made; nothing when neither is there.
    void withdraw();

    [[nodiscard]] bool isOpen() const { return m_code.has_value(); }
    // Open and `now` strictly before its end.
    [[nodiscard]] bool accepts(const QDateTime &now) const;
    [[nodiscard]] std::optional<QString> code() const { return m_code; }
    [[nodiscard]] QDateTime until() const { return m_until; }
    [[nodiscard]] int misses() const { return m_misses; }
    [[nodiscard]] std::optional<PairedPhone> justPaired() const { return m_justPaired; }

    // The pairing key of the open offer while it accepts pairings; none otherwise.
    [[nodiscard]] std::optional<QByteArray> key(const QDateTime &now) const;
    // A pairing handshake failed on a wrong code: counted against the open offer; true when that
    // withdrew it.
    bool miss();
    // A phone completed pairing under the open offer: the offer closes and the phone is the one
    // just paired.
    void paired(const PairedPhone &phone);

Q_SIGNALS:
    void changed();

private:
    pairing::RandomSource m_random;
    std::optional<QString> m_code;
    QDateTime m_until;
    int m_misses = 0;
    std::optional<PairedPhone> m_justPaired;
};

} // namespace mivel::phone
