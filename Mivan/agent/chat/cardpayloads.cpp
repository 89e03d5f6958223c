#include "agent/chat/cardpayloads.h"

#include <QStringList>

namespace mivel {

QString DailyBrief::summary() const
{
    QStringList parts;
    if (weather)
        parts << QStringLiteral("%1° %2").arg(weather->temperature).arg(weather->summary.toLower());
    if (events.isEmpty())
        parts << QStringLiteral("no events");
    else
        parts << QStringLiteral("%1 event%2").arg(events.size()).arg(events.size() == 1 ? "" : "s");
    if (!reminders.isEmpty())
        parts << QStringLiteral("%1 due").arg(reminders.size());
    if (mail && mail->unread > 0)
        parts << QStringLiteral("%1 unread").arg(mail->unread);
    return parts.join(QStringLiteral(" · "));
}

Nutrients Nutrients::total(const QList<FoodItem> &items)
{
    Nutrients sum;
    for (const FoodItem &item : items) {
        sum.calories += item.calories;
        sum.protein += item.protein;
        sum.carbs += item.carbs;
        sum.fat += item.fat;
        sum.fiber += item.fiber.value_or(0);
        sum.sugar += item.sugar.value_or(0);
        sum.sodium += item.sodium.value_or(0);
    }
    return sum;
}

QString Trip::title() const
{
    const QString what = kind == Kind::Train ? QStringLiteral("Train") : QStringLiteral("Flight");
    if (from && to) {
        const QString destination = to->city && !to->city->isEmpty() ? *to->city : to->code;
        return what + QStringLiteral(" to ") + destination;
    }
    if (!number.isEmpty())
        return what + QLatin1Char(' ') + number;
    return what;
}

} // namespace mivel
