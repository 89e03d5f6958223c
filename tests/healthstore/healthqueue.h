#pragma once

// The health insights' and nudges' notices put on a real notice queue, as the health area does:
// kind Health, delivered at once when queued.

#include "healthstore/healthnotice.h"
#include "proactive/notices.h"

namespace mivel::healthtest {

inline bool postToQueue(Notices &notices, const health::HealthQueueNotice &told, const QDateTime &now)
{
    Notice notice;
    notice.key = told.key;
    notice.kind = Notice::Kind::Health;
    notice.title = told.title;
    notice.body = told.body;
    notice.validUntil = told.validUntil;
    const bool queued = notices.post(notice, now);
    if (queued)
        notices.deliver(now);
    return queued;
}

} // namespace mivel::healthtest
