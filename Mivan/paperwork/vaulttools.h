#pragma once

// The agent's vault_search tool: finds kept receipts, invoices and warranties by words ("the
// boiler invoice", "laptop warranty", "dentist"), shows them as a list card in the chat and
// answers {"found": [...]}. Receipts tagged medical are left out unless include_medical is true.

#include "agent/chat/card.h"
#include "agent/tools/mivantool.h"
#include "paperwork/vault.h"

#include <QJsonObject>

namespace mivel {

// The vault's tint for the rows' symbols ("#0EA5E9").
inline constexpr auto kVaultTint = "#0EA5E9";

// "warranty until Mar 5, 2027", with " (estimated)" when it was estimated.
[[nodiscard]] QString vaultWarrantyText(const VaultEntry &entry);
// The amount in its currency, or in the home currency when the entry names none; "" without one.
[[nodiscard]] QString vaultAmountText(const VaultEntry &entry, const QString &region,
                                      const std::optional<QString> &homeCurrency);
[[nodiscard]] Card::ListCard::Row vaultRow(const VaultEntry &entry, const QString &region,
                                           const std::optional<QString> &homeCurrency);
[[nodiscard]] QJsonObject vaultToolItem(const VaultEntry &entry, const QString &region,
                                        const std::optional<QString> &homeCurrency);

class VaultSearch final : public MivanTool
{
public:
    explicit VaultSearch(Vault &vault);

    QJsonObject schema() const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

private:
    Vault &m_vault;
};

} // namespace mivel
