#pragma once

// The warranty notices: a kept receipt whose warranty ends within 30 days (without an amount or
// of at least 100) is told once, through the app's notice queue, valid until the day's midnight.

#include "paperwork/documentnotices.h"
#include "paperwork/vault.h"

#include <QList>

namespace mivel {

// The notices of one run ("warranty|" + the entry's key), in list order; none while the receipts
// feature is off.
[[nodiscard]] QList<PaperworkNotice> warrantyNotices(const Vault &vault, const QDateTime &now, bool featureOn);
// Posts them; the queue refuses a key it told before.
void postWarrantyNotices(const Vault &vault, const NoticeQueue &queue, const QDateTime &now, bool featureOn);

} // namespace mivel
