#pragma once

// Receipts from mail: a mail the AI read as a receipt becomes one vault entry (an invoice when
// the reading names an invoice number), with a private copy of its first PDF or picture, kept at
// once when the AI was sure and put to the user as a maybe when it was unsure.

#include "mail/mailitem.h"
#include "mail/filereading.h"
#include "mail/mailsense.h"
#include "mail/understanding/featurehandlers.h"
#include "paperwork/vault.h"

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

namespace vaultmail {

// The entry and its finding a receipt reading gives (score 0.8, or 0.6 when "unsure"); none
// when no company can be named. `sender`: the mail's forwarded-from address, else its sender.
[[nodiscard]] std::optional<Finding<VaultEntry>> fromReading(const MailSense::Reading &reading, const QString &sender,
                                                             const QDateTime &received, const QString &body,
                                                             const MoneyLookups &lookups = {});
// Whether a mail attachment's name is one the vault keeps a copy of (pdf, jpg, jpeg, png, heic).
[[nodiscard]] bool keepsCopyOf(const QString &fileName);

} // namespace vaultmail

// One mail with its reading into the vault: the number of entries added plus new maybes (an
// entry merged into one already kept counts 0).
int readFromMail(Vault &vault, const MailItem &mail);

// Files read as mail (Downloads, dropped files, phone photos) whose reading is a receipt: the
// entry with a copy of the file (source "file", or "mail" for an attachment).
class VaultFileRoute final : public FileRoute
{
public:
    // `keep` is held by every reading under way, so the vault outlives it. `homeCurrency` (asked
    // on the caller's thread) is the currency of an amount read without one.
    VaultFileRoute(Vault &vault, std::function<void()> changed, std::function<QString()> homeCurrency,
                   std::shared_ptr<const void> keep = {});
    QCoro::Task<std::optional<FileRouteOutcome>> route(FileReading reading) override;

private:
    Vault &m_vault;
    std::function<void()> m_changed;
    std::function<QString()> m_homeCurrency;
    std::shared_ptr<const void> m_keep;
};

// The vault's part in the mail routing (feature "receipts").
class VaultMailHandler final : public FeatureHandler
{
public:
    // `changed` (main thread) is told after a hand-off that changed the vault.
    VaultMailHandler(Vault &vault, std::function<void()> changed, std::shared_ptr<const void> keep = {});

    QCoro::Task<HandOffResult> takeFromMail(MailItem mail, bool old, QDateTime passTime) override;
    // Receipts read before the vault landed come in without their copies.
    QCoro::Task<HandOffResult> applyRecent(QList<StoredReading> readings, QDateTime passTime, bool featureOn) override;

private:
    Vault &m_vault;
    std::function<void()> m_changed;
    std::shared_ptr<const void> m_keep;
};

} // namespace mivel
