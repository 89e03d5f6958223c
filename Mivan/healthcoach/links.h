#pragma once

// The habit and outcome links: a fixed list of 43 questions of one shape ("on days with a late
// dinner, is the next morning's recovery different?"), each tested over the insights' day table
// (one `LifeDay` per calendar day, oldest first).
//
// For every question whose outcome has a style and with 8 or more outcome values on days with
// the habit and 8 without it: the difference of the means is tested when it's large enough to
// matter (a seeded permutation test, 2,000 shuffles; 10,000 for a small p outside health),
// the p values are corrected for the number of questions tried (Benjamini–Hochberg; health
// questions among themselves), and the link must hold in both halves of the period and on
// weekdays. A link with q ≤ 0.05 and p ≤ 0.01 is scored (0.5–0.7, or 0.8–1.0 when it is strong,
// stable, agrees on weekdays and rests on 10 or more days on each side) and worded
// (linkwording.h). Its tier: none when the user settled it (done, or "Not right"), high when
// they confirmed it or it reaches the confidence bar, medium otherwise. Best first, one finding
// per family and driver. The same days always give the same findings. Pure apart from the
// marks' questions; safe on any thread.

#include "healthstore/healthinsights.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace mivel::health {

enum class LinkFamily { Health, Money, Work, Travel, Weather, Home };
[[nodiscard]] QString familyName(LinkFamily family); // "health", "money", ...

// A test on a driver value; false for a value that isn't a number.
struct LinkTest {
    enum class Op { AtLeast, Above, Below, AtMost, Equal };
    Op op = Op::AtLeast;
    double value = 0;
    [[nodiscard]] bool operator()(double x) const;
};

struct LinkQuestion {
    QString id; // id word, "→", the outcome's name: "lateMeal→recovery"
    DayFeature driver = DayFeature::LateMeal;
    DayFeature outcome = DayFeature::Recovery;
    int lag = 0; // days from the driver's day to the outcome's: 0 or 1
    LinkTest with;
    LinkTest without;
    QString lead;
    QString withText;
    QString withoutText;
    QString advice;
    QString symbol;
    LinkFamily family = LinkFamily::Health;
};

// How an outcome is judged: whether a difference matters, its better direction (none: neither),
// and the smallest difference worth speaking of, the yardstick of the score.
struct OutcomeStyle {
    std::function<bool(double delta, double baseline)> matters;
    std::optional<bool> higherIsBetter;
    std::function<double(double baseline)> smallest;
};

// What the user said about a finding (its id): none of them given, nothing was said.
struct LinkMarks {
    // Done, or "Not right": no finding any more.
    std::function<bool(const QString &id)> settled;
    // The latest mark confirms it: a sure finding whatever its score.
    std::function<bool(const QString &id)> confirmed;
};

namespace Links {

struct Pair {
    double driver = 0;
    double outcome = 0;
    QDate day;           // the driver's day
    bool weekday = true; // neither day has weekend = 1
    bool operator==(const Pair &) const = default;
};

inline constexpr int kLeastValues = 8;
inline constexpr std::size_t kPermutations = 2000;
inline constexpr std::size_t kFinePermutations = 10000;
inline constexpr std::uint64_t kSeedBasis = 0x14650fb0739d0383ULL;

// The 43 questions, in table order (built once).
[[nodiscard]] const QList<LinkQuestion> &questions();
// The style of an outcome; none for a feature that is no outcome.
[[nodiscard]] const OutcomeStyle *style(DayFeature outcome);

[[nodiscard]] std::optional<Pair> pair(qsizetype index, const QList<LifeDay> &days, const LinkQuestion &question);
[[nodiscard]] QList<Pair> pairs(const QList<LifeDay> &days, const LinkQuestion &question);
// The link points the same way, at 40 % of the strength or more, in both halves of the pairs
// (each with 4 values a side).
[[nodiscard]] bool isStable(const QList<Pair> &pairs, const LinkQuestion &question, double delta);
// On weekdays alone (6 values a side, else none) it points the same way at 30 % or more.
[[nodiscard]] std::optional<bool> checkWeekdays(const QList<Pair> &pairs, const LinkQuestion &question, double delta);
// Benjamini–Hochberg over `pValues` and a p of 1 for each of the `tests` beyond them; one value
// per given p, in order.
[[nodiscard]] std::vector<double> adjustedP(std::span<const double> pValues, qsizetype tests);
// The seed of a question's permutation test: FNV-1a of its id's UTF-8 from kSeedBasis.
[[nodiscard]] std::uint64_t seed(const QString &id);

[[nodiscard]] QList<LifeFinding> findings(const QList<LifeDay> &days, const QList<LinkQuestion> &questions,
                                          const LinkMarks &marks, double confidenceBar);

} // namespace Links

} // namespace mivel::health
