#pragma once

// The Gmail half of the mail listing: every signed-in Gmail account whose address the user
// didn't switch off ("understanding.skippedGmail") gets its last three days and one earlier week
// queued per walk; the week ("back:gmail" in the queue's marks, one for all accounts) moves back
// after every walk, 0 to 18.

#include "mail/gmail/gmailrouting.h"
#include "mail/maillister.h"
#include "mail/skiplists.h"

namespace mivel {
class SettingsStore;
}

namespace mivel::gmail {

inline constexpr auto kSkippedGmailKey = kSkippedGmailListKey;
inline constexpr auto kWeekMark = "back:gmail";

class Connector;

class GmailConnection final : public GmailLookBack
{
public:
    // `connector` and `settings` must outlive the connection; `found` is where the walk queues
    // Gmail mail (the reading store's Gmail queue).
    GmailConnection(Connector &connector, SettingsStore &settings, ReadingQueue &found);

    [[nodiscard]] bool signedIn() const override;
    QCoro::Task<void> lookBack(MailQueue &queue) override;

    // The week a walk starts from ("back:gmail": missing, empty or not a number reads 0).
    [[nodiscard]] static int week(MailQueue &queue);

private:
    Connector &m_connector;
    SettingsStore &m_settings;
    ReadingQueue &m_found;
};

} // namespace mivel::gmail
