#include "healthstore/healthsources.h"

#include "app/settingsstore.h"

#include <QVariantMap>

#include <algorithm>
#include <vector>

namespace mivel::health::sources {

namespace {

using K = MetricKind;
using C = SourceCategory;

struct CategoryInfo {
    C category;
    const char *key;
    const char *title;
    std::array<const char *, 3> preferred;
};

constexpr std::array<CategoryInfo, 5> kCategories{{
    {C::Sleep, "sleep", "Sleep", {kWhoop, kFitbit, kAppleHealth}},
    {C::Recovery, "recovery", "Recovery, HRV and strain", {kWhoop, kFitbit, kAppleHealth}},
    {C::RestingHeart, "restingHeart", "Resting heart rate", {kWhoop, kAppleHealth, kFitbit}},
    {C::Activity, "activity", "Steps and calories", {kAppleHealth, kFitbit, kWhoop}},
    {C::Workouts, "workouts", "Workouts", {kAppleHealth, kFitbit, kWhoop}},
}};
constexpr std::array<const char *, 3> kFallback{kWhoop, kAppleHealth, kFitbit};

// The category of each kind, by the kind's number; -1 for none.
constexpr std::array<int, kMetricKindCount> kCategoryOf = [] {
    std::array<int, kMetricKindCount> of{};
    for (int &c : of)
        c = -1;
    for (K k : {K::Sleep, K::DeepSleep, K::RemSleep, K::LightSleep, K::Bedtime, K::SleepEfficiency, K::SleepHR,
                K::Wakeups, K::BreathingDisturbances, K::SleepPerformance, K::SleepConsistency, K::SleepNeed,
                K::AwakeSleep})
        of[std::size_t(k)] = int(C::Sleep);
    for (K k : {K::Recovery, K::Hrv, K::Strain, K::RespiratoryRate, K::Spo2, K::WristTemp})
        of[std::size_t(k)] = int(C::Recovery);
    of[std::size_t(K::RestingHR)] = int(C::RestingHeart);
    for (K k : {K::Steps, K::ActiveEnergy, K::TotalEnergy, K::Exercise, K::StandMinutes, K::Flights, K::Daylight,
                K::BasalEnergy})
        of[std::size_t(k)] = int(C::Activity);
    return of;
}();

const CategoryInfo &infoOf(C category)
{
    return kCategories[std::size_t(category)];
}

// Position of a canonical name in a preferred list, or the list's length.
int position(const QString &canonicalName, const std::array<const char *, 3> &list)
{
    for (int i = 0; i < 3; ++i)
        if (canonicalName == QLatin1String(list[std::size_t(i)]))
            return i;
    return 3;
}

QStringList ordered(C category, const QSet<QString> &names)
{
    QStringList out;
    for (const char *p : infoOf(category).preferred)
        if (names.contains(QLatin1String(p)))
            out << QString::fromLatin1(p);
    QStringList rest;
    for (const QString &name : names)
        if (position(name, infoOf(category).preferred) == 3)
            rest << name;
    std::sort(rest.begin(), rest.end()); // by character code
    return out + rest;
}

QSet<QString> canonicalSet(const QSet<QString> &raw)
{
    QSet<QString> out;
    for (const QString &name : raw)
        out.insert(canonical(name));
    return out;
}

} // namespace

QString categoryKey(SourceCategory category)
{
    return QString::fromLatin1(infoOf(category).key);
}

QString categoryTitle(SourceCategory category)
{
    return QString::fromLatin1(infoOf(category).title);
}

std::optional<SourceCategory> categoryFromKey(const QString &key)
{
    for (const CategoryInfo &c : kCategories)
        if (key == QLatin1String(c.key))
            return c.category;
    return std::nullopt;
}

QList<MetricKind> kinds(SourceCategory category)
{
    QList<MetricKind> out;
    for (const MetricKindInfo &k : metricKinds())
        if (kCategoryOf[std::size_t(k.kind)] == int(category))
            out << k.kind;
    return out;
}

std::optional<SourceCategory> categoryOf(MetricKind kind)
{
    const int c = kCategoryOf[std::size_t(kind)];
    if (c < 0)
        return std::nullopt;
    return SourceCategory(c);
}

QString canonical(const QString &source)
{
    if (source == QLatin1String(kMivel))
        return QString::fromLatin1(kAppleHealth);
    return source;
}

QStringList preferred(std::optional<SourceCategory> category)
{
    QStringList out;
    for (const char *p : category ? infoOf(*category).preferred : kFallback)
        out << QString::fromLatin1(p);
    return out;
}

SourcePicks picks(SettingsStore &settings)
{
    SourcePicks out;
    const std::optional<QVariant> stored = settings.object(QString::fromLatin1(kSourcesKey));
    if (!stored || stored->typeId() != QMetaType::QVariantMap)
        return out;
    const QVariantMap map = stored->toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return {};
        out.emplace(it.key(), it.value().toString());
    }
    const QString workouts = categoryKey(C::Workouts);
    const QString activity = categoryKey(C::Activity);
    if (out.empty() || out.contains(workouts) || !out.contains(activity))
        return out;
    if (settings.boolValue(QString::fromLatin1(kSourcesSplitKey)))
        return out;
    // Workouts were once part of the activity choice: a user who chose there keeps that source.
    out[workouts] = out[activity];
    QVariantMap written;
    for (const auto &[key, value] : out)
        written.insert(key, value);
    settings.setValue(QString::fromLatin1(kSourcesKey), written);
    settings.setValue(QString::fromLatin1(kSourcesSplitKey), true);
    return out;
}

void setPick(SettingsStore &settings, const std::optional<QString> &source, SourceCategory category)
{
    SourcePicks current = picks(settings);
    if (source)
        current[categoryKey(category)] = *source;
    else
        current.erase(categoryKey(category));
    QVariantMap written;
    for (const auto &[key, value] : current)
        written.insert(key, value);
    settings.setValue(QString::fromLatin1(kSourcesKey), written);
}

QStringList available(SourceCategory category, const QList<DailyMetric> &metrics, const QList<Workout> &workouts,
                      const QDateTime &now)
{
    const qint64 cutoff = now.toMSecsSinceEpoch() - kSourceWindowSeconds * 1000;
    QSet<QString> raw;
    if (category == C::Workouts) {
        for (const Workout &w : workouts)
            if (w.start.toMSecsSinceEpoch() >= cutoff)
                raw.insert(w.source);
    } else {
        for (const DailyMetric &m : metrics)
            if (kCategoryOf[std::size_t(m.kind)] == int(category) && m.day.toMSecsSinceEpoch() >= cutoff)
                raw.insert(m.source);
    }
    return ordered(category, canonicalSet(raw));
}

Primaries primaries(const QList<DailyMetric> &metrics, const QList<Workout> &workouts, const SourcePicks &picks,
                    const QDateTime &now)
{
    // One pass over the values for every category at once.
    const qint64 cutoff = now.toMSecsSinceEpoch() - kSourceWindowSeconds * 1000;
    std::array<QSet<QString>, 5> raw;
    for (const DailyMetric &m : metrics) {
        const int c = kCategoryOf[std::size_t(m.kind)];
        if (c >= 0 && m.day.toMSecsSinceEpoch() >= cutoff)
            raw[std::size_t(c)].insert(m.source);
    }
    for (const Workout &w : workouts)
        if (w.start.toMSecsSinceEpoch() >= cutoff)
            raw[std::size_t(C::Workouts)].insert(w.source);
    Primaries out;
    for (C category : kSourceCategories) {
        const QStringList names = ordered(category, canonicalSet(raw[std::size_t(category)]));
        if (names.isEmpty())
            continue;
        const auto pick = picks.find(categoryKey(category));
        if (pick != picks.end() && names.contains(pick->second))
            out.emplace(category, pick->second);
        else
            out.emplace(category, names.first());
    }
    return out;
}

int rank(const QString &source, MetricKind kind, const std::optional<QString> &primary)
{
    const QString name = canonical(source);
    if (primary && name == *primary)
        return 0;
    const std::optional<C> category = categoryOf(kind);
    return 1 + position(name, category ? infoOf(*category).preferred : kFallback);
}

QList<DailyMetric> pickMetrics(const QList<DailyMetric> &metrics, const Primaries &primaries)
{
    std::array<std::optional<QString>, 6> primaryOf;
    for (const auto &[category, name] : primaries)
        primaryOf[std::size_t(category)] = name;
    // The ranks of a source in each category (index 5: the kinds of no category), worked out
    // once per source name. There are a handful of names: a short list beats hashing each one.
    struct SourceRanks {
        QString name;
        std::array<int, 6> rank;
    };
    std::vector<SourceRanks> known;
    const auto ranksOf = [&](const QString &source) -> const std::array<int, 6> & {
        for (const SourceRanks &k : known)
            if (k.name.size() == source.size() && (k.name.constData() == source.constData() || k.name == source))
                return k.rank;
        SourceRanks entry{source, {}};
        const QString name = canonical(source);
        for (std::size_t c = 0; c < 6; ++c) {
            if (c < 5 && primaryOf[c] && name == *primaryOf[c])
                entry.rank[c] = 0;
            else
                entry.rank[c] = 1 + position(name, c < 5 ? kCategories[c].preferred : kFallback);
        }
        known.push_back(std::move(entry));
        return known.back().rank;
    };
    const auto slotOf = [](MetricKind kind) {
        const int c = kCategoryOf[std::size_t(kind)];
        return std::size_t(c < 0 ? 5 : c);
    };

    QList<DailyMetric> out;
    out.reserve(metrics.size());
    std::vector<int> outRank; // the rank of each result's source
    outRank.reserve(std::size_t(metrics.size()));
    QHash<qint64, qsizetype> at;
    at.reserve(metrics.size());
    for (const DailyMetric &m : metrics) {
        const qint64 key = m.day.toMSecsSinceEpoch() * 64 + qint64(m.kind);
        const int rank = ranksOf(m.source)[slotOf(m.kind)];
        const auto found = at.constFind(key);
        if (found == at.cend()) {
            at.insert(key, out.size());
            out.push_back(m);
            outRank.push_back(rank);
            continue;
        }
        DailyMetric &earlier = out[*found];
        if (isSummedAcrossSources(m.kind)) {
            earlier.value += m.value;
            if (earlier.source != m.source)
                earlier.source = QString::fromLatin1(kSeveral);
        } else if (rank < outRank[std::size_t(*found)]) {
            earlier = m;
            outRank[std::size_t(*found)] = rank;
        }
    }
    return out;
}

QList<Workout> pickWorkouts(const QList<Workout> &workouts, const std::optional<QString> &primary)
{
    struct Item {
        qsizetype index;
        int rank;
        QString source; // canonical
        qint64 start;
        qint64 end;
    };
    std::vector<Item> items;
    items.reserve(std::size_t(workouts.size()));
    for (qsizetype i = 0; i < workouts.size(); ++i) {
        const Workout &w = workouts[i];
        const QString name = canonical(w.source);
        const int r = primary && name == *primary ? -1 : position(name, infoOf(C::Workouts).preferred);
        items.push_back({i, r, name, w.start.toMSecsSinceEpoch(), w.end.toMSecsSinceEpoch()});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.rank < b.rank; });
    std::vector<const Item *> kept;
    kept.reserve(items.size());
    for (const Item &w : items) {
        bool same = false;
        for (const Item *k : kept) {
            if (k->source == w.source)
                continue;
            const qint64 overlap = std::min(w.end, k->end) - std::max(w.start, k->start);
            if (overlap <= 0)
                continue;
            const qint64 shorter = std::min(w.end - w.start, k->end - k->start);
            if (2 * overlap >= shorter) {
                same = true;
                break;
            }
        }
        if (!same)
            kept.push_back(&w);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Item *a, const Item *b) { return a->start < b->start; });
    QList<Workout> out;
    out.reserve(qsizetype(kept.size()));
    for (const Item *k : kept)
        out.push_back(workouts[k->index]);
    return out;
}

QList<MetricKind> missing(SourceCategory category, const QString &source, const QList<DailyMetric> &metrics,
                          const QDateTime &now)
{
    if (category == C::Workouts)
        return {};
    const qint64 cutoff = now.toMSecsSinceEpoch() - kSourceWindowSeconds * 1000;
    std::array<bool, kMetricKindCount> measured{};
    std::array<bool, kMetricKindCount> byOthers{};
    for (const DailyMetric &m : metrics) {
        if (kCategoryOf[std::size_t(m.kind)] != int(category) || m.day.toMSecsSinceEpoch() < cutoff)
            continue;
        byOthers[std::size_t(m.kind)] = true;
        if (canonical(m.source) == source)
            measured[std::size_t(m.kind)] = true;
    }
    QList<MetricKind> out;
    for (MetricKind k : kinds(category))
        if (byOthers[std::size_t(k)] && !measured[std::size_t(k)])
            out << k;
    std::sort(out.begin(), out.end(), [](MetricKind a, MetricKind b) { return metricTitle(a) < metricTitle(b); });
    return out;
}

} // namespace mivel::health::sources
