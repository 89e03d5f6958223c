#include "proactive/outcomes.h"

#include <QHash>
#include <QMetaObject>

#include <algorithm>

namespace mivel {
namespace {

constexpr int kBaselineDays = 35;
constexpr qsizetype kSameWeekdayMinimum = 4;
constexpr qsizetype kAllDaysMinimum = 7;

struct ChoiceName {
    Outcomes::Choice choice;
    const char *text;
};
constexpr ChoiceName kChoices[] = {{Outcomes::Choice::Done, "done"},
                                   {Outcomes::Choice::Skipped, "skipped"},
                                   {Outcomes::Choice::NotForMe, "notForMe"},
                                   {Outcomes::Choice::WouldDo, "wouldDo"}};

std::optional<double> median(QList<double> values)
{
    if (values.isEmpty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    if (values.size() % 2 == 1)
        return values[middle];
    return (values[middle - 1] + values[middle]) / 2.0;
}

// The first recorded day of each calendar day.
QHash<QDate, const LifeDay *> byDay(const QList<LifeDay> &days, const QTimeZone &zone)
{
    QHash<QDate, const LifeDay *> map;
    for (const LifeDay &day : days) {
        if (!day.day.isValid())
            continue;
        const QDate date = day.day.toTimeZone(zone).date();
        if (!map.contains(date))
            map.insert(date, &day);
    }
    return map;
}

} // namespace

std::optional<double> featureBaseline(DayFeature feature, const QList<LifeDay> &days, const QDate &measured,
                                      const QTimeZone &zone)
{
    if (!measured.isValid())
        return std::nullopt;
    const QHash<QDate, const LifeDay *> map = byDay(days, zone);
    QList<double> sameWeekday;
    QList<double> all;
    for (int back = 1; back <= kBaselineDays; ++back) {
        const QDate date = measured.addDays(-back);
        const auto found = map.constFind(date);
        if (found == map.constEnd())
            continue;
        const auto value = (*found)->values.find(feature);
        if (value == (*found)->values.end())
            continue;
        all.append(value->second);
        if (date.dayOfWeek() == measured.dayOfWeek())
            sameWeekday.append(value->second);
    }
    if (sameWeekday.size() >= kSameWeekdayMinimum)
        return median(sameWeekday);
    if (all.size() >= kAllDaysMinimum)
        return median(all);
    return std::nullopt;
}

Outcomes::Outcomes(std::optional<QString> file, QObject *parent)
    : QObject(parent)
    , m_store(std::move(file), Saved{})
{
}

Outcomes::~Outcomes() = default;

QString Outcomes::choiceText(Choice choice)
{
    for (const ChoiceName &c : kChoices)
        if (c.choice == choice)
            return QString::fromLatin1(c.text);
    return QString();
}

std::optional<Outcomes::Choice> Outcomes::choiceFromText(const QString &text)
{
    for (const ChoiceName &c : kChoices)
        if (text == QLatin1String(c.text))
            return c.choice;
    return std::nullopt;
}

std::optional<DayFeature> Outcomes::effectFeature(const QString &kind)
{
    static const QHash<QString, DayFeature> table{
        {QStringLiteral("bedtime"), DayFeature::Sleep},
        {QStringLiteral("jetlag"), DayFeature::Sleep},
        {QStringLiteral("habit.lateCaffeine"), DayFeature::Sleep},
        {QStringLiteral("habit.lateScreen"), DayFeature::Sleep},
        {QStringLiteral("habit.lateMeal"), DayFeature::Recovery},
        {QStringLiteral("habit.bedtime"), DayFeature::Recovery},
    };
    const auto found = table.constFind(kind);
    if (found == table.constEnd())
        return std::nullopt;
    return *found;
}

QString Outcomes::kindTitle(const QString &kind)
{
    static const QHash<QString, QString> titles{
        {QStringLiteral("bedtime"), QStringLiteral("A bedtime for tonight")},
        {QStringLiteral("jetlag"), QStringLiteral("Jet-lag plans")},
        {QStringLiteral("habit.lateCaffeine"), QStringLiteral("No coffee late in the day")},
        {QStringLiteral("habit.lateMeal"), QStringLiteral("An earlier last meal")},
        {QStringLiteral("habit.lateScreen"), QStringLiteral("Less late screen time")},
        {QStringLiteral("habit.bedtime"), QStringLiteral("An earlier bedtime")},
    };
    return titles.value(kind, kind);
}

std::expected<void, QString> Outcomes::saveAndTell()
{
    auto saved = m_store.save();
    // The settings section binds to `muted` on the main thread.
    QMetaObject::invokeMethod(this, &Outcomes::changed, Qt::AutoConnection);
    return saved;
}

std::expected<void, QString> Outcomes::record(const QString &key, const QString &kind, Choice choice,
                                              const QDateTime &now)
{
    m_store.modify([&](Saved &saved) {
        saved.entries.removeIf([&](const Entry &e) { return e.key == key; });
        const bool full = saved.entries.size() >= kMaxEntries;
        saved.entries.append(Entry{key, kind, choiceText(choice), now, std::nullopt});
        if (full)
            saved.entries.remove(0, saved.entries.size() - kMaxEntries);
        if (choice == Choice::NotForMe && !saved.muted.contains(kind))
            saved.muted.append(kind);
    });
    return saveAndTell();
}

std::optional<Outcomes::Choice> Outcomes::latest(const QString &key) const
{
    return m_store.read([&](const Saved &saved) -> std::optional<Choice> {
        for (auto it = saved.entries.crbegin(); it != saved.entries.crend(); ++it)
            if (it->key == key)
                return choiceFromText(it->choice);
        return std::nullopt;
    });
}

int Outcomes::skipStreak(const QString &kind) const
{
    return m_store.read([&](const Saved &saved) {
        int streak = 0;
        for (auto it = saved.entries.crbegin(); it != saved.entries.crend(); ++it) {
            if (it->kind != kind)
                continue;
            if (it->choice != QLatin1String("skipped"))
                break;
            ++streak;
        }
        return streak;
    });
}

QStringList Outcomes::muted() const
{
    return m_store.read([](const Saved &saved) { return saved.muted; });
}

QStringList Outcomes::mutedTitles() const
{
    QStringList titles;
    for (const QString &kind : muted())
        titles << kindTitle(kind);
    return titles;
}

bool Outcomes::unmute(const QString &kind)
{
    m_store.modify([&](Saved &saved) { saved.muted.removeAll(kind); });
    return saveAndTell().has_value();
}

QList<Outcomes::Entry> Outcomes::entries() const
{
    return m_store.read([](const Saved &saved) { return saved.entries; });
}

std::expected<void, QString> Outcomes::fillEffects(const QList<LifeDay> &days, const QTimeZone &zone)
{
    const QHash<QDate, const LifeDay *> map = byDay(days, zone);
    const QList<Entry> pending = m_store.read([](const Saved &saved) {
        QList<Entry> found;
        for (const Entry &e : saved.entries)
            if (e.choice == QLatin1String("done") && !e.effect)
                found.append(e);
        return found;
    });

    struct Effect {
        QString key;
        QDateTime date;
        double effect;
    };
    QList<Effect> effects;
    for (const Entry &entry : pending) {
        const std::optional<DayFeature> feature = effectFeature(entry.kind);
        if (!feature || !entry.date.isValid())
            continue;
        const QDate measured = entry.date.toTimeZone(zone).date().addDays(1);
        if (!measured.isValid())
            continue;
        const auto day = map.constFind(measured);
        if (day == map.constEnd())
            continue;
        const auto value = (*day)->values.find(*feature);
        if (value == (*day)->values.end())
            continue;
        const std::optional<double> baseline = featureBaseline(*feature, days, measured, zone);
        if (!baseline)
            continue;
        effects.append({entry.key, entry.date, value->second - *baseline});
    }
    if (effects.isEmpty())
        return {};

    // Each effect goes to the very answer it was measured for: found again by key and date, and
    // only while it still has none, so an answer recorded meanwhile keeps no stale effect.
    m_store.modify([&](Saved &saved) {
        for (const Effect &effect : effects) {
            for (Entry &e : saved.entries) {
                if (e.key == effect.key && e.date == effect.date && e.choice == QLatin1String("done") && !e.effect) {
                    e.effect = effect.effect;
                    break;
                }
            }
        }
    });
    return saveAndTell();
}

} // namespace mivel
