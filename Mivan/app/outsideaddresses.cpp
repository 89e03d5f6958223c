#include "app/outsideaddresses.h"

namespace mivel {

OutsideAddresses outsideAddressesFrom(const QProcessEnvironment &environment)
{
    const auto read = [&environment](const char *name) {
        return environment.value(QString::fromLatin1(name)).trimmed();
    };
    OutsideAddresses addresses;
    addresses.ratesFeedUrl = read("MIVEL_RATES_FEED_URL");
    addresses.networkCheckAddress = read("MIVEL_NETWORK_CHECK_ADDRESS");
    addresses.networkCheckName = read("MIVEL_NETWORK_CHECK_NAME");
    addresses.networkCheckNameServer = read("MIVEL_NETWORK_CHECK_NAME_SERVER");
    addresses.gmailApiHost = read("MIVEL_GMAIL_API_HOST");
    addresses.gmailTokenHost = read("MIVEL_GMAIL_TOKEN_HOST");
    addresses.gmailAuthHost = read("MIVEL_GMAIL_AUTH_HOST");
    addresses.trackingPosteHost = read("MIVEL_TRACKING_POSTE_HOST");
    addresses.trackingColissimoHost = read("MIVEL_TRACKING_COLISSIMO_HOST");
    addresses.trackingInPostHost = read("MIVEL_TRACKING_INPOST_HOST");
    addresses.trackingPostNLHost = read("MIVEL_TRACKING_POSTNL_HOST");
    addresses.whoopHost = read("MIVEL_WHOOP_HOST");
    addresses.fitbitHost = read("MIVEL_FITBIT_HOST");
    addresses.voiceRelease = read("MIVEL_VOICE_RELEASE");
    return addresses;
}

const OutsideAddresses &outsideAddresses()
{
    static const OutsideAddresses addresses = outsideAddressesFrom(QProcessEnvironment::systemEnvironment());
    return addresses;
}

} // namespace mivel
