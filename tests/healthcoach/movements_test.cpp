// The movements and windows of a day: their stored names read back exactly, in the one order
// every list follows, with the looks the views share.
#include "coach/userprofile.h"

#include <gtest/gtest.h>

using namespace mivel;

TEST(Movements, RawValuesReadBackExactlyAndInOrder)
{
    QStringList raw;
    for (UserProfile::Movement m : UserProfile::kAllMovements) {
        raw << UserProfile::rawValue(m);
        EXPECT_EQ(UserProfile::movementFromRaw(UserProfile::rawValue(m)), m);
    }
    EXPECT_EQ(raw, (QStringList{"gym", "run", "cycling", "swim", "walk", "yoga", "mobility", "breathing"}));
    for (const char *other : {"Run", "run ", "", "cycle", "GYM"})
        EXPECT_FALSE(UserProfile::movementFromRaw(QString::fromUtf8(other))) << other;

    QStringList windows;
    for (UserProfile::Window w : UserProfile::kAllWindows) {
        windows << UserProfile::rawValue(w);
        EXPECT_EQ(UserProfile::windowFromRaw(UserProfile::rawValue(w)), w);
    }
    EXPECT_EQ(windows, (QStringList{"beforeWork", "lunch", "afterWork", "flexible"}));
    EXPECT_FALSE(UserProfile::windowFromRaw("BeforeWork"));
    EXPECT_FALSE(UserProfile::windowFromRaw("lunch\n"));
}

TEST(Movements, TitlesSymbolsTintsAndEffort)
{
    struct Row {
        UserProfile::Movement movement;
        const char *title, *symbol, *tint;
        int intensity;
    };
    using M = UserProfile::Movement;
    const QList<Row> rows{{M::Gym, "Gym", "dumbbell.fill", "#EF4444", 3},
                          {M::Run, "Run", "figure.run", "#F97316", 3},
                          {M::Cycling, "Bike ride", "figure.outdoor.cycle", "#F59E0B", 2},
                          {M::Swim, "Swim", "figure.pool.swim", "#0EA5E9", 3},
                          {M::Walk, "Walk", "figure.walk", "#22C55E", 2},
                          {M::Yoga, "Yoga", "figure.yoga", "#8B5CF6", 1},
                          {M::Mobility, "Stretch & mobility", "figure.flexibility", "#14B8A6", 1},
                          {M::Breathing, "Breathing", "wind", "#6366F1", 1}};
    for (const Row &r : rows) {
        EXPECT_EQ(UserProfile::shownName(r.movement), QString::fromUtf8(r.title));
        EXPECT_EQ(UserProfile::symbol(r.movement), QString::fromUtf8(r.symbol));
        EXPECT_EQ(UserProfile::tint(r.movement), QString::fromUtf8(r.tint));
        EXPECT_EQ(UserProfile::intensity(r.movement), r.intensity);
    }
    QStringList titles;
    for (UserProfile::Window w : UserProfile::kAllWindows)
        titles << UserProfile::title(w);
    EXPECT_EQ(titles, (QStringList{"Before work", "At lunch", "After work", "Whenever there's time"}));
}
