#include "paperwork/vaultnotices.h"

#include "money/subscriptioncard.h"

namespace mivel {

QList<PaperworkNotice> warrantyNotices(const Vault &vault, const QDateTime &now, bool featureOn)
{
    QList<PaperworkNotice> notices;
    if (!featureOn)
        return notices;
    for (const VaultEntry &e : vault.warrantiesEnding(30, now)) {
        PaperworkNotice n;
        n.key = QStringLiteral("warranty|") + e.key();
        n.title = QStringLiteral("A warranty ends ") + relativeDaysText(*e.warrantyUntil, now);
        n.body = e.title + (e.warrantyEstimated.value_or(false) ? QStringLiteral(" \u00B7 estimated from the purchase date")
                                                                 : QString())
                 + QStringLiteral(". Anything to get fixed first?");
        n.prompt = PaperworkNotice::Prompt::ShowWarrantyReceipt;
        // Stale at the coming local midnight (a calendar day, so a clock change doesn't move it).
        n.validUntil = now.toLocalTime().date().addDays(1).startOfDay();
        notices << n;
    }
    return notices;
}

void postWarrantyNotices(const Vault &vault, const NoticeQueue &queue, const QDateTime &now, bool featureOn)
{
    if (!queue.post)
        return;
    for (const PaperworkNotice &n : warrantyNotices(vault, now, featureOn))
        queue.post(n, now);
}

} // namespace mivel
