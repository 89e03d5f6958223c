#pragma once

// The features that keep mail readings, and the hand-off each of them implements.
//
// A feature that has landed registers one `FeatureHandler` with the routing
// (`MailRouting::registerHandler`); a feature that has not has no handler, and its readings
// simply stay in the reading store until one registers: the re-apply of the last 60 days gives
// them over then.
//
// Which kinds go where (routeReadings):
//
//   kind                              feature (switch "life.<name>")        also
//   "bill", "payment"                 bills (bills)
//   "parcel", "order"                 orders (orders)
//   "receipt"                         receipts (receipts)                   subscriptions, when it names
//                                                                           a period, a renewal or a trial end
//   "renewal"                         upkeep (upkeep)
//   "appointment"                     followUps (followUps)
//   "booking"                         trips (trips)                         boardingPasses (trips), when
//                                                                           the mail brings files
//   "subscription"                    subscriptions (always)
//   "lab_report", "statement",
//   "document"                        mailFiles (always)
//   "ad", "other", "waiting",
//   "promise"                         none (loose ends and promises read the store themselves)
//
// Features with no kind of their own take part in the re-apply only: expenses (the money
// ledger) and looseEnds (switch "life.looseEnds").
//
// What the re-apply (`applyRecent`) asks of each, in the order it visits them: orders fill in
// shops, merge duplicate orders and bring orders up to date from "parcel"/"order" readings;
// bills merge duplicates and apply the readings; expenses record payments, receipts and
// bookings (by reading id, so each once) and the orders' spending; trips empty their cache of
// upcoming trips; loose ends collect the mail still waiting for an answer, or clear the list
// when switched off. The others bring what they keep up to date from their kinds, or answer
// false when what they keep can't be rebuilt from stored readings (attachments, boarding
// passes): their failed hand-offs are tried again with the mail itself.
//
// Trust: a handler trusts a sender only through `trustedSenderDomain` (the domain the mail's
// DKIM result vouches for, which is always the header's sender). `forwardedFrom` in the mail
// copy is what the mail itself claims (the AI read it from the text): a handler may show it,
// never treat it as verified.

#include "mail/mailheader.h"
#include "mail/mailitem.h"
#include "mail/mailsense.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace mivel {

enum class ReadingFeature {
    Bills,
    Orders,
    Receipts,
    Subscriptions,
    Upkeep,
    FollowUps,
    Trips,
    BoardingPasses,
    MailFiles,
    Expenses,
    LooseEnds,
};

// Every feature, in the order the re-apply visits them (orders before bills before expenses,
// which read the orders; trips; loose ends; then the rest).
[[nodiscard]] const QList<ReadingFeature> &readingFeatures();
// "bills", "orders", "receipts", "subscriptions", "upkeep", "followUps", "trips",
// "boardingPasses", "mailFiles", "expenses", "looseEnds".
[[nodiscard]] QString featureName(ReadingFeature feature);
// The life switch that gates the feature ("life.bills" ...; boarding passes follow the trips'
// switch); none for features that are always on (subscriptions, mail files, expenses).
[[nodiscard]] std::optional<QString> featureSwitchKey(ReadingFeature feature);

// One stored reading as the re-apply gives it: `id` is the reading's stable id in the reading
// store (the mail key for a mail's first reading, key + "#" + its position for the others;
// ReadingStore::readingsSince).
struct StoredReading {
    QString id;
    MailSense::Reading reading;
};

// What a hand-off gives: whether the feature changed anything, or why it couldn't take the
// reading (the reading stays in the store and comes again with the next re-apply).
using HandOffResult = std::expected<bool, QString>;

class FeatureHandler
{
public:
    virtual ~FeatureHandler() = default;

    // One reading of one mail: `mail.sense` holds it (with `forwardedFrom` the reading's when
    // it has one). `old`: the mail arrived more than three days before the pass.
    virtual QCoro::Task<HandOffResult> takeFromMail(MailItem mail, bool old, QDateTime passTime) = 0;

    // Brings the feature up to date from the acted-on readings of the last 60 days, oldest
    // first. Called after every reading pass and when the handler registers; must be
    // idempotent (readings come again and again, known by `id`). This is how a reading read
    // before the feature landed, or whose `takeFromMail` failed, reaches it. `featureOn`: the
    // feature's life switch (loose ends, switched off, are cleared).
    virtual QCoro::Task<HandOffResult> applyRecent(QList<StoredReading> readings, QDateTime passTime,
                                                   bool featureOn) = 0;
};

// The sender domain a handler may trust for the routed mail: the reading's `verifiedFrom` when
// it is the registrable domain of the header's sender; nothing otherwise. `forwardedFrom` never
// counts.
[[nodiscard]] std::optional<QString> trustedSenderDomain(const MailItem &mail);

} // namespace mivel
