#pragma once

// ReadingRouter: what the mailbox reader hands the readings of a mail to once the AI's answer
// has been parsed. The mail understanding's routing implements it; the reader only calls it.
//
// Calling order, per mail of a parsed answer: prepareReadings, then the reader stores the
// prepared readings in the reading store (ReadingStore::markRead), then routeReadings. Once at
// the end of a pass that recorded at least one mail: applyRecentReadings.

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

    // The readings of one mail checked against the mail (MailSense::check) and stamped (read
    // time `now`, arrival, sender domain, the verified sender domain where money or a
    // cancellation is concerned); same order, same count.
    virtual QCoro::Task<QList<MailSense::Reading>> prepareReadings(QList<MailSense::Reading> readings, MailItem mail,
                                                                   QDateTime now) = 0;
    // Hands each prepared reading of one mail to the feature that keeps its kind. `old`: the
    // mail arrived more than three days before `now`.
    virtual QCoro::Task<void> routeReadings(QList<MailSense::Reading> readings, MailItem mail, bool old,
                                            QDateTime now) = 0;
    // Re-applies the readings of the last 60 days to the stores derived from them.
    virtual QCoro::Task<void> applyRecentReadings(QDateTime now) = 0;
};

} // namespace mivel
