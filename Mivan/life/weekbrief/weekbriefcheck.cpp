#include "life/weekbrief/weekbriefcheck.h"

#include "app/settingsstore.h"
#include "life/lifefeature.h"

#include <cmath>

namespace mivel {

WeekBriefCheck::WeekBriefCheck(Parts parts)
    : m_parts(std::move(parts))
{
}

WeekBriefCheck::~WeekBriefCheck()
{
    *m_alive = false;
}

Notice WeekBriefCheck::notice(int count, const QDateTime &now)
{
    Notice n;
    n.key = QStringLiteral("week|") + QString::number(now.toSecsSinceEpoch() / 86'400);
    n.kind = Notice::Kind::Info;
    n.title = QStringLiteral("Your week ahead");
    n.body = QString::number(count) + QStringLiteral(" things this week \u2014 click to see them.");
    n.prompt = kPrompt;
    return n;
}

std::optional<QDateTime> WeekBriefCheck::lastOffer(const QDateTime &now) const
{
    const std::optional<QVariant> stored = m_parts.settings.object(QString::fromLatin1(kLastOfferKey));
    if (!stored)
        return std::nullopt;
    const int type = stored->typeId();
    if (type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong
        && type != QMetaType::UInt && type != QMetaType::ULongLong)
        return std::nullopt;
    const double seconds = stored->toDouble();
    if (!std::isfinite(seconds))
        return std::nullopt;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000));
    if (!at.isValid() || at > now)
        return std::nullopt;
    return at;
}

bool WeekBriefCheck::check(const QDateTime &now)
{
    SettingsStore &settings = m_parts.settings;
    if (!isLifeFeatureOn(settings, LifeFeature::WeekBrief))
        return false;
    const QString mode = m_parts.briefMode ? m_parts.briefMode() : QStringLiteral("show");
    if (mode == QLatin1String("off"))
        return false;
    if (m_parts.screenLocked && m_parts.screenLocked())
        return false;
    const QDateTime local = now.toLocalTime();
    // Qt numbers Monday 1 … Sunday 7; the setting Sunday 1 … Saturday 7.
    const int weekday = local.date().dayOfWeek() % 7 + 1;
    if (weekday != LifeSettings(settings).weekBriefWeekday())
        return false;
    const int hour = local.time().hour();
    const int from = m_parts.briefHour ? m_parts.briefHour() : 7;
    if (hour < from || hour > kLastHour)
        return false;
    if (const std::optional<QDateTime> last = lastOffer(now); last && last->secsTo(now) < kGuardSeconds)
        return false;
    settings.setValue(QString::fromLatin1(kLastOfferKey), double(now.toMSecsSinceEpoch()) / 1000.0);
    QCoro::connect(offer(now), &m_context, [] {});
    return true;
}

QCoro::Task<void> WeekBriefCheck::offer(QDateTime now)
{
    ++m_offering;
    std::shared_ptr<bool> alive = m_alive;
    WeekBrief brief = co_await m_parts.builder.build(now);
    if (!*alive)
        co_return;
    --m_offering;
    if (brief.isEmpty())
        co_return;
    const QString mode = m_parts.briefMode ? m_parts.briefMode() : QStringLiteral("show");
    if (mode == QLatin1String("show")) {
        if (m_parts.show)
            m_parts.show(brief);
        co_return;
    }
    if (m_parts.post && m_parts.post(notice(brief.itemCount(), now), now) && m_parts.deliver)
        m_parts.deliver(now);
}

} // namespace mivel
