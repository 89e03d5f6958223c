#include "phone/requests/phonehealth.h"

#include "phone/pairedphones.h"

#include <QPointer>

namespace mivel::phone {

namespace {

// Never a failure of the pull: a phone that sends nothing in time leaves the store as it was
// (the phone sends its day again when it can), and the link's log says why.
QCoro::Task<std::expected<void, QString>> askPhones(QPointer<LinkService> link, std::chrono::milliseconds limit)
{
    if (!link)
        co_return {};
    QCoro::Task<HealthAsk> asking = link->askForHealth(limit);
    const HealthAsk outcome = co_await std::move(asking);
    if (outcome != HealthAsk::arrived && link)
        link->log(QStringLiteral("no latest health from the phone: ") + describeHealthAsk(outcome, limit));
    co_return {};
}

} // namespace

wearables::LatestHealth::Source phoneHealthSource(LinkService &link, PairedPhones &phones, SettingsStore &settings,
                                                  std::chrono::milliseconds limit)
{
    QPointer<LinkService> held(&link);
    wearables::LatestHealth::Source source;
    source.name = QString::fromLatin1(kPhoneHealthSourceName);
    source.isOn = [held, phones = &phones, settings = &settings] {
        // A phone on line: one that is paired but away has nothing to send now.
        return held && linkEnabled(*settings) && !phones->phones().isEmpty() && held->connected() > 0;
    };
    source.pull = [held, limit] { return askPhones(held, limit); };
    return source;
}

} // namespace mivel::phone
