#include "healthcoach/links.h"

#include "app/statistics.h"
#include "healthcoach/linkwording.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace mivel::health {
namespace {

using F = DayFeature;
using Op = LinkTest::Op;

struct Texts {
    const char *lead;
    const char *withText;
    const char *withoutText;
    const char *advice;
    const char *symbol;
};

// The texts of each group of questions, by the group's letter. The advice says what the user
// can do; none promises a reminder or a switch this build doesn't make.
const std::map<char, Texts> &groups()
{
    static const std::map<char, Texts> table{
        {'A', {"After late dinners", "dinners at 9 pm or later", "earlier ones",
               "Try finishing dinner by 8:30 \u2014 especially before a day you want to feel sharp.", "fork.knife"}},
        {'B', {"On days with coffee after 3 pm", "days with coffee after 3 pm", "days without",
               "Keep coffee before 3 pm.", "cup.and.saucer.fill"}},
        {'C', {"On days with 300 mg+ of caffeine", "days with 300 mg or more", "days with 150 mg or less",
               "Two coffees a day is around 200 mg \u2014 see how you sleep on that.", "cup.and.saucer.fill"}},
        {'D', {"Nights you're on the computer after 11 pm", "nights on the computer after 11 pm", "nights off it",
               "Set a wind-down at 10:45 \u2014 the computer goes away then.", "laptopcomputer"}},
        {'E', {"After days with 4 h+ of meetings", "days with 4 h or more of meetings", "light days (1\u00BD h or less)",
               "Keep a 20-minute walk or a quiet hour after long meeting days.", "person.3.fill"}},
        {'F', {"On days with 4 h+ of meetings", "days with 4 h or more of meetings", "light days",
               "Guard one meeting-free block on heavy days.", "person.3.fill"}},
        {'G', {"After 7 h+ of sleep", "nights of 7 h or more", "nights under 6\u00BD h",
               "Your best work starts the night before \u2014 set tonight's bedtime from tomorrow's first meeting.",
               "bed.double.fill"}},
        {'H', {"On 8,000+ step days", "days of 8,000 steps or more", "days under 5,000",
               "A 30-minute walk gets most days past 8,000.", "figure.walk"}},
        {'I', {"When you go to sleep after midnight", "nights asleep after midnight", "nights asleep by 11 pm",
               "Aim to be asleep by 11 \u2014 start winding down at 10:30.", "moon.stars.fill"}},
        {'J', {"On days with 10+ mindful minutes", "days with 10 mindful minutes or more", "days without",
               "Ten minutes of breathing on busy days is worth trying.", "brain.head.profile"}},
        {'K', {"On days with 30+ minutes of exercise", "days with 30 min or more", "days under 10 min",
               "Even a short session counts.", "figure.run"}},
        {'L', {"On high-sugar days (60 g+)", "days with 60 g of sugar or more", "days with 30 g or less",
               "Pair sweet things with protein or fibre to blunt the swing.", "chart.line.uptrend.xyaxis"}},
        {'M', {"After days you eat out", "days eating out", "days without",
               "Before a day you want to feel sharp, an earlier table or a lighter dinner may help.",
               "fork.knife.circle.fill"}},
        {'N', {"After nights out", "nights with a bar or restaurant paid after 9 pm", "nights without",
               "Heading home a little earlier before a busy day keeps the next morning yours.", "moon.haze.fill"}},
        {'O', {"After short nights (under 6 h)", "days after under 6 h of sleep", "days after 7 h or more",
               "Tired days are when ordering in wins \u2014 a simple dinner planned ahead takes the choice away.",
               "takeoutbag.and.cup.and.straw.fill"}},
        {'P', {"On days with meetings after 7 pm", "days with a meeting after 7 pm", "days without",
               "Keep evenings after 7 free of meetings where you can.", "clock.badge.exclamationmark.fill"}},
        {'Q', {"After travel days", "travel days", "days at home", "Keep the day after a trip light where you can.",
               "airplane"}},
        {'R', {"After flights across 3 or more time zones", "days landing 3 h or more away", "days without",
               "Moving your sleep an hour a day before a long trip softens the jet lag.", "globe.europe.africa.fill"}},
        {'S', {"On rainy days", "days with 2 mm of rain or more", "dry days",
               "On rainy days, a walk at lunch or the stairs keep the steps up.", "cloud.rain.fill"}},
        {'T', {"On hot days (30 \u00B0C or more)", "days of 30 \u00B0C or more", "days of 25 \u00B0C or less",
               "Cool the bedroom before bed on hot days.", "thermometer.sun.fill"}},
    };
    return table;
}

struct Row {
    const char *word;
    F driver;
    F outcome;
    int lag;
    LinkTest with;
    LinkTest without;
    LinkFamily family;
    char group;
};

constexpr LinkTest atLeast(double v) { return {Op::AtLeast, v}; }
constexpr LinkTest above(double v) { return {Op::Above, v}; }
constexpr LinkTest below(double v) { return {Op::Below, v}; }
constexpr LinkTest atMost(double v) { return {Op::AtMost, v}; }
constexpr LinkTest equal(double v) { return {Op::Equal, v}; }

constexpr LinkFamily H = LinkFamily::Health;
constexpr LinkFamily M = LinkFamily::Money;
constexpr LinkFamily W = LinkFamily::Work;
constexpr LinkFamily T = LinkFamily::Travel;
constexpr LinkFamily X = LinkFamily::Weather;

const Row kRows[] = {
    {"lateMeal", F::LateMeal, F::Recovery, 1, atLeast(1), below(1), H, 'A'},
    {"lateMeal", F::LateMeal, F::Hrv, 1, atLeast(1), below(1), H, 'A'},
    {"lateMeal", F::LateMeal, F::DeepSleep, 1, atLeast(1), below(1), H, 'A'},
    {"lateMeal", F::LateMeal, F::Sleep, 1, atLeast(1), below(1), H, 'A'},
    {"lateCaffeine", F::LateCaffeine, F::Sleep, 1, above(0), equal(0), H, 'B'},
    {"lateCaffeine", F::LateCaffeine, F::DeepSleep, 1, above(0), equal(0), H, 'B'},
    {"caffeine", F::Caffeine, F::Sleep, 1, atLeast(300), atMost(150), H, 'C'},
    {"lateScreen", F::LateScreen, F::Sleep, 1, atLeast(30), atMost(5), H, 'D'},
    {"lateScreen", F::LateScreen, F::Recovery, 1, atLeast(30), atMost(5), H, 'D'},
    {"lateScreen", F::LateScreen, F::DeepSleep, 1, atLeast(30), atMost(5), H, 'D'},
    {"meetings", F::Meetings, F::Hrv, 1, atLeast(4), atMost(1.5), H, 'E'},
    {"meetings", F::Meetings, F::Recovery, 1, atLeast(4), atMost(1.5), H, 'E'},
    {"meetingsMood", F::Meetings, F::Mood, 0, atLeast(4), atMost(1.5), H, 'F'},
    {"sleep", F::Sleep, F::Focus, 0, atLeast(7), below(6.5), H, 'G'},
    {"sleep", F::Sleep, F::Mood, 0, atLeast(7), below(6.5), H, 'G'},
    {"sleep", F::Sleep, F::Caffeine, 0, atLeast(7), below(6.5), H, 'G'},
    {"steps", F::Steps, F::DeepSleep, 1, atLeast(8000), below(5000), H, 'H'},
    {"steps", F::Steps, F::Sleep, 1, atLeast(8000), below(5000), H, 'H'},
    {"steps", F::Steps, F::Mood, 0, atLeast(8000), below(5000), H, 'H'},
    {"bedtime", F::Bedtime, F::Recovery, 0, atLeast(24), atMost(23), H, 'I'},
    {"bedtime", F::Bedtime, F::Hrv, 0, atLeast(24), atMost(23), H, 'I'},
    {"mindful", F::Mindful, F::Hrv, 1, atLeast(10), below(1), H, 'J'},
    {"mindful", F::Mindful, F::Mood, 0, atLeast(10), below(1), H, 'J'},
    {"exercise", F::Exercise, F::Mood, 0, atLeast(30), below(10), H, 'K'},
    {"exercise", F::Exercise, F::Sleep, 1, atLeast(30), below(10), H, 'K'},
    {"sugar", F::Sugar, F::GlucoseSpread, 0, atLeast(60), atMost(30), H, 'L'},
    {"eatingOut", F::EatingOut, F::Recovery, 1, atLeast(1), below(1), M, 'M'},
    {"eatingOut", F::EatingOut, F::Sleep, 1, atLeast(1), below(1), M, 'M'},
    {"lateOut", F::LateOut, F::Recovery, 1, atLeast(1), below(1), M, 'N'},
    {"lateOut", F::LateOut, F::Hrv, 1, atLeast(1), below(1), M, 'N'},
    {"lateOut", F::LateOut, F::Sleep, 1, atLeast(1), below(1), M, 'N'},
    {"shortNight", F::Sleep, F::Delivery, 0, below(6), atLeast(7), M, 'O'},
    {"shortNight", F::Sleep, F::EatingOut, 0, below(6), atLeast(7), M, 'O'},
    {"lateMeetings", F::LateMeetings, F::Bedtime, 1, atLeast(1), below(1), W, 'P'},
    {"lateMeetings", F::LateMeetings, F::Sleep, 1, atLeast(1), below(1), W, 'P'},
    {"lateMeetings", F::LateMeetings, F::EatingOut, 0, atLeast(1), below(1), W, 'P'},
    {"travelDay", F::TravelDay, F::Recovery, 1, atLeast(1), below(1), T, 'Q'},
    {"travelDay", F::TravelDay, F::Sleep, 1, atLeast(1), below(1), T, 'Q'},
    {"zoneShift", F::ZoneShift, F::Sleep, 1, atLeast(3), below(1), T, 'R'},
    {"zoneShift", F::ZoneShift, F::Recovery, 1, atLeast(3), below(1), T, 'R'},
    {"rain", F::RainMM, F::Steps, 0, atLeast(2), below(0.2), X, 'S'},
    {"heat", F::OutdoorHigh, F::Sleep, 1, atLeast(30), atMost(25), X, 'T'},
    {"heat", F::OutdoorHigh, F::DeepSleep, 1, atLeast(30), atMost(25), X, 'T'},
};

std::optional<double> valueOf(const LifeDay &day, DayFeature feature)
{
    const auto found = day.values.find(feature);
    if (found == day.values.end() || !std::isfinite(found->second))
        return std::nullopt;
    return found->second;
}

bool isWeekend(const LifeDay &day)
{
    const auto found = day.values.find(DayFeature::Weekend);
    return found != day.values.end() && found->second == 1;
}

struct Split {
    std::vector<double> with;
    std::vector<double> without;
};

Split split(const QList<Links::Pair> &pairs, const LinkQuestion &question, qsizetype from, qsizetype to,
            bool weekdaysOnly = false)
{
    Split made;
    for (qsizetype i = from; i < to; ++i) {
        const Links::Pair &p = pairs[i];
        if (weekdaysOnly && !p.weekday)
            continue;
        if (question.with(p.driver))
            made.with.push_back(p.outcome);
        else if (question.without(p.driver))
            made.without.push_back(p.outcome);
    }
    return made;
}

struct Tested {
    const LinkQuestion *question = nullptr;
    const OutcomeStyle *style = nullptr;
    std::vector<double> with;
    std::vector<double> without;
    double p = 1;
    bool stable = false;
    std::optional<bool> weekdaysAgree;
};

} // namespace

QString familyName(LinkFamily family)
{
    switch (family) {
    case LinkFamily::Health: return QStringLiteral("health");
    case LinkFamily::Money: return QStringLiteral("money");
    case LinkFamily::Work: return QStringLiteral("work");
    case LinkFamily::Travel: return QStringLiteral("travel");
    case LinkFamily::Weather: return QStringLiteral("weather");
    case LinkFamily::Home: return QStringLiteral("home");
    }
    return {};
}

bool LinkTest::operator()(double x) const
{
    if (std::isnan(x))
        return false;
    switch (op) {
    case Op::AtLeast: return x >= value;
    case Op::Above: return x > value;
    case Op::Below: return x < value;
    case Op::AtMost: return x <= value;
    case Op::Equal: return x == value;
    }
    return false;
}

namespace Links {

const QList<LinkQuestion> &questions()
{
    static const QList<LinkQuestion> table = [] {
        QList<LinkQuestion> made;
        for (const Row &row : kRows) {
            const Texts &texts = groups().at(row.group);
            LinkQuestion q;
            q.id = QString::fromLatin1(row.word) + QChar(0x2192) + featureName(row.outcome);
            q.driver = row.driver;
            q.outcome = row.outcome;
            q.lag = row.lag;
            q.with = row.with;
            q.without = row.without;
            q.lead = QString::fromUtf8(texts.lead);
            q.withText = QString::fromUtf8(texts.withText);
            q.withoutText = QString::fromUtf8(texts.withoutText);
            q.advice = QString::fromUtf8(texts.advice);
            q.symbol = QString::fromLatin1(texts.symbol);
            q.family = row.family;
            made.append(std::move(q));
        }
        return made;
    }();
    return table;
}

const OutcomeStyle *style(DayFeature outcome)
{
    auto fixed = [](double least) {
        return [least](double delta, double) { return std::abs(delta) >= least; };
    };
    auto constant = [](double value) { return [value](double) { return value; }; };
    static const std::map<DayFeature, OutcomeStyle> styles{
        {F::Recovery, {fixed(5), true, constant(5)}},
        {F::Hrv,
         {[](double delta, double baseline) { return baseline > 0 && std::abs(delta) / baseline >= 0.06; }, true,
          [](double baseline) { return std::max(1.0, 0.06 * baseline); }}},
        {F::RestingHR, {fixed(2), false, constant(2)}},
        {F::Sleep, {fixed(0.33), true, constant(0.33)}},
        {F::DeepSleep, {fixed(0.17), true, constant(0.17)}},
        {F::Bedtime, {fixed(0.4), std::nullopt, constant(0.4)}},
        {F::Focus,
         {[](double delta, double baseline) {
              return std::abs(delta) >= 0.33 && baseline > 0 && std::abs(delta) / baseline >= 0.2;
          },
          true, [](double baseline) { return std::max(0.33, 0.2 * baseline); }}},
        {F::Mood, {fixed(0.4), true, constant(0.4)}},
        {F::Caffeine, {fixed(60), false, constant(60)}},
        {F::GlucoseSpread, {fixed(4), false, constant(4)}},
        {F::Steps, {fixed(1000), true, constant(1000)}},
        {F::EatingOut, {fixed(0.15), std::nullopt, constant(0.15)}},
        {F::Delivery, {fixed(0.15), std::nullopt, constant(0.15)}},
    };
    const auto found = styles.find(outcome);
    return found == styles.end() ? nullptr : &found->second;
}

std::optional<Pair> pair(qsizetype index, const QList<LifeDay> &days, const LinkQuestion &question)
{
    const qsizetype later = index + question.lag;
    if (index < 0 || later >= days.size())
        return std::nullopt;
    const std::optional<double> driver = valueOf(days[index], question.driver);
    const std::optional<double> outcome = valueOf(days[later], question.outcome);
    if (!driver || !outcome)
        return std::nullopt;
    return Pair{*driver, *outcome, days[index].day.date(), !isWeekend(days[index]) && !isWeekend(days[later])};
}

QList<Pair> pairs(const QList<LifeDay> &days, const LinkQuestion &question)
{
    QList<Pair> made;
    for (qsizetype i = 0; i + question.lag < days.size(); ++i)
        if (const std::optional<Pair> p = pair(i, days, question))
            made.append(*p);
    return made;
}

bool isStable(const QList<Pair> &pairs, const LinkQuestion &question, double delta)
{
    const qsizetype half = pairs.size() / 2;
    for (const auto &[from, to] : {std::pair{qsizetype(0), half}, std::pair{half, pairs.size()}}) {
        const Split part = split(pairs, question, from, to);
        if (part.with.size() < 4 || part.without.size() < 4)
            return false;
        const double d = mean(part.with) - mean(part.without);
        if (!(delta * d > 0) || std::abs(d) < 0.4 * std::abs(delta))
            return false;
    }
    return true;
}

std::optional<bool> checkWeekdays(const QList<Pair> &pairs, const LinkQuestion &question, double delta)
{
    const Split weekdays = split(pairs, question, 0, pairs.size(), true);
    if (weekdays.with.size() < 6 || weekdays.without.size() < 6)
        return std::nullopt;
    const double d = mean(weekdays.with) - mean(weekdays.without);
    return delta * d > 0 && std::abs(d) >= 0.3 * std::abs(delta);
}

std::vector<double> adjustedP(std::span<const double> pValues, qsizetype tests)
{
    std::vector<double> all(pValues.begin(), pValues.end());
    if (tests > qsizetype(all.size()))
        all.resize(std::size_t(tests), 1.0);
    std::vector<double> adjusted = adjustedPValues(all);
    adjusted.resize(pValues.size());
    return adjusted;
}

std::uint64_t seed(const QString &id)
{
    std::uint64_t hash = kSeedBasis;
    for (const char byte : id.toUtf8()) {
        hash ^= std::uint8_t(byte);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

QList<LifeFinding> findings(const QList<LifeDay> &days, const QList<LinkQuestion> &questions, const LinkMarks &marks,
                            double confidenceBar)
{
    // First pass: the questions with enough days on both sides are tried; those whose
    // difference matters are tested.
    std::vector<Tested> tested;
    std::map<LinkFamily, qsizetype> tried;
    for (const LinkQuestion &question : questions) {
        const OutcomeStyle *outcomeStyle = style(question.outcome);
        if (!outcomeStyle)
            continue;
        const QList<Pair> made = pairs(days, question);
        Split values = split(made, question, 0, made.size());
        if (values.with.size() < kLeastValues || values.without.size() < kLeastValues)
            continue;
        ++tried[question.family];
        const double delta = mean(values.with) - mean(values.without);
        if (!outcomeStyle->matters(delta, mean(values.without)))
            continue;
        Tested t;
        t.question = &question;
        t.style = outcomeStyle;
        t.p = permutationPValue(values.with, values.without, kPermutations, seed(question.id));
        if (question.family != LinkFamily::Health && t.p <= 0.002)
            t.p = permutationPValue(values.with, values.without, kFinePermutations, seed(question.id));
        t.stable = isStable(made, question, delta);
        t.weekdaysAgree = checkWeekdays(made, question, delta);
        t.with = std::move(values.with);
        t.without = std::move(values.without);
        tested.push_back(std::move(t));
    }

    // Second pass: corrected for the number of questions tried; health among its own.
    qsizetype triedAll = 0;
    for (const auto &[family, n] : tried)
        triedAll += n;
    std::vector<double> ps;
    std::vector<double> healthPs;
    for (const Tested &t : tested) {
        ps.push_back(t.p);
        if (t.question->family == LinkFamily::Health)
            healthPs.push_back(t.p);
    }
    std::vector<double> qs = adjustedP(ps, triedAll);
    const std::vector<double> healthQs = adjustedP(healthPs, tried[LinkFamily::Health]);
    for (std::size_t i = 0, h = 0; i < tested.size(); ++i)
        if (tested[i].question->family == LinkFamily::Health)
            qs[i] = healthQs[h++];

    // Third pass: the findings.
    QList<LifeFinding> found;
    for (std::size_t i = 0; i < tested.size(); ++i) {
        const Tested &t = tested[i];
        if (!(qs[i] <= 0.05 && t.p <= 0.01))
            continue;
        const LinkQuestion &q = *t.question;
        const double withMean = mean(t.with);
        const double withoutMean = mean(t.without);
        const auto n = double(std::min(t.with.size(), t.without.size()));
        double smallest = t.style->smallest(withoutMean);
        if (!(smallest >= 1e-9))
            smallest = 1e-9;
        const bool strongP = q.family == LinkFamily::Health ? t.p <= 0.002 : t.p <= 0.0002;
        const double base = strongP && t.stable && t.weekdaysAgree.value_or(true) && n >= 10 ? 0.8 : 0.5;
        const double strength =
            0.5 * std::min(n / 20, 1.0) + 0.5 * std::min(std::abs(withMean - withoutMean) / smallest * 0.5, 1.0);
        const double score = base + 0.2 * strength;

        Confidence tier = Confidence::Low;
        if (marks.settled && marks.settled(q.id))
            continue;
        if (marks.confirmed && marks.confirmed(q.id))
            tier = Confidence::High;
        else if (score >= confidenceBar)
            tier = Confidence::High;
        else if (score >= 0.45)
            tier = Confidence::Medium;
        else
            continue;

        std::optional<bool> good;
        if (t.style->higherIsBetter)
            good = *t.style->higherIsBetter ? withMean - withoutMean > 0 : withMean - withoutMean <= 0;

        LifeFinding finding;
        finding.id = q.id;
        finding.title = findingTitle(q, outcomePhrase(q.outcome, withMean - withoutMean, withMean, withoutMean));
        finding.advice = findingAdvice(q, good);
        finding.basis = findingBasis(q, int(t.with.size()), int(t.without.size()));
        finding.symbol = q.symbol;
        finding.good = good;
        finding.score = score;
        finding.tier = tier;
        finding.withMean = withMean;
        finding.withoutMean = withoutMean;
        finding.withCount = int(t.with.size());
        finding.withoutCount = int(t.without.size());
        finding.driver = q.driver;
        finding.outcome = q.outcome;
        finding.family = familyName(q.family);
        found.append(std::move(finding));
    }

    // Best first (equal scores in table order), one per family and driver.
    std::stable_sort(found.begin(), found.end(),
                     [](const LifeFinding &a, const LifeFinding &b) { return a.score > b.score; });
    QList<LifeFinding> kept;
    QSet<QString> seen;
    for (LifeFinding &finding : found) {
        const QString key = finding.family + u'|' + featureName(finding.driver);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(std::move(finding));
    }
    return kept;
}

} // namespace Links

} // namespace mivel::health
