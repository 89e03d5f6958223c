#pragma once

// Choosing the day's suggestions: from the candidates the day's sources produced, leave out what
// the user muted, skipped last time or was offered twice; rank the rest by a score that favours
// the user's goals and halves the worth of kinds the user keeps skipping; keep the confident
// ones that don't clash with a better pick already made, and set the half-sure ones aside for
// the user to review. A busy day gets fewer picks.
//
// The suggestion record is the life window's, and the goals are the coach profile's; the choice
// reads only the members DaySuggestion names and hands every other member back unchanged:
//
//   DayChoice<LifeSuggestion> day = chooseYourDay(candidates, profile.goals, outcomes, busy);
//   YourDay{day.items, day.unsure, day.busy};
//
// Each score is worked out once, before sorting, so the order is consistent even while the
// outcome store changes underneath (scores read afresh at every comparison could contradict
// each other, which a sort must never see), and equal scores keep their input order.

#include <QList>
#include <QString>

#include <algorithm>
#include <concepts>
#include <iterator>
#include <utility>
#include <vector>

namespace mivel {

// What the choice reads of the store of what became of earlier suggestions. Every call is one
// reading, taken under the store's lock and released before it returns; none is held across two.
class SuggestionOutcomes
{
public:
    virtual ~SuggestionOutcomes() = default;
    // The user muted suggestions of this kind (exact text).
    [[nodiscard]] virtual bool isMuted(const QString &kind) const = 0;
    // The newest outcome recorded for this key is "skipped".
    [[nodiscard]] virtual bool lastSkipped(const QString &key) const = 0;
    // How many of this kind's newest outcomes in a row are "skipped": counted from its newest
    // entry back to its first entry with another choice; other kinds neither count nor stop it.
    [[nodiscard]] virtual int skipStreak(const QString &kind) const = 0;
};

namespace daysuggestions {

inline constexpr qsizetype kBusyPicks = 3;
inline constexpr qsizetype kQuietPicks = 5;
inline constexpr double kSureConfidence = 0.75;   // at or above: a pick
inline constexpr double kUnsureConfidence = 0.45; // at or above (and below sure): for review
inline constexpr int kTiredStreak = 3;            // skips in a row that halve the worth
inline constexpr qsizetype kWeighedGoals = 3;     // the user's first goals that count

// `container.contains(value)` where the container has it, else a linear search.
template<class C, class V>
[[nodiscard]] bool holds(const C &container, const V &value)
{
    if constexpr (requires { container.contains(value); })
        return container.contains(value);
    else
        return std::find(std::begin(container), std::end(container), value) != std::end(container);
}

// Whether a suggestion tagged `a` and one tagged `b` may not both be picked: both carry
// "bedtimeTonight", or one carries "hardTraining" and the other "earlyFlight" or "easyDay", or
// one "lateEvening" and the other "earlyBed".
template<class Tags>
[[nodiscard]] bool tagsClash(const Tags &a, const Tags &b)
{
    static const std::pair<QString, QString> forbidden[] = {
        {QStringLiteral("hardTraining"), QStringLiteral("earlyFlight")},
        {QStringLiteral("hardTraining"), QStringLiteral("easyDay")},
        {QStringLiteral("lateEvening"), QStringLiteral("earlyBed")},
    };
    static const QString bedtime = QStringLiteral("bedtimeTonight");
    if (holds(a, bedtime) && holds(b, bedtime))
        return true;
    return std::any_of(std::begin(forbidden), std::end(forbidden), [&](const auto &pair) {
        return (holds(a, pair.first) && holds(b, pair.second)) || (holds(a, pair.second) && holds(b, pair.first));
    });
}

// " Chosen over “<title in lower case>” for today.", added to the why of the pick that won.
[[nodiscard]] QString chosenOverNote(const QString &droppedTitle);

// The ranking order: higher scores first; a score that is not a number after every number, so
// that the order stays strict even for broken inputs.
[[nodiscard]] bool ranksBefore(double a, double b);

} // namespace daysuggestions

// The members of a suggestion the choice reads (and `why`, which it may extend).
template<class S, class Goal>
concept DaySuggestion = std::copyable<S> && requires(S s, const S c, const Goal goal, const QString tag) {
    { c.key } -> std::convertible_to<QString>;
    { c.kind } -> std::convertible_to<QString>;
    { c.title } -> std::convertible_to<QString>;
    { s.why } -> std::same_as<QString &>;
    { c.benefit } -> std::convertible_to<double>;
    { c.confidence } -> std::convertible_to<double>;
    { c.urgency } -> std::convertible_to<double>;
    { c.effort } -> std::convertible_to<double>;
    { daysuggestions::holds(c.goals, goal) } -> std::same_as<bool>;
    { daysuggestions::holds(c.tags, tag) } -> std::same_as<bool>;
};

// The day's picks, best first.
template<class S>
struct DayChoice {
    QList<S> items;  // at most 3 on a busy day, 5 otherwise
    QList<S> unsure; // of middling confidence, for the user to review; never cut
    bool busy = false;
};

// 1.5 when one of the user's first three goals is among the suggestion's goals, else 1.0.
template<class S, class Goal>
    requires DaySuggestion<S, Goal>
[[nodiscard]] double goalFactor(const S &suggestion, const QList<Goal> &goals)
{
    const qsizetype weighed = std::min(goals.size(), daysuggestions::kWeighedGoals);
    for (qsizetype i = 0; i < weighed; ++i)
        if (daysuggestions::holds(suggestion.goals, goals.at(i)))
            return 1.5;
    return 1.0;
}

// goal factor × worth × confidence + urgency − effort, where the worth is the benefit, halved
// when the suggestion's kind was skipped three or more times in a row.
template<class S, class Goal>
    requires DaySuggestion<S, Goal>
[[nodiscard]] double suggestionScore(const S &suggestion, const QList<Goal> &goals, int skipStreak)
{
    double worth = suggestion.benefit;
    if (skipStreak >= daysuggestions::kTiredStreak)
        worth /= 2;
    return goalFactor(suggestion, goals) * worth * double(suggestion.confidence) + double(suggestion.urgency) -
           double(suggestion.effort);
}

template<class S, class Goal>
    requires DaySuggestion<S, Goal>
[[nodiscard]] double suggestionScore(const S &suggestion, const QList<Goal> &goals, const SuggestionOutcomes &outcomes)
{
    return suggestionScore(suggestion, goals, outcomes.skipStreak(suggestion.kind));
}

// The day's choice. Changes nothing but the `why` of its own copies of the picks.
template<class S, class Goal>
    requires DaySuggestion<S, Goal>
[[nodiscard]] DayChoice<S> chooseYourDay(const QList<S> &candidates, const QList<Goal> &goals,
                                         const SuggestionOutcomes &outcomes, bool busy)
{
    // 1. Muted kinds, keys skipped last time and repeated keys go; the rest keep their order.
    QList<S> kept;
    QList<QString> keys;
    for (const S &candidate : candidates) {
        const QString key = candidate.key;
        if (outcomes.isMuted(candidate.kind) || outcomes.lastSkipped(key) || keys.contains(key))
            continue;
        keys << key;
        kept << candidate;
    }

    // 2. Scored once each, then ranked; a stable sort keeps equal scores in their order.
    std::vector<std::pair<double, qsizetype>> ranked;
    ranked.reserve(size_t(kept.size()));
    for (qsizetype i = 0; i < kept.size(); ++i)
        ranked.emplace_back(suggestionScore(kept.at(i), goals, outcomes), i);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return daysuggestions::ranksBefore(a.first, b.first); });

    // 3. Confident ones are picked unless they clash with a better pick, which then says so;
    // half-sure ones are set aside; the rest go.
    DayChoice<S> day;
    day.busy = busy;
    QList<S> chosen;
    for (const auto &[score, index] : ranked) {
        const S &candidate = kept.at(index);
        const double confidence = candidate.confidence;
        if (confidence >= daysuggestions::kSureConfidence) {
            const auto clash = std::find_if(chosen.begin(), chosen.end(), [&candidate](const S &pick) {
                return daysuggestions::tagsClash(pick.tags, candidate.tags);
            });
            if (clash != chosen.end())
                clash->why += daysuggestions::chosenOverNote(candidate.title);
            else
                chosen << candidate;
        } else if (confidence >= daysuggestions::kUnsureConfidence) {
            day.unsure << candidate;
        }
    }

    // 4. A busy day gets three picks, another five.
    day.items = chosen.mid(0, busy ? daysuggestions::kBusyPicks : daysuggestions::kQuietPicks);
    return day;
}

} // namespace mivel
