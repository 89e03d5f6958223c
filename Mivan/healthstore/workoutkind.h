#pragma once

// What kind of training a workout is, and the symbol it is drawn with, from the words of its
// sport as the source names it ("Morning Run", "Functional Fitness", "Padel").

#include <QString>

namespace mivel::training {

enum class WorkoutKind { Cardio, Strength, Sport, Mobility, Walk };

// Strength, mobility, walk and sport by words in the lower-cased sport, in that order; anything
// else is cardio.
[[nodiscard]] WorkoutKind workoutKind(const QString &sport);
// A running, cycling, swimming, racket, football, yoga or hiking figure by words in the sport,
// else the kind's own.
[[nodiscard]] QString workoutSymbol(const QString &sport);
// The colour a kind is drawn in ("#EA580C" cardio, "#7C3AED" strength, "#0284C7" sport,
// "#16A34A" mobility, "#64748B" walk) and its name ("Cardio", "Strength", "Sport", "Mobility",
// "Walking").
[[nodiscard]] QString kindColour(WorkoutKind kind);
[[nodiscard]] QString kindTitle(WorkoutKind kind);

} // namespace mivel::training
