#pragma once

// The due text of an upkeep job as the home page's upkeep card shows it: overdue (red), due
// within a month (orange), else how often or when it was last done (grey).

#include "paperwork/upkeep.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace mivel::HomeNow {

struct DueText {
    QString text;
    QColor colour;
    bool operator==(const DueText &) const = default;
};

// Days and months in the user's calendar and time zone; `region` is the home region the job's
// next date is reckoned in (tyre seasons).
[[nodiscard]] DueText upkeepDue(const UpkeepItem &item, const QDateTime &now, const QString &region,
                                const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace mivel::HomeNow
