#pragma once

// A notice the health insights and nudges hand to the notice queue: always of kind Health, not
// urgent, held over the night, without a prompt; `validUntil` none: the queue's own limit.

#include <QDateTime>
#include <QString>

#include <optional>

namespace mivel::health {

struct HealthQueueNotice {
    QString key; // told at most once
    QString title;
    QString body;
    std::optional<QDateTime> validUntil;
    bool operator==(const HealthQueueNotice &) const = default;
};

} // namespace mivel::health
