#pragma once

// The Gmail half of the mail listing: every signed-in Gmail account whose address the user
// didn't switch off ("understanding.skippedGmail") gets the mail since its last walk that got
// through ("walked:gmail:<account>" in the queue's marks; the whole gap after days offline, at
// least the last three days) and one earlier week queued per walk. The week ("back:gmail", one
// for all accounts) moves back, 0 to 18, only after a walk whose week searches all succeeded: a
// week whose search failed is searched again next time.

#include "mail/gmail/gmailrouting.h"
#include "mail/maillister.h"
#include "mail/skiplists.h"

namespace mivel {
class SettingsStore;
}

namespace mivel::gmail {

inline constexpr auto kSkippedGmailKey = kSkippedGmailListKey;
inline constexpr auto kWeekMark = "back:gmail";
inline constexpr auto kWalkedMarkPrefix = "walked:gmail:";

class Connector;

class GmailConnection final : public GmailLookBack
{
public:
    // `connector` and `settings` must outlive the connection; `found` is where the walk queues
    // Gmail mail (the reading store's Gmail queue).
    GmailConnection(Connector &connector, SettingsStore &settings, ReadingQueue &found,
                    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); });

    [[nodiscard]] bool signedIn() const override;
    QCoro::Task<void> lookBack(MailQueue &queue) override;

    // The week a walk starts from ("back:gmail": missing, empty or not a number reads 0).
    [[nodiscard]] static int week(MailQueue &queue);
    // When the account's last walk that got through began; none before the first.
    [[nodiscard]] static std::optional<QDateTime> lastWalk(MailQueue &queue, const QString &account);

private:
    Connector &m_connector;
    SettingsStore &m_settings;
    ReadingQueue &m_found;
    std::function<QDateTime()> m_clock;
};

} // namespace mivel::gmail
