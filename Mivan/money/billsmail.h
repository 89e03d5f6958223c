#pragma once

// The bills' hand-off for the mail routing: readings of kind "bill" and "payment" become bills,
// paid bills and paid notes (Bills::fromMail), and after every pass the last 60 days' readings
// bring the list up to date (Bills::apply). Registered for ReadingFeature::Bills by the
// composition root. The store work runs on a worker thread.

#include "mail/understanding/featurehandlers.h"
#include "money/bills.h"

#include <functional>
#include <vector>

namespace mivel {

class BillsMailHandler : public FeatureHandler
{
public:
    // `listed` (optional) hears the bills a new mail put on the list, for the new-bill notice;
    // it is not called for old mail.
    explicit BillsMailHandler(Bills &bills, std::function<void(const std::vector<Bill> &)> listed = {});

    QCoro::Task<HandOffResult> takeFromMail(MailItem mail, bool old, QDateTime passTime) override;
    // Nothing changes while the bills are switched off.
    QCoro::Task<HandOffResult> applyRecent(QList<StoredReading> readings, QDateTime passTime, bool featureOn) override;

private:
    Bills &m_bills;
    std::function<void(const std::vector<Bill> &)> m_listed;
};

} // namespace mivel
