#pragma once

// The mail hand-offs' hooks bound to the app's own services: the Gmail connector (its accounts,
// search and inbox threads), the mail log and the local mail lister.

#include "mail/allmailsearch.h"
#include "mail/looseends.h"

namespace mivel {

namespace gmail {
class Connector;
}
class MailLister;

// The all-mail search over `mail` and the connector's accounts; `storeReady` tells whether the
// local store is set up. Both must outlive the search.
[[nodiscard]] AllMailSearch::Parts allMailSearchParts(LocalMail *mail, gmail::Connector *gmail,
                                                      std::function<bool()> storeReady);

// The loose-end finder's Gmail hooks on the connector (signed-in accounts, inbox threads).
void useGmail(LooseEndFinder::Parts &parts, gmail::Connector *gmail);
// Its replied check on the local store.
void useLocalMail(LooseEndFinder::Parts &parts, MailLister *lister);

} // namespace mivel
