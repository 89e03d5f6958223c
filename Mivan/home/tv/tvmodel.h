#pragma once

// The vocabulary every TV feature shares: the four brands, the record kept for each paired TV,
// the errors a TV operation reports, the home-network look-up in those words, Wake-on-LAN and
// the port check. Which hosts are on the home network is the home network module's rule
// (home/net/homeaddress.h).

#include "app/jsoncodec.h"
#include "home/net/homeaddress.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>
#include <optional>

namespace mivel {
class SecretStore;
}

namespace mivel::tv {

enum class TVBrand { lg, samsung, androidTV, roku };

// "LG", "Samsung", "Android TV", "Roku": the name a new TV has until the user renames it.
[[nodiscard]] QString displayName(TVBrand brand);
// The TCP port that answers while the TV is awake: 3001, 8002, 6467 (pairing), 8060.
[[nodiscard]] quint16 controlPort(TVBrand brand);
inline constexpr TVBrand kAllBrands[] = {TVBrand::lg, TVBrand::samsung, TVBrand::androidTV, TVBrand::roku};

// One paired TV, as kept in "home-tvs.json".
struct TVConnection {
    QString id;
    TVBrand brand = TVBrand::lg;
    QString host;
    std::optional<QString> mac;        // "aa:bb:cc:dd:ee:ff"
    std::optional<QString> token;      // access token or client key from the brand's pairing
    std::optional<QByteArray> identity; // PKCS#12 of this computer's client identity (Android TV)
    std::optional<QString> pin;        // lower-case hex SHA-256 of the TV's certificate
    std::optional<int> testPort;       // test runs only (see TVContext::testPorts)
    std::optional<int> testHTTPPort;
    std::optional<bool> testTLS;

    bool operator==(const TVConnection &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &TVConnection::id), json::field("brand", &TVConnection::brand),
                          json::field("host", &TVConnection::host), json::field("mac", &TVConnection::mac),
                          json::field("token", &TVConnection::token),
                          json::field("identity", &TVConnection::identity), json::field("pin", &TVConnection::pin),
                          json::field("testPort", &TVConnection::testPort),
                          json::field("testHTTPPort", &TVConnection::testHTTPPort),
                          json::field("testTLS", &TVConnection::testTLS)};
    }
};

// Every failure of a TV operation, with a sentence for the user.
struct TVError {
    enum class Kind { cant, notAnswering, refused, pairAgain, cantWake, badCode, notLocal };
    Kind kind = Kind::notAnswering;
    QString text; // cant only

    static TVError cant(QString text) { return {Kind::cant, std::move(text)}; }
    static TVError notAnswering() { return {Kind::notAnswering, {}}; }
    static TVError refused() { return {Kind::refused, {}}; }
    static TVError pairAgain() { return {Kind::pairAgain, {}}; }
    static TVError cantWake() { return {Kind::cantWake, {}}; }
    static TVError badCode() { return {Kind::badCode, {}}; }
    static TVError notLocal() { return {Kind::notLocal, {}}; }

    [[nodiscard]] QString message() const;
    bool operator==(const TVError &other) const
    {
        return kind == other.kind && (kind != Kind::cant || text == other.text);
    }
};

template<class T>
using TVResult = std::expected<T, TVError>;

// What a TV reports: power, volume in percent and the names of its inputs. An absent `on`
// means the TV did not say (unknown), never "off".
struct TVState {
    std::optional<bool> on;
    std::optional<double> volume;
    std::optional<QStringList> inputs;
    bool operator==(const TVState &) const = default;
};

// A change asked of a TV. The home engine's other changes (level, temperature, mode, lock)
// are carried too, so that every driver refuses them in its own words.
struct TVChange {
    enum class Kind { power, level, targetTemp, mode, volume, volumeStep, input, lock };
    Kind kind = Kind::power;
    bool on = false;     // power
    double number = 0;   // level (0...1), targetTemp, volume (0...100)
    qint64 steps = 0;    // volumeStep: up when positive
    QString text;        // mode, input

    static TVChange power(bool on) { return {Kind::power, on, 0, 0, {}}; }
    static TVChange volume(double percent) { return {Kind::volume, false, percent, 0, {}}; }
    static TVChange volumeStep(qint64 steps) { return {Kind::volumeStep, false, 0, steps, {}}; }
    static TVChange input(QString name) { return {Kind::input, false, 0, 0, std::move(name)}; }
    static TVChange level(double fraction) { return {Kind::level, false, fraction, 0, {}}; }
    static TVChange lock() { return {Kind::lock, false, 0, 0, {}}; }
};

// What a change did, in words for the reply ("Pressed the input button once."): a driver that
// cannot carry out a change exactly as asked says what it did instead. Empty: done as asked.
struct TVDone {
    QString said;
};

using mivel::LocalPolicy;

// What the TV code needs from around it. The app uses the defaults (and its secret store);
// tests point Wake-on-LAN at a loopback port, let loopback count as local and honour the
// connection's test ports.
struct TVContext {
    LocalPolicy policy = LocalPolicy::HomeOnly;
    bool testPorts = false; // honour TVConnection::testPort, testHTTPPort, testTLS
    QHostAddress wakeAddress = QHostAddress(QHostAddress::Broadcast);
    quint16 wakePort = 9;
    SecretStore *secrets = nullptr; // keeps the pass phrases of the Android TV identities

    [[nodiscard]] std::optional<int> testPort(const TVConnection &c) const { return testPorts ? c.testPort : std::nullopt; }
    [[nodiscard]] std::optional<int> testHTTPPort(const TVConnection &c) const
    {
        return testPorts ? c.testHTTPPort : std::nullopt;
    }
    [[nodiscard]] bool testTLS(const TVConnection &c) const { return testPorts && c.testTLS.value_or(false); }
};

// Resolves `host` (a literal is taken as it is) and checks every address it gives
// (lookUpHomeHost): the text of the address to connect to; notLocal, or notAnswering when the
// name gives no answer within 3 seconds.
[[nodiscard]] QCoro::Task<TVResult<QString>> resolveHomeHost(QString host, LocalPolicy policy);

// "AA:B:cc:1:2:3" -> "aa:0b:cc:01:02:03"; none for anything that is not six hex bytes joined by ":".
[[nodiscard]] std::optional<QString> normalizedMAC(const QString &text);
// Six 0xFF then the six address bytes 16 times (102 bytes); ":" or "-" separators.
[[nodiscard]] std::optional<QByteArray> magicPacket(const QString &mac);
// Sends one magic packet by UDP to the context's wake address (the broadcast address, port 9);
// true when all of it went.
[[nodiscard]] bool sendWakeOnLAN(const QString &mac, const TVContext &context);
// Wakes the TV and waits until its control port answers (0.8 s checks, 0.4 s pauses) for at
// most `timeout`; cantWake otherwise.
[[nodiscard]] QCoro::Task<TVResult<void>> wakeTV(TVConnection tv, std::chrono::milliseconds timeout, TVContext context);

// Whether a TCP connection to host:port opens within `timeout`; a refusal is false at once.
// Hosts off the home network are never tried.
[[nodiscard]] QCoro::Task<bool> portIsOpen(QString host, quint16 port, std::chrono::milliseconds timeout, LocalPolicy policy);
// The same check on an address already known to be on the home network (the home scan's, which
// takes only the sender's or private addresses): no look-up, no policy.
[[nodiscard]] QCoro::Task<bool> addressAccepts(QString address, quint16 port, std::chrono::milliseconds timeout);

// Rounds halves away from zero; none for a value that isn't finite or doesn't fit.
[[nodiscard]] std::optional<qint64> roundedWhole(double value);

} // namespace mivel::tv

template<>
struct mivel::json::EnumNames<mivel::tv::TVBrand> {
    static constexpr std::pair<mivel::tv::TVBrand, const char *> values[] = {
        {mivel::tv::TVBrand::lg, "lg"},
        {mivel::tv::TVBrand::samsung, "samsung"},
        {mivel::tv::TVBrand::androidTV, "androidTV"},
        {mivel::tv::TVBrand::roku, "roku"},
    };
};
