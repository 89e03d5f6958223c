#include "healthcoach/insightengines.h"

#include "healthcoach/sleepcoach.h"

namespace mivel::health {

HealthInsights::Engines insightEngines(LinkMarks marks)
{
    HealthInsights::Engines engines = HealthInsights::standardEngines();
    engines.findings = [marks = std::move(marks)](const QList<LifeDay> &days, double bar) {
        return Links::findings(days, Links::questions(), marks, bar);
    };
    engines.warning = [](const QList<LifeDay> &days) { return EarlyWarning::check(days); };
    engines.sleep = [](const QList<LifeDay> &days) { return SleepCoach::assess(days); };
    return engines;
}

} // namespace mivel::health
