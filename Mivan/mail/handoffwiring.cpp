#include "mail/handoffwiring.h"

#include "mail/gmail/gmailconnector.h"
#include "mail/gmail/gmaillog.h"
#include "mail/maillister.h"

namespace mivel {

AllMailSearch::Parts allMailSearchParts(LocalMail *mail, gmail::Connector *gmail, std::function<bool()> storeReady)
{
    AllMailSearch::Parts parts;
    parts.mail = mail;
    parts.storeReady = std::move(storeReady);
    if (gmail) {
        parts.connectedAccounts = [gmail] { return gmail->accountIDs(); };
        parts.signedInAccounts = [gmail] { return gmail->readableAccounts(); };
        parts.search = [gmail](QString account, QString query, int limit) {
            return gmail->search(std::move(account), std::move(query), limit);
        };
    }
    parts.log = [](QString line) { gmail::log(line); };
    return parts;
}

void useGmail(LooseEndFinder::Parts &parts, gmail::Connector *gmail)
{
    parts.gmailAccounts = [gmail] { return gmail->readableAccounts(); };
    parts.inboxThreads = [gmail](QString account, int days, int messages) {
        return gmail->recentThreads(std::move(account), days, messages);
    };
}

void useLocalMail(LooseEndFinder::Parts &parts, MailLister *lister)
{
    parts.wasRepliedTo = [lister](qint64 id) { return lister->wasRepliedTo(id); };
}

} // namespace mivel
