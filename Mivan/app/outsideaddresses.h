#pragma once

#include <QProcessEnvironment>
#include <QString>

// Addresses of outside services that no user chooses (the rates feed, the network check's
// targets, Google's hosts, the carriers' tracking endpoints), as the environment overrides them: end-to-end runs point the app at
// loopback stand-ins this way. Each is empty when its variable is unset or blank; the part that
// uses an address checks it as it checks its own setting, and falls back the same way.
namespace mivel {

struct OutsideAddresses {
    QString ratesFeedUrl;           // MIVEL_RATES_FEED_URL
    QString networkCheckAddress;    // MIVEL_NETWORK_CHECK_ADDRESS
    QString networkCheckName;       // MIVEL_NETWORK_CHECK_NAME
    QString networkCheckNameServer; // MIVEL_NETWORK_CHECK_NAME_SERVER: "127.0.0.1" or "127.0.0.1#5353"
    QString gmailApiHost;           // MIVEL_GMAIL_API_HOST
    QString gmailTokenHost;         // MIVEL_GMAIL_TOKEN_HOST
    QString gmailAuthHost;          // MIVEL_GMAIL_AUTH_HOST
    // The carriers' tracking endpoints ("host" or "host:port").
    QString trackingPosteHost;      // MIVEL_TRACKING_POSTE_HOST
    QString trackingColissimoHost;  // MIVEL_TRACKING_COLISSIMO_HOST
    QString trackingInPostHost;     // MIVEL_TRACKING_INPOST_HOST
    QString trackingPostNLHost;     // MIVEL_TRACKING_POSTNL_HOST
    // The wearables' services (sign-in and data, "http://host:port").
    QString whoopHost;              // MIVEL_WHOOP_HOST
    QString fitbitHost;             // MIVEL_FITBIT_HOST
    // The folder of the neural voice's release ("http://host:port/path/").
    QString voiceRelease;           // MIVEL_VOICE_RELEASE
};

[[nodiscard]] OutsideAddresses outsideAddressesFrom(const QProcessEnvironment &environment);

// This process's, read from its environment once, at the first call (main makes it at start).
[[nodiscard]] const OutsideAddresses &outsideAddresses();

} // namespace mivel
