#pragma once

// ReadingRouter: what the mail reader calls for the readings the AI gave it, in this order for
// each mail of a parsed batch:
//
//   1. prepareReadings: checks the readings against the mail and stamps them (where the mail
//      came from, when it arrived, when it was read, and, for money and cancellations, the
//      sender domain its DKIM result vouches for). Never taken from the AI's answer.
//   2. the reader stores the prepared readings (ReadingStore::markRead);
//   3. routeReadings: hands each reading to the feature that keeps its kind.
//
// Once at the end of a pass that read at least one mail: applyRecentReadings, which re-applies
// the stored readings of the last 60 days to the features (and so hands over readings of kinds
// whose feature registered after they were read, or whose hand-off failed).
//
// Arguments are taken by value: the calls are coroutines and outlive the caller's temporaries.
// The implementation is `MailRouting` (mail/understanding/mailrouting.h).

#include "mail/mailitem.h"
#include "mail/mailsense.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>

namespace mivel {

class ReadingRouter
{
public:
    virtual ~ReadingRouter() = default;

    // The readings of one mail, checked and stamped, in the same order.
    virtual QCoro::Task<QList<MailSense::Reading>> prepareReadings(QList<MailSense::Reading> readings, MailItem mail,
                                                                   QDateTime passTime) = 0;
    // Hands each prepared (and stored) reading of one mail to its feature. `old`: the mail
    // arrived more than three days before the pass.
    virtual QCoro::Task<void> routeReadings(QList<MailSense::Reading> readings, MailItem mail, bool old,
                                            QDateTime passTime) = 0;
    // Re-applies the stored readings of the 60 days before `passTime` to the features.
    virtual QCoro::Task<void> applyRecentReadings(QDateTime passTime) = 0;
};

} // namespace mivel
