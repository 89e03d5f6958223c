#include "mail/understanding/routingwiring.h"

#include "mail/gmail/gmailconnector.h"
#include "mail/gmail/gmailkeys.h"
#include "mail/maillister.h"
#include "mail/understanding/readingstore.h"

namespace mivel {

namespace {

QCoro::Task<std::optional<QString>> gmailResults(gmail::Connector *connector, QString reference)
{
    const auto [account, id] = gmail::splitQualifiedID(reference);
    auto asking = connector->authenticationResults(account, id);
    const auto results = co_await std::move(asking);
    if (!results)
        co_return std::nullopt;
    std::optional<QString> text = *results;
    co_return text;
}

QCoro::Task<std::optional<MailItem>> loadStored(MailLister *lister, ReadingStore *store, MailHeader header)
{
    QueuedMail mail{std::move(header), std::nullopt};
    if (const std::optional<ReadingStore::Place> place = store->place(mail.header.messageKey()))
        mail.place = MailPlace{place->account, place->mailbox, place->sent, place->addresses, {}};
    auto loading = lister->loadItem(std::move(mail));
    std::optional<MailItem> item = co_await std::move(loading);
    co_return item;
}

} // namespace

SenderCheckSources routingSenderCheck(LocalMail *local, gmail::Connector *gmail,
                                      std::function<QStringList()> localServers, bool testRun)
{
    SenderCheckSources sources;
    sources.local = local;
    sources.testRun = testRun;
    if (gmail)
        sources.gmailResults = [gmail](QString reference) { return gmailResults(gmail, std::move(reference)); };
    sources.trustedServers = [localServers = std::move(localServers)](const MailHeader &header) {
        if (std::holds_alternative<MailHeader::Gmail>(header.ref))
            return gmailAuthServers();
        return localServers ? localServers() : QStringList();
    };
    return sources;
}

MailRouting::LoadMail routingMailLoader(MailLister &lister, ReadingStore &store)
{
    MailLister *target = &lister;
    ReadingStore *stored = &store;
    return [target, stored](MailHeader header) { return loadStored(target, stored, std::move(header)); };
}

} // namespace mivel
