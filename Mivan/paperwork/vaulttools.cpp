#include "paperwork/vaulttools.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "money/moneywatch.h"

#include <QJsonArray>

namespace mivel {

QString vaultWarrantyText(const VaultEntry &entry)
{
    if (!entry.warrantyUntil)
        return {};
    QString text = QStringLiteral("warranty until ") + mediumDateText(*entry.warrantyUntil);
    if (entry.warrantyEstimated.value_or(false))
        text += QStringLiteral(" (estimated)");
    return text;
}

QString vaultAmountText(const VaultEntry &entry, const QString &region, const std::optional<QString> &homeCurrency)
{
    if (!entry.amount)
        return {};
    const QString currency = entry.currency && !entry.currency->isEmpty() ? *entry.currency
                                                                          : regionCurrency(region, homeCurrency);
    return moneyString(*entry.amount, currency, region);
}

Card::ListCard::Row vaultRow(const VaultEntry &entry, const QString &region, const std::optional<QString> &homeCurrency)
{
    Card::ListCard::Row row;
    row.title = entry.title;
    QStringList parts;
    if (entry.date)
        parts << mediumDateText(*entry.date);
    if (entry.warrantyUntil)
        parts << vaultWarrantyText(entry);
    row.subtitle = parts.join(QStringLiteral(" \u00B7 "));
    row.trailing = vaultAmountText(entry, region, homeCurrency);
    row.icon.value = Card::ListCard::Icon::Symbol{VaultEntry::kindSymbol(entry.kind), QString::fromLatin1(kVaultTint)};
    return row;
}

QJsonObject vaultToolItem(const VaultEntry &entry, const QString &region, const std::optional<QString> &homeCurrency)
{
    return QJsonObject{
        {QStringLiteral("merchant"), entry.merchant},
        {QStringLiteral("title"), entry.title},
        {QStringLiteral("date"), entry.date ? mediumDateText(*entry.date) : QString()},
        {QStringLiteral("amount"), vaultAmountText(entry, region, homeCurrency)},
        {QStringLiteral("warranty_until"), entry.warrantyUntil ? mediumDateText(*entry.warrantyUntil) : QString()},
        {QStringLiteral("warranty_is_estimate"), entry.warrantyEstimated.value_or(false)},
        {QStringLiteral("file"), entry.file.value_or(QString())},
        {QStringLiteral("items"), QJsonArray::fromStringList(entry.items.value_or(QStringList()))},
    };
}

VaultSearch::VaultSearch(Vault &vault)
    : MivanTool({QStringLiteral("vault_search"),
                 QStringLiteral("Search the user's receipts, invoices and warranties kept by Mivel (\"the boiler "
                                "invoice\", \"when does my laptop warranty end\", \"what did I pay at the dentist\"). "
                                "Medical receipts are only searched when include_medical is true \u2014 use it only "
                                "when the user asks about medical spending."),
                 Risk::Safe, true})
    , m_vault(vault)
{
}

QJsonObject VaultSearch::schema() const
{
    return objectSchema({{QStringLiteral("query"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}},
                         {QStringLiteral("include_medical"), QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")}}}},
                        {QStringLiteral("query")});
}

QCoro::Task<std::expected<ToolReply, ToolError>> VaultSearch::run(ToolArguments arguments, ToolContext &context) const
{
    const QString query = stringArg(QStringLiteral("query"), arguments).value_or(QString());
    const bool medical = boolArg(QStringLiteral("include_medical"), arguments).value_or(false);
    const std::vector<VaultEntry> found = m_vault.search(query, medical);
    const auto [region, currency] = m_vault.ledger().region ? m_vault.ledger().region()
                                                            : std::pair<QString, std::optional<QString>>{};

    Card::ListCard card;
    card.title = found.empty() ? QStringLiteral("Nothing in the vault for \u201c%1\u201d").arg(query)
                               : QStringLiteral("Receipts for \u201c%1\u201d").arg(query);
    card.subtitle = QString::number(found.size());
    card.symbol = QStringLiteral("archivebox.fill");
    for (std::size_t i = 0; i < found.size() && i < 10; ++i)
        card.rows << vaultRow(found[i], region, currency);
    Card shown{std::move(card)};
    co_await context.show(std::move(shown));

    QJsonArray items;
    for (std::size_t i = 0; i < found.size() && i < 20; ++i)
        items.append(vaultToolItem(found[i], region, currency));
    co_return jsonReply({{QStringLiteral("found"), items}});
}

} // namespace mivel
