#pragma once

// The routing's hooks bound to the app's own services.

#include "mail/senderauth.h"
#include "mail/understanding/mailrouting.h"

#include <functional>

namespace mivel {

class LocalMail;
class MailLister;
class ReadingStore;
namespace gmail {
class Connector;
}

// The sender check's sources: Gmail mail through the connector (the Authentication-Results of
// the mail's own account, "gmail-2/abc" asked of "gmail-2"; trusted: Google's authserv-id),
// local mail through the local store (trusted: what `localServers` gives, the authserv-ids of
// the user's own provider; nothing: local mail is never verified). A failure to ask verifies
// nothing. `testRun`: nothing is asked at all.
[[nodiscard]] SenderCheckSources routingSenderCheck(LocalMail *local, gmail::Connector *gmail,
                                                    std::function<QStringList()> localServers, bool testRun);

// The routing's mail loader: the lister's loadItem for a stored header, with the place the
// reading store kept for it (local mail is loaded only with its mailbox place).
[[nodiscard]] MailRouting::LoadMail routingMailLoader(MailLister &lister, ReadingStore &store);

} // namespace mivel
