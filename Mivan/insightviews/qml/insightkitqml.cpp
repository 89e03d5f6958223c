#include "insightkitqml.h"

#include "healthstore/liferecord.h"
#include "insightviews/insighttexts.h"

namespace mivel::insights {

QColor InsightKitQml::good() { return QColor(QLatin1String(tint::kGood)); }
QColor InsightKitQml::caution() { return QColor(QLatin1String(tint::kCaution)); }
QColor InsightKitQml::bad() { return QColor(QLatin1String(tint::kBad)); }
QColor InsightKitQml::accent() { return QColor(QLatin1String(tint::kAccent)); }
QColor InsightKitQml::advice() { return QColor(QLatin1String(tint::kAdvice)); }
QColor InsightKitQml::sleep() { return QColor(QLatin1String(tint::kSleep)); }
QColor InsightKitQml::halo() { return QColor(QLatin1String(tint::kHalo)); }
QColor InsightKitQml::light() { return QColor(QLatin1String(tint::kLight)); }
QColor InsightKitQml::headline() { return QColor(QLatin1String(tint::kHeadline)); }
QColor InsightKitQml::body() { return QColor(QLatin1String(tint::kBody)); }
int InsightKitQml::learningDays() { return kLearningDays; }

QString InsightKitQml::valueText(const QString &feature, double value) const
{
    const std::optional<DayFeature> known = health::featureOfName(feature);
    return known ? featureValueText(*known, value, QLocale(), TripClock::desktop()) : QString();
}

QString InsightKitQml::subtitle(int recordedDays) const { return sectionSubtitle(recordedDays); }
QString InsightKitQml::learningText(int recordedDays) const { return insights::learningText(recordedDays); }
double InsightKitQml::learningProgress(int recordedDays) const { return insights::learningProgress(recordedDays); }

QColor InsightKitQml::findingTint(const QVariant &good) const
{
    if (good.typeId() != QMetaType::Bool)
        return insights::findingTint(std::nullopt);
    return insights::findingTint(good.toBool());
}

QColor InsightKitQml::forecastTint(int value) const { return insights::forecastTint(value); }

double InsightKitQml::barShare(double mean, double withMean, double withoutMean) const
{
    return insights::barShare(mean, withMean, withoutMean);
}

QVariantMap InsightKitQml::sleepFigures(double need, double debt) const
{
    const SleepFigures figures = insights::sleepFigures(need, debt, QDateTime::currentDateTime(), TripClock::desktop());
    return {{QStringLiteral("need"), figures.need},
            {QStringLiteral("debt"), figures.debt},
            {QStringLiteral("debtHigh"), figures.debtHigh},
            {QStringLiteral("bedtime"), figures.bedtime},
            {QStringLiteral("reason"), figures.reason}};
}

} // namespace mivel::insights
