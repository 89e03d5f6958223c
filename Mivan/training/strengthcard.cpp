#include "training/strengthcard.h"

#include "app/skeletondate.h"
#include "healthstore/healthnumbers.h"

#include <QHash>
#include <QVariantMap>

#include <algorithm>

namespace mivel::health::strength {

QVariantList cardRows(const QList<StrengthSession> &sessions, const QTimeZone &zone, const QLocale &locale)
{
    // The last of each exercise in the list is its newest.
    QHash<QString, qsizetype> newest;
    for (qsizetype i = 0; i < sessions.size(); ++i)
        newest.insert(sessions[i].exercise, i);
    QList<qsizetype> order = newest.values();
    // Newest first; two logged at the same moment keep the later-listed first, so the order is fixed.
    std::ranges::sort(order, [&](qsizetype a, qsizetype b) {
        if (sessions[a].date != sessions[b].date)
            return sessions[a].date > sessions[b].date;
        return a > b;
    });
    if (order.size() > kCardRows)
        order.resize(kCardRows);

    QVariantList rows;
    for (const qsizetype i : order) {
        const StrengthSession &session = sessions[i];
        QStringList sets;
        double heaviest = 0;
        for (const StrengthSet &set : session.sets) {
            sets << QString::number(set.reps) + QChar(0x00D7) + numberText(set.kg);
            heaviest = std::max(heaviest, set.kg);
        }
        const QDateTime local = session.date.toTimeZone(zone);
        const QString day = skeletonText(local.date(), local.time(), "dMMM", locale)
                                .value_or(locale.toString(local.date(), QLocale::ShortFormat));
        const NextWeight next = nextTime(session);
        QVariantMap row;
        row.insert(QStringLiteral("exercise"), session.exercise);
        row.insert(QStringLiteral("detail"), sets.isEmpty() ? day : sets.join(QStringLiteral(" \u00B7 ")) + QStringLiteral(" kg \u00B7 ") + day);
        row.insert(QStringLiteral("next"), QStringLiteral("Next ") + numberText(next.kg) + QStringLiteral(" kg"));
        row.insert(QStringLiteral("reason"), next.reason);
        row.insert(QStringLiteral("raised"), next.kg > heaviest);
        rows.append(row);
    }
    return rows;
}

} // namespace mivel::health::strength
