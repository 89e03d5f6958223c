#include "healthstore/hardworkout.h"

#include "healthstore/workoutkind.h"

#include <algorithm>
#include <cmath>

namespace mivel::health::training {

namespace {

double minutesOf(const Workout &w)
{
    return std::max<double>(0, double(w.start.secsTo(w.end)) / 60.0);
}

} // namespace

bool isHard(const Workout &w)
{
    if (w.strain && std::isfinite(*w.strain))
        return *w.strain >= 14;
    if (w.zones && w.zones->size() >= 3) {
        const qsizetype n = w.zones->size() >= 6 ? 3 : 2;
        double top = 0;
        for (qsizetype i = w.zones->size() - n; i < w.zones->size(); ++i)
            top += std::isfinite(w.zones->at(i)) ? w.zones->at(i) : 0;
        return top >= 20;
    }
    const ::mivel::training::WorkoutKind kind = ::mivel::training::workoutKind(w.sport);
    return minutesOf(w) >= 75 && kind != ::mivel::training::WorkoutKind::Walk
           && kind != ::mivel::training::WorkoutKind::Mobility;
}

} // namespace mivel::health::training
