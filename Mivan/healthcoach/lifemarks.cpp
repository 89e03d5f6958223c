#include "healthcoach/lifemarks.h"

#include "healthcoach/links.h"
#include "healthstore/daytable.h"

namespace mivel::health {

std::optional<DayFeature> outcomeFeature(MetricKind kind)
{
    static constexpr MetricKind kOutcomes[] = {
        MetricKind::Recovery, MetricKind::Hrv,      MetricKind::RestingHR,       MetricKind::Sleep,
        MetricKind::DeepSleep, MetricKind::RemSleep, MetricKind::Bedtime,        MetricKind::WristTemp,
        MetricKind::RespiratoryRate, MetricKind::Steps, MetricKind::Exercise,   MetricKind::Strain,
        MetricKind::Caffeine, MetricKind::Water,    MetricKind::Mood,            MetricKind::Mindful,
        MetricKind::Weight,   MetricKind::Glucose,  MetricKind::SleepEfficiency, MetricKind::Wakeups,
    };
    if (std::find(std::begin(kOutcomes), std::end(kOutcomes), kind) == std::end(kOutcomes))
        return std::nullopt;
    const QString key = QString::fromLatin1(info(kind).key);
    for (int f = 0; f <= int(DayFeature::LateMeetings); ++f)
        if (featureName(DayFeature(f)) == key)
            return DayFeature(f);
    return std::nullopt;
}

QList<LifeMark> lifeMarks(MetricKind kind, const DayRange &days, const QList<LifeFinding> &sure,
                          const QList<LifeDay> &table, const QTimeZone &zone)
{
    QList<LifeMark> marks;
    const std::optional<DayFeature> outcome = outcomeFeature(kind);
    if (!outcome)
        return marks;
    const auto finding = std::find_if(sure.begin(), sure.end(), [&](const LifeFinding &f) { return f.outcome == *outcome; });
    if (finding == sure.end())
        return marks;
    const QList<LinkQuestion> &questions = Links::questions();
    const auto question = std::find_if(questions.begin(), questions.end(),
                                       [&](const LinkQuestion &q) { return q.id == finding->id; });
    if (question == questions.end())
        return marks;
    for (const LifeDay &day : table) {
        const auto value = day.values.find(question->driver);
        if (value == day.values.end() || !question->with(value->second))
            continue;
        const QDate moved = day.day.toTimeZone(zone).date().addDays(question->lag);
        if (!moved.isValid())
            continue;
        const QDateTime at = moved.startOfDay(zone);
        if (at.isValid() && days.contains(at))
            marks << LifeMark{at, finding->symbol, question->lead};
    }
    return marks;
}

} // namespace mivel::health
