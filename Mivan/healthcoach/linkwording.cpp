#include "healthcoach/linkwording.h"

#include <cmath>

namespace mivel::health {
namespace {

// R(x): whole, halves away from zero; never through an integer, so no value is out of range.
QString whole(double x)
{
    if (!std::isfinite(x))
        return QStringLiteral("0");
    return QString::number(std::round(x) + 0.0, 'f', 0);
}

QString oneDecimal(double x)
{
    return std::isfinite(x) ? QString::asprintf("%.1f", x) : QStringLiteral("0.0");
}

QString pick(bool first, const char *a, const char *b)
{
    return QString::fromLatin1(first ? a : b);
}

} // namespace

QString hoursDeltaText(double hours)
{
    const double minutes = std::isfinite(hours) ? std::round(std::abs(hours) * 60) : 0;
    if (minutes < 60)
        return whole(minutes) + QStringLiteral(" min");
    const double h = std::floor(minutes / 60);
    return whole(h) + QStringLiteral(" h ") + QString::asprintf("%02d", int(minutes - h * 60));
}

QString outcomePhrase(DayFeature outcome, double delta, double withMean, double withoutMean, const QLocale &locale)
{
    const double size = std::abs(delta);
    const bool lower = delta < 0;
    switch (outcome) {
    case DayFeature::Recovery:
        return QStringLiteral("your recovery is ") + whole(size) + QStringLiteral(" points ") + pick(lower, "lower", "higher");
    case DayFeature::Hrv:
        return QStringLiteral("your HRV is ") + whole(size / withoutMean * 100) + QStringLiteral("% ")
               + pick(lower, "lower", "higher");
    case DayFeature::RestingHR:
        return QStringLiteral("your resting heart rate is ") + whole(size) + QStringLiteral(" bpm ")
               + pick(lower, "lower", "higher");
    case DayFeature::Sleep:
        return QStringLiteral("you sleep ") + hoursDeltaText(delta) + u' ' + pick(lower, "less", "more");
    case DayFeature::DeepSleep:
        return QStringLiteral("you get ") + hoursDeltaText(delta) + u' ' + pick(lower, "less", "more")
               + QStringLiteral(" deep sleep");
    case DayFeature::Bedtime:
        return QStringLiteral("you fall asleep ") + hoursDeltaText(delta) + u' ' + pick(lower, "earlier", "later");
    case DayFeature::Focus:
        return QStringLiteral("you get ") + whole(size / withoutMean * 100) + QStringLiteral("% ")
               + pick(lower, "less", "more") + QStringLiteral(" deep focus");
    case DayFeature::Mood:
        return QStringLiteral("you feel ") + pick(delta > 0, "better", "worse") + QStringLiteral(" (") + oneDecimal(withMean)
               + QStringLiteral(" vs ") + oneDecimal(withoutMean) + QStringLiteral(" out of 5)");
    case DayFeature::Caffeine:
        return QStringLiteral("you have ") + whole(size) + QStringLiteral(" mg ") + pick(lower, "less", "more")
               + QStringLiteral(" caffeine");
    case DayFeature::GlucoseSpread:
        return QStringLiteral("your glucose swings ") + pick(delta > 0, "more", "less") + QStringLiteral(" (\u00B1")
               + whole(withMean) + QStringLiteral(" vs \u00B1") + whole(withoutMean) + QStringLiteral(" mg/dL)");
    case DayFeature::Steps: {
        const double hundreds = std::isfinite(size) ? std::round(size / 100) * 100 : 0;
        return QStringLiteral("you walk ") + locale.toString(hundreds, 'f', 0) + u' ' + pick(lower, "fewer", "more")
               + QStringLiteral(" steps");
    }
    case DayFeature::EatingOut:
        return QStringLiteral("you eat out ") + whole(100 * withMean) + QStringLiteral("% of the time, against ")
               + whole(100 * withoutMean) + u'%';
    case DayFeature::Delivery:
        return QStringLiteral("you order in ") + whole(100 * withMean) + QStringLiteral("% of the time, against ")
               + whole(100 * withoutMean) + u'%';
    default:
        return {};
    }
}

QString findingTitle(const LinkQuestion &question, const QString &phrase)
{
    QString suffix;
    if (question.lag == 1) {
        const bool night = question.outcome == DayFeature::Sleep || question.outcome == DayFeature::DeepSleep
                           || question.outcome == DayFeature::Bedtime;
        suffix = night ? QStringLiteral(" that night") : QStringLiteral(" the next morning");
    }
    return question.lead + QStringLiteral(", ") + phrase + suffix + u'.';
}

QString findingBasis(const LinkQuestion &question, int withCount, int withoutCount)
{
    return QString::number(withCount) + u' ' + question.withText + QStringLiteral(" vs ") + QString::number(withoutCount)
           + u' ' + question.withoutText;
}

QString findingAdvice(const LinkQuestion &question, std::optional<bool> good)
{
    // A link with no better side (bedtime, eating out, ordering in) isn't one to keep up: the
    // question's own advice says what to try.
    return good.value_or(false) ? QString::fromLatin1(kKeepItUp) : question.advice;
}

} // namespace mivel::health
