#include "phone/requests/phonehealth.h"

#include "phone/pairedphones.h"

#include <QPointer>

namespace mivel::phone {

namespace {

QCoro::Task<std::expected<void, QString>> askPhones(QPointer<LinkService> link, std::chrono::milliseconds limit)
{
    if (!link)
        co_return std::unexpected(describeHealthAsk(HealthAsk::stopped));
    QCoro::Task<HealthAsk> asking = link->askForHealth(limit);
    const HealthAsk outcome = co_await std::move(asking);
    if (outcome == HealthAsk::arrived)
        co_return {};
    co_return std::unexpected(describeHealthAsk(outcome, limit));
}

} // namespace

wearables::LatestHealth::Source phoneHealthSource(LinkService &link, PairedPhones &phones, SettingsStore &settings,
                                                  std::chrono::milliseconds limit)
{
    QPointer<LinkService> held(&link);
    wearables::LatestHealth::Source source;
    source.name = QString::fromLatin1(kPhoneHealthSourceName);
    source.isOn = [held, phones = &phones, settings = &settings] {
        return held && linkEnabled(*settings) && !phones->phones().isEmpty();
    };
    source.pull = [held, limit] { return askPhones(held, limit); };
    return source;
}

} // namespace mivel::phone
