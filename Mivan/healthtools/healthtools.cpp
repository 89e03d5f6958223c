#include "healthtools/healthtools.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/listedtraits.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/toolcatalogue.h"
#include "app/offmain.h"
#include "app/settingsstore.h"
#include "app/skeletondate.h"
#include "app/vdircalendar.h"
#include "apps/apptools.h"
#include "apps/calendartools.h"
#include "apps/eventcalendar.h"
#include "coach/userprofile.h"
#include "health/healthkit.h"
#include "healthcoach/links.h"
#include "healthcoach/supplementlinks.h"
#include "healthcoach/weightgoal.h"
#include "healthstore/daytable.h"
#include "healthstore/healthnumbers.h"
#include "healthstore/healthstore.h"
#include "healthstore/labcatalog.h"
#include "healthtools/doctorreport.h"
#include "healthtools/workoutstool.h"
#include "memory/timephrase.h"
#include "training/strengthlog.h"
#include "training/trainingplan.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace mivel::health {
namespace {

constexpr qint64 kDay = 86400;

QString abbreviatedDate(const QDateTime &when, const LocalClock &clock)
{
    return formattedDay(when.toTimeZone(clock.zone).date(), DayForm::DayMonthYear, clock.locale);
}

// A JSON flag given as true: a plain Boolean only ("true" as text doesn't count).
bool flagSet(const ToolArguments &arguments, const char *key)
{
    const QJsonValue v = arguments.value(QLatin1String(key));
    return v.isBool() && v.toBool();
}

// Whether `key` was given at all (not absent, not null).
bool given(const ToolArguments &arguments, const char *key)
{
    const QJsonValue v = arguments.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
}

// The moment `key` names; none when absent; an error when it was given and doesn't read.
std::expected<std::optional<QDateTime>, ToolError> timeArg(const ToolArguments &arguments, const char *key,
                                                          const LocalClock &clock, const QDateTime &now)
{
    const std::optional<QString> text = stringArg(QLatin1String(key), arguments);
    if (!text) {
        if (given(arguments, key))
            return std::unexpected(
                ToolError{QStringLiteral("\u201C%1\u201D must be a time written as text, ISO (2026-03-05T15:30).")
                              .arg(QLatin1String(key))});
        return std::nullopt;
    }
    const std::optional<QDateTime> when = parseWhen(text, now, clock.zone);
    if (!when)
        return std::unexpected(ToolError{
            QStringLiteral("I couldn't read \u201C%1\u201D as a time; give it as ISO (2026-03-05 or 2026-03-05T15:30), "
                           "or leave it out for now.")
                .arg(*text)});
    return when;
}

// The calendar day of `when` in `zone` as a local noon: the day labels read local days.
QDateTime localNoon(const QDateTime &when, const QTimeZone &zone)
{
    return QDateTime(when.toTimeZone(zone).date(), QTime(12, 0));
}

QString savedError(const QString &what, const QString &why)
{
    return QStringLiteral("Couldn't save %1 in your health record, so it may be gone after a restart: %2").arg(what, why);
}

// ---- health_today

class HealthToday final : public MivanTool
{
public:
    explicit HealthToday(HealthToolServices s)
        : MivanTool(listedTraits("health_today",
                             u"The user's latest sleep, recovery, HRV, resting heart rate, strain, steps, blood oxygen and "
                             u"weight (from WHOOP, Fitbit and Apple Health), against their 30-day average."))
        , m_s(std::move(s))
    {
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments, ToolContext &context) const override
    {
        const QDateTime now = m_s.clock.current();
        const auto storeOf = m_s.store;
        auto work1 = [storeOf, now] {
            QList<QList<DailyMetric>> all;
            for (const MetricKindInfo &k : metricKinds())
                all << storeOf().series(k.kind, 30, now);
            return all;
        };
        const QList<QList<DailyMetric>> series = co_await offMain(std::move(work1));
        Card::ListCard card;
        card.title = QStringLiteral("Your body today");
        card.symbol = QStringLiteral("heart.text.square.fill");
        QJsonArray metrics;
        for (qsizetype i = 0; i < series.size(); ++i) {
            const QList<DailyMetric> &values = series[i];
            if (values.isEmpty())
                continue;
            const MetricKindInfo &k = metricKinds()[size_t(i)];
            double sum = 0;
            for (const DailyMetric &m : values)
                sum += m.value;
            const double average = sum / double(values.size());
            const DailyMetric &latest = values.last();
            const QString unit = QString::fromUtf8(k.unit);
            Card::ListCard::Row row;
            row.title = QString::fromUtf8(k.title);
            row.subtitle = QStringLiteral("30-day average ") + numberText(average) + u' ' + unit + QStringLiteral(" \u00B7 ")
                           + healthkit::pastDayLabel(localNoon(latest.day, m_s.clock.zone), localNoon(now, m_s.clock.zone),
                                                     m_s.clock.locale);
            row.trailing = numberText(latest.value) + u' ' + unit;
            row.icon = Card::ListCard::Icon{
                Card::ListCard::Icon::Symbol{QString::fromLatin1(k.symbol), QString::fromLatin1(k.tint)}};
            row.open = QStringLiteral("mivan:health");
            card.rows << row;
            metrics << QJsonObject{{QStringLiteral("metric"), row.title},
                                   {QStringLiteral("latest"), latest.value},
                                   {QStringLiteral("unit"), unit},
                                   {QStringLiteral("day"), abbreviatedDate(latest.day, m_s.clock)},
                                   {QStringLiteral("avg30"), average},
                                   {QStringLiteral("source"), latest.source}};
        }
        if (metrics.isEmpty())
            co_return std::unexpected(ToolError{QStringLiteral(
                "No wearable data yet. Connect WHOOP or Fitbit, or import an Apple Health export, in Settings \u2192 "
                "Health.")});
        Card shown{std::move(card)};
        co_await context.show(std::move(shown));
        co_return jsonReply(QJsonObject{{QStringLiteral("metrics"), metrics}});
    }

private:
    HealthToolServices m_s;
};

// ---- health_insights

QJsonArray stringsOf(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}

QJsonArray findingsOf(const QList<LifeFinding> &findings, Confidence tier)
{
    QJsonArray list;
    for (const LifeFinding &f : findings) {
        if (f.tier != tier)
            continue;
        QJsonObject item{{QStringLiteral("link"), f.title}, {QStringLiteral("evidence"), f.basis}};
        if (tier == Confidence::High)
            item.insert(QStringLiteral("try"), f.advice);
        if (f.good)
            item.insert(QStringLiteral("good_for_you"), *f.good);
        list << item;
    }
    return list;
}

// Days of sleep or recovery a link needs: each compares at least kLeastValues days with the habit
// against as many without.
constexpr int kFewestDays = 2 * Links::kLeastValues;

class HealthInsightsTool final : public MivanTool
{
public:
    explicit HealthInsightsTool(HealthToolServices s)
        : MivanTool(listedTraits(
              "health_insights",
              u"What Mivel found in the user's own data, worked out on this computer: links between habits and how "
              u"they sleep and recover (late dinners, coffee after 3 pm, late nights at the computer, meetings, steps), "
              u"each with the days it rests on; tomorrow's recovery forecast and what tonight can change; early signs "
              u"of strain; sleep need and debt. Use it for \"what affects my sleep\", \"what did you notice\", \"how "
              u"will I feel tomorrow\". They're links in the user's data, not proof of cause \u2014 say so. When "
              u"\"note\" says the analysis hasn't run or has too few days, pass that on, and don't guess."))
        , m_s(std::move(s))
    {
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments, ToolContext &) const override
    {
        const QDateTime now = m_s.clock.current();
        const auto storeOf = m_s.store;
        auto work2 = [storeOf, now] {
            QSet<QDateTime> counted;
            for (const DailyMetric &m : storeOf().chosen(now)->metrics)
                if ((m.kind == MetricKind::Recovery || m.kind == MetricKind::Sleep)
                    && m.day >= now.addSecs(-kInsightDays * kDay) && m.day <= now)
                    counted.insert(m.day);
            return int(counted.size());
        };
        const int days = co_await offMain(std::move(work2));
        std::optional<InsightsReading> reading;
        if (m_s.insights) {
            QFuture<std::optional<InsightsReading>> read = m_s.insights();
            reading = co_await read;
        }

        QJsonObject reply{{QStringLiteral("days_of_data"), days}};
        if (!reading || !reading->updated.isValid()) {
            reply.insert(QStringLiteral("found"), QJsonArray());
            reply.insert(QStringLiteral("not_sure"), QJsonArray());
            reply.insert(QStringLiteral("note"),
                         !reading ? QStringLiteral("The health analysis isn't running in Mivel right now, so there are "
                                                   "no results to report. Don't say nothing was found.")
                         : reading->working
                             ? QStringLiteral("The health analysis is running for the first time right now and has no "
                                              "results yet; ask again in a minute. Don't say nothing was found.")
                             : QStringLiteral("The health analysis hasn't run yet (it runs shortly after Mivel starts "
                                              "and after new health data), so there are no results yet. Don't say "
                                              "nothing was found."));
            co_return jsonReply(reply);
        }

        const InsightResults &r = reading->results;
        reply.insert(QStringLiteral("found"), findingsOf(r.findings, Confidence::High));
        reply.insert(QStringLiteral("not_sure"), findingsOf(r.findings, Confidence::Medium));
        reply.insert(QStringLiteral("updated"), reading->updated.toTimeZone(m_s.clock.zone).toString(Qt::ISODate));
        if (r.forecast)
            reply.insert(QStringLiteral("tomorrow_recovery"),
                         QJsonObject{{QStringLiteral("about"), r.forecast->value},
                                     {QStringLiteral("give_or_take"), r.forecast->range},
                                     {QStringLiteral("pushing"), stringsOf(r.forecast->drivers)},
                                     {QStringLiteral("tonight"), stringsOf(r.forecast->tips)},
                                     {QStringLiteral("basis"), r.forecast->basis}});
        else if (!reading->noForecast.isEmpty())
            reply.insert(QStringLiteral("no_forecast"), reading->noForecast);
        if (r.warning)
            reply.insert(QStringLiteral("early_warning"), QJsonObject{{QStringLiteral("title"), r.warning->title},
                                                                      {QStringLiteral("advice"), r.warning->detail},
                                                                      {QStringLiteral("signs"), stringsOf(r.warning->signs)}});
        if (r.sleep)
            reply.insert(QStringLiteral("sleep"), QJsonObject{{QStringLiteral("need_hours"), r.sleep->need},
                                                              {QStringLiteral("from_own_nights"), r.sleep->personal},
                                                              {QStringLiteral("owed_this_week_hours"), r.sleep->debt},
                                                              {QStringLiteral("nights"), r.sleep->nights}});
        const bool noLinks = reply[u"found"].toArray().isEmpty() && reply[u"not_sure"].toArray().isEmpty();
        if (noLinks && days < kFewestDays)
            reply.insert(QStringLiteral("note"),
                         QStringLiteral("Only %1 days of sleep or recovery so far; links need at least %2, so it's too "
                                        "early to tell what affects them. Don't say nothing was found.")
                             .arg(days)
                             .arg(kFewestDays));
        else if (noLinks)
            reply.insert(QStringLiteral("note"),
                         QStringLiteral("No link between the user's habits and their sleep or recovery stood out in "
                                        "these days."));
        co_return jsonReply(reply);
    }

private:
    HealthToolServices m_s;
};

// ---- log_habit

class LogHabit final : public MivanTool
{
public:
    explicit LogHabit(HealthToolServices s)
        : MivanTool(listedTraits("log_habit", u"Note something the user just had or felt: kind \"caffeine\" (mg: espresso 63, "
                                          u"coffee 95, tea 45, cola 35), \"water\" (ml), or \"mood\" (1 low \u2013 5 great)."))
        , m_s(std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        QJsonObject kind = typedProperty("string");
        kind.insert(QStringLiteral("enum"),
                    QJsonArray{QStringLiteral("caffeine"), QStringLiteral("water"), QStringLiteral("mood")});
        return objectSchema({{QStringLiteral("kind"), kind},
                             {QStringLiteral("value"), typedProperty("number")},
                             {QStringLiteral("at"), typedProperty("string", QStringLiteral("When, ISO. Default: now."))}},
                            {QStringLiteral("kind"), QStringLiteral("value")});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const ToolError what{QStringLiteral("Say what to note: caffeine (mg), water (ml) or mood (1\u20135).")};
        const std::optional<QString> kind = stringArg(QStringLiteral("kind"), arguments);
        if (!kind
            || (*kind != QLatin1String(kCaffeineLog) && *kind != QLatin1String(kWaterLog) && *kind != QLatin1String(kMoodLog)))
            co_return std::unexpected(what);
        const std::optional<double> value = numberArg(QStringLiteral("value"), arguments); // finite only
        if (!value || *value < 0)
            co_return std::unexpected(what);
        if (*kind == QLatin1String(kMoodLog) && (*value < 1 || *value > 5))
            co_return std::unexpected(ToolError{QStringLiteral("Mood goes from 1 (low) to 5 (great).")});
        const QDateTime now = m_s.clock.current();
        const auto at = timeArg(arguments, "at", m_s.clock, now);
        if (!at)
            co_return std::unexpected(at.error());
        HealthLog log;
        log.kind = *kind;
        log.value = *value;
        log.date = at->value_or(now);

        const auto storeOf = m_s.store;
        auto work3 = [storeOf, log]() -> std::expected<std::pair<QUuid, double>, QString> {
            const auto added = storeOf().addLog(log);
            if (!added)
                return std::unexpected(added.error());
            double total = 0;
            for (const HealthLog &l : storeOf().logs(log.kind, log.date))
                total += l.value;
            return std::pair{added->id, total};
        };
        const auto stored = co_await offMain(std::move(work3));
        if (!stored)
            co_return std::unexpected(ToolError{savedError(QStringLiteral("this"), stored.error())});
        // Undo takes the sample out again.
        const QString unit = *kind == QLatin1String(kCaffeineLog) ? QStringLiteral(" mg")
                             : *kind == QLatin1String(kWaterLog) ? QStringLiteral(" ml")
                                                                  : QString();
        const QUuid undo = context.journal().recordRecords(
            QStringLiteral("Noted %1 %2%3").arg(*kind, QString::number(*value), unit),
            {UndoJournal::Record{QString::fromLatin1(kHabitUndoStore), stored->first.toString(QUuid::WithoutBraces), std::nullopt}});
        context.madeUndoEntry(undo);
        QJsonObject reply{{QStringLiteral("noted"), *kind},
                          {QStringLiteral("today_total"), *kind == QLatin1String(kMoodLog) ? *value : stored->second}};
        // A coffee from the afternoon on: the user's own sure finding about late caffeine, as
        // the analysis last left it (not refreshed for this).
        if (*kind == QLatin1String(kCaffeineLog) && log.date.toTimeZone(m_s.clock.zone).time().hour() >= kLateCaffeineHour
            && m_s.insights) {
            QFuture<std::optional<InsightsReading>> read = m_s.insights();
            const std::optional<InsightsReading> reading = co_await read;
            if (reading)
                for (const LifeFinding &finding : reading->results.findings)
                    if (finding.tier == Confidence::High && finding.driver == DayFeature::LateCaffeine) {
                        reply.insert(QStringLiteral("worth_mentioning"), finding.title);
                        break;
                    }
        }
        co_return jsonReply(reply);
    }

private:
    HealthToolServices m_s;
};

// ---- add_supplement and supplements

QString recordText(const Supplement &s)
{
    const auto text = json::encode(s);
    return text ? QString::fromUtf8(*text) : QString();
}

QString watchingName(const std::optional<QString> &marker)
{
    if (marker)
        if (const LabEntry *entry = labs::entryForKey(*marker))
            return entry->name;
    return QStringLiteral("nothing in particular");
}

// Keeps `s` in the store and records the undo entry `title`, which puts back `before` (the
// record as it was; none: `s` is new and goes). The error says `what` couldn't be saved.
QCoro::Task<std::expected<void, ToolError>> keepSupplement(std::function<HealthStore &()> storeOf, Supplement s,
                                                          QString what, QString title, std::optional<QString> before,
                                                          ToolContext &context)
{
    auto work = [storeOf, s] { return storeOf().change([&](HealthEdit &e) { return e.upsertSupplement(s); }); };
    const auto saved = co_await offMain(std::move(work));
    if (!saved || saved->refused > 0)
        co_return std::unexpected(
            ToolError{savedError(what, saved ? QStringLiteral("it has a value that can't be kept") : saved.error())});
    const QUuid undo = context.journal().recordRecords(
        title, {UndoJournal::Record{QString::fromLatin1(kSupplementUndoStore), s.id.toString(QUuid::WithoutBraces),
                                    std::move(before)}});
    context.madeUndoEntry(undo);
    co_return {};
}

class AddSupplement final : public MivanTool
{
public:
    explicit AddSupplement(HealthToolServices s)
        : MivanTool(listedTraits("add_supplement", u"Note a supplement the user takes (name, dose, since when), so later blood "
                                               u"tests show whether it moved its marker \u2014 vitamin D, iron, B12, "
                                               u"omega-3."))
        , m_s(std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema(
            {{QStringLiteral("name"), typedProperty("string")},
             {QStringLiteral("dose"), typedProperty("string")},
             {QStringLiteral("since"), typedProperty("string", QStringLiteral("ISO date. Default: today."))},
             {QStringLiteral("stopped"), typedProperty("boolean", QStringLiteral("True to mark one already noted as stopped."))}},
            {QStringLiteral("name")});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const std::optional<QString> name = stringArg(QStringLiteral("name"), arguments);
        if (!name)
            co_return std::unexpected(ToolError{QStringLiteral("Which supplement?")});
        const QDateTime now = m_s.clock.current();
        const auto storeOf = m_s.store;
        auto work4 = [storeOf] { return storeOf().supplements(); };
        const QList<Supplement> all = co_await offMain(std::move(work4));

        if (flagSet(arguments, "stopped")) {
            const QList<Supplement> named = supplementsNamed(*name, all);
            if (named.isEmpty()) {
                QStringList taken;
                for (const Supplement &s : all)
                    if (!s.stopped)
                        taken << s.name;
                QString message = QStringLiteral("No %1 noted yet.").arg(*name);
                if (!taken.isEmpty())
                    message += QStringLiteral(" Noted now: %1 \u2014 give the name as it was noted.")
                                   .arg(taken.join(QStringLiteral(", ")));
                co_return std::unexpected(ToolError{message});
            }
            if (named.size() > 1) {
                QStringList since;
                for (const Supplement &s : named)
                    since << abbreviatedDate(s.started, m_s.clock);
                co_return std::unexpected(ToolError{
                    QStringLiteral("%1 is noted %2 times (since %3), so Mivel doesn't know which one to stop; the user "
                                   "can stop one in the health page's supplements.")
                        .arg(*name)
                        .arg(named.size())
                        .arg(since.join(QStringLiteral(", ")))});
            }
            Supplement stopped = named.first();
            const QString before = recordText(stopped);
            stopped.stopped = now;
            auto keeping = keepSupplement(storeOf, stopped, stopped.name + QStringLiteral(" as stopped"),
                                          QStringLiteral("Stopped %1").arg(stopped.name), before, context);
            const std::expected<void, ToolError> kept = co_await std::move(keeping);
            if (!kept)
                co_return std::unexpected(kept.error());
            co_return jsonReply(QJsonObject{{QStringLiteral("stopped"), stopped.name}});
        }

        const auto since = timeArg(arguments, "since", m_s.clock, now);
        if (!since)
            co_return std::unexpected(since.error());
        // One record per supplement still taken: noting it again says when it was noted.
        if (const QList<Supplement> same = supplementsNamed(*name, all); !same.isEmpty())
            co_return jsonReply(QJsonObject{{QStringLiteral("noted"), same.first().name},
                                            {QStringLiteral("already_noted_since"),
                                             abbreviatedDate(same.first().started, m_s.clock)},
                                            {QStringLiteral("watching"), watchingName(same.first().marker)}});
        Supplement s;
        s.name = *name;
        s.dose = stringArg(QStringLiteral("dose"), arguments);
        s.started = since->value_or(now);
        s.marker = supplementMarker(*name);
        auto keeping = keepSupplement(storeOf, s, s.name, QStringLiteral("Noted %1").arg(s.name), std::nullopt, context);
        const std::expected<void, ToolError> kept = co_await std::move(keeping);
        if (!kept)
            co_return std::unexpected(kept.error());
        co_return jsonReply(QJsonObject{{QStringLiteral("noted"), s.name}, {QStringLiteral("watching"), watchingName(s.marker)}});
    }

private:
    HealthToolServices m_s;
};

class ListSupplements final : public MivanTool
{
public:
    explicit ListSupplements(HealthToolServices s)
        : MivanTool(listedTraits("supplements",
                             u"The supplements the user takes, since when, and what the blood tests after showed."))
        , m_s(std::move(s))
    {
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments, ToolContext &) const override
    {
        const auto storeOf = m_s.store;
        const LocalClock clock = m_s.clock;
        auto work7 = [storeOf, clock] {
            QJsonArray list;
            for (const Supplement &s : storeOf().supplements()) {
                const QList<LabMarker> history = s.marker ? storeOf().markers(*s.marker) : QList<LabMarker>();
                list << QJsonObject{
                    {QStringLiteral("name"), s.name},
                    {QStringLiteral("dose"), s.dose.value_or(QString())},
                    {QStringLiteral("since"), abbreviatedDate(s.started, clock)},
                    {QStringLiteral("stopped"), s.stopped ? abbreviatedDate(*s.stopped, clock) : QString()},
                    {QStringLiteral("effect"), supplementEffect(s, history, clock.zone, clock.locale).value_or(QString())}};
            }
            return list;
        };
        const QJsonArray rows = co_await offMain(std::move(work7));
        co_return jsonReply(QJsonObject{{QStringLiteral("supplements"), rows}});
    }

private:
    HealthToolServices m_s;
};

// ---- log_strength

class LogStrength final : public MivanTool
{
public:
    explicit LogStrength(HealthToolServices s)
        : MivanTool(listedTraits("log_strength", u"Log a lifting exercise the user did: e.g. \"bench 3\u00D78 at 60\" \u2192 "
                                             u"exercise \"Bench press\", sets [{reps 8, kg 60} \u00D73]. Answers with the "
                                             u"next weight to try."))
        , m_s(std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        const QJsonObject set = objectSchema({{QStringLiteral("reps"), typedProperty("integer")}, {QStringLiteral("kg"), typedProperty("number")}},
                                             {QStringLiteral("reps"), QStringLiteral("kg")});
        QJsonObject sets = typedProperty("array");
        sets.insert(QStringLiteral("items"), set);
        return objectSchema({{QStringLiteral("exercise"), typedProperty("string")}, {QStringLiteral("sets"), sets}},
                            {QStringLiteral("exercise"), QStringLiteral("sets")});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const ToolError which{QStringLiteral("Which exercise, and the sets?")};
        const std::optional<QString> exercise = stringArg(QStringLiteral("exercise"), arguments);
        const QJsonValue list = arguments.value(QStringLiteral("sets"));
        if (!exercise || !list.isArray())
            co_return std::unexpected(which);
        QList<StrengthSet> sets;
        int skipped = 0;
        for (const QJsonValue &v : list.toArray()) {
            const QJsonObject set = v.toObject();
            const std::optional<double> reps = numberArg(QStringLiteral("reps"), set);
            const std::optional<double> kg = numberArg(QStringLiteral("kg"), set);
            const std::optional<qint64> whole = reps ? truncatedWhole(*reps) : std::nullopt;
            if (!whole || *whole < 1 || *whole > 199 || !kg || *kg < 0 || *kg >= 600) {
                ++skipped;
                continue;
            }
            sets << StrengthSet{int(*whole), *kg};
        }
        if (sets.isEmpty())
            co_return std::unexpected(which);
        const QDateTime now = m_s.clock.current();
        const auto storeOf = m_s.store;
        const QString name = *exercise;
        auto work8 = [storeOf, name, sets, now] { return strength::add(storeOf(), name, sets, now); };
        const auto stored = co_await offMain(std::move(work8));
        if (!stored)
            co_return std::unexpected(ToolError{savedError(strength::exerciseName(name), stored.error())});
        // The session just stored, read back from its own log (not whichever is newest).
        // Undo takes the session out again, as it does log_habit's samples.
        const QUuid undo = context.journal().recordRecords(
            QStringLiteral("Logged %1").arg(strength::exerciseName(name)),
            {UndoJournal::Record{QString::fromLatin1(kHabitUndoStore), stored->id.toString(QUuid::WithoutBraces), std::nullopt}});
        context.madeUndoEntry(undo);
        const std::optional<StrengthSession> session = strength::session(*stored);
        if (!session)
            co_return std::unexpected(ToolError{QStringLiteral("The session was kept but couldn't be read back.")});
        QJsonArray shown;
        for (const StrengthSet &set : session->sets)
            shown << QString::number(set.reps) + QStringLiteral("\u00D7") + numberText(set.kg) + QStringLiteral(" kg");
        const NextWeight next = strength::nextTime(*session);
        QJsonObject reply{{QStringLiteral("logged"), session->exercise},
                          {QStringLiteral("sets"), shown},
                          {QStringLiteral("next_time"), numberText(next.kg) + QStringLiteral(" kg \u2014 ") + next.reason}};
        if (skipped > 0)
            reply.insert(QStringLiteral("sets_left_out"), skipped);
        co_return jsonReply(reply);
    }

private:
    HealthToolServices m_s;
};

// ---- doctor_report

QString documentsFolder(const HealthToolServices &s)
{
    return s.documents.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : s.documents;
}

} // namespace

QString doctorSummaryName(const QDate &day, const QLocale &locale)
{
    QString date = mediumDayText(day, locale);
    date.replace(u'/', u'-'); // never a folder
    return QStringLiteral("Health summary for my doctor \u2013 ") + date + QStringLiteral(".pdf");
}

std::expected<QStringList, QString> writeDoctorSummary(const HealthToolServices &s, const QString &path,
                                                       const QDateTime &now)
{
    QString patient;
    if (s.settings)
        patient = UserProfile::load(*s.settings).name.trimmed();
    if (patient.isEmpty())
        patient = s.accountName ? s.accountName() : UserProfile{}.displayName();
    HealthStore &store = s.store();
    const QStringList questions = doctor::questions(store.latestMarkers(), store, now, s.clock.locale);
    const auto bytes = doctor::pdf(patient, store, now, s.clock.locale);
    if (!bytes)
        return std::unexpected(QStringLiteral("the summary couldn't be made: ") + bytes.error());
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return std::unexpected(QStringLiteral("the folder %1 couldn't be made").arg(folder));
    // Written whole under a temporary name first: an earlier file is replaced only by a
    // complete one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
        return std::unexpected(QStringLiteral("%1 couldn't be written: %2").arg(path, file.errorString()));
    return questions;
}

namespace {

class DoctorReportTool final : public MivanTool
{
public:
    explicit DoctorReportTool(HealthToolServices s)
        : MivanTool(listedTraits("doctor_report", u"Make a PDF health summary for the user's doctor (blood results and changes, "
                                              u"the last month's measures, training, supplements, questions to ask), save "
                                              u"it in Documents/Mivel and open it."))
        , m_s(std::move(s))
    {
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments, ToolContext &) const override
    {
        const QDateTime now = m_s.clock.current();
        const QString folder = QDir(documentsFolder(m_s)).filePath(QStringLiteral("Mivel"));
        const QString path = QDir(folder).filePath(QStringLiteral("Health summary \u2013 ")
                                                   + now.toUTC().date().toString(Qt::ISODate) + QStringLiteral(".pdf"));
        const HealthToolServices s = m_s;
        auto work9 = [s, now, path] { return writeDoctorSummary(s, path, now); };
        const std::expected<QStringList, QString> made = co_await offMain(std::move(work9));
        if (!made)
            co_return std::unexpected(ToolError{QStringLiteral("No summary was saved: %1.").arg(made.error())});
        QJsonObject reply{{QStringLiteral("saved"), path}, {QStringLiteral("questions"), QJsonArray::fromStringList(*made)}};
        if (!m_s.openFile)
            reply.insert(QStringLiteral("not_opened"), QStringLiteral("this computer has no way to open it set up"));
        else if (const auto opened = m_s.openFile(path); !opened)
            reply.insert(QStringLiteral("not_opened"), opened.error());
        co_return jsonReply(reply);
    }

private:
    HealthToolServices m_s;
};

// ---- training_plan and schedule_training

QString dayText(const training::PlanDay &day, const LocalClock &clock)
{
    return formattedDay(day.date.toTimeZone(clock.zone).date(), DayForm::LongWeekdayDayMonth, clock.locale);
}

QString timeText(const QDateTime &at, const LocalClock &clock)
{
    return clockText(at, clock.userClock());
}

// One session as the question lists it: "Monday 5 Jan · 18:30 · Run · hard (60 min)".
QString sessionItem(const training::PlanDay &day, const LocalClock &clock)
{
    return dayText(day, clock) + QStringLiteral(" \u00B7 ") + timeText(*day.start, clock) + QStringLiteral(" \u00B7 ")
           + training::sessionTitle(day) + QStringLiteral(" (%1 min)").arg(day.minutes);
}

// Tomorrow's recovery forecast and whether there is a sign of strain, as the health analysis
// holds them now (none and false without it); the plan weighs both.
struct PlanSignals {
    std::optional<int> recovery;
    bool strained = false;
};

QCoro::Task<PlanSignals> planSignals(const HealthToolServices &s)
{
    PlanSignals out;
    if (!s.insights)
        co_return out;
    QFuture<std::optional<InsightsReading>> read = s.insights();
    const std::optional<InsightsReading> reading = co_await read;
    if (!reading)
        co_return out;
    if (reading->results.forecast)
        out.recovery = reading->results.forecast->value;
    out.strained = reading->results.warning.has_value();
    co_return out;
}

// The calendar's events over the plan's span when the user let Mivel use the calendars; none
// otherwise (every slot then counts as free).
std::optional<QList<CalendarEvent>> calendarEvents(SettingsStore *settings, const QDateTime &now)
{
    if (const std::optional<VdirCalendar> calendar = allowedCalendar(settings))
        return calendar->events(now, now.addSecs(9 * kDay));
    return std::nullopt;
}

QList<training::PlanDay> plan(HealthStore &store, const QList<CalendarEvent> &events, const QDateTime &now,
                              const QTimeZone &zone, const PlanSignals &outlook)
{
    training::PlanInputs inputs;
    inputs.workouts = store.chosen(now)->workouts;
    inputs.recovery = outlook.recovery;
    inputs.strained = outlook.strained;
    inputs.now = now;
    inputs.zone = zone;
    inputs.busy = training::busyIn(events);
    return training::week(inputs);
}

class TrainingPlanTool final : public MivanTool
{
public:
    explicit TrainingPlanTool(HealthToolServices s)
        : MivanTool(listedTraits("training_plan", u"The next 7 days of training, fitted to how the user usually trains, "
                                              u"tomorrow's recovery forecast, early signs of strain and their calendar."))
        , m_s(std::move(s))
    {
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments, ToolContext &) const override
    {
        const QDateTime now = m_s.clock.current();
        const auto storeOf = m_s.store;
        SettingsStore *settings = m_s.settings;
        const QTimeZone zone = m_s.clock.zone;
        const PlanSignals outlook = co_await planSignals(m_s);
        struct Planned {
            QList<training::PlanDay> days;
            bool calendarRead = false;
        };
        auto work10 = [storeOf, settings, now, zone, outlook] {
            const auto events = calendarEvents(settings, now);
            return Planned{plan(storeOf(), events.value_or(QList<CalendarEvent>()), now, zone, outlook),
                           events.has_value()};
        };
        const Planned planned = co_await offMain(std::move(work10));
        QJsonArray rows;
        for (const training::PlanDay &day : planned.days)
            rows << QJsonObject{{QStringLiteral("day"), dayText(day, m_s.clock)},
                                {QStringLiteral("kind"), training::kindName(day.kind)},
                                {QStringLiteral("sport"), day.sport},
                                {QStringLiteral("at"), day.start ? timeText(*day.start, m_s.clock) : QString()},
                                {QStringLiteral("minutes"), day.minutes},
                                {QStringLiteral("why"), day.why}};
        QJsonObject reply{{QStringLiteral("days"), rows}};
        if (!planned.calendarRead)
            reply.insert(QStringLiteral("note"),
                         QStringLiteral("The calendar wasn't read (Mivel isn't allowed to use it, or there is none), so "
                                        "the times may clash with events."));
        co_return jsonReply(reply);
    }

private:
    HealthToolServices m_s;
};

class ScheduleTraining final : public MivanTool
{
public:
    explicit ScheduleTraining(HealthToolServices s)
        : MivanTool(listedTraits("schedule_training", u"Put the next 7 days' training sessions in the user's calendar (one "
                                                  u"Undo removes them all)."))
        , m_s(std::move(s))
    {
    }

    // The sessions are looked up first, so the question lists the ones that will be added.
    QCoro::Task<std::expected<std::optional<ConfirmRequest>, ToolError>> confirmationFor(ToolArguments) const override
    {
        const QDateTime now = m_s.clock.current();
        const auto storeOf = m_s.store;
        SettingsStore *settings = m_s.settings;
        const QTimeZone zone = m_s.clock.zone;
        const PlanSignals outlook = co_await planSignals(m_s);
        auto work11 = [storeOf, settings, now, zone, outlook] {
            return plan(storeOf(), calendarEvents(settings, now).value_or(QList<CalendarEvent>()), now, zone, outlook);
        };
        const QList<training::PlanDay> days = co_await offMain(std::move(work11));
        ConfirmRequest request;
        request.title = QStringLiteral("Put this week's training in your calendar?");
        request.detail = QStringLiteral("One event per session, planned from your workouts; one Undo removes them all.");
        for (const training::PlanDay &day : days)
            if (day.kind != training::DayKind::Rest && day.start)
                request.items << sessionItem(day, m_s.clock);
        request.confirmLabel = QStringLiteral("Add to Calendar");
        request.touches = {QStringLiteral("adds calendar events")};
        co_return request;
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments, ToolContext &context) const override
    {
        auto opening = openEventCalendar(m_s.settings, m_s.clock, m_s.ownCalendars, context);
        const auto opened = co_await std::move(opening);
        if (!opened)
            co_return std::unexpected(opened.error());
        const CalendarCollection &target = opened->target;

        const QDateTime now = m_s.clock.current();
        const auto storeOf = m_s.store;
        const QTimeZone zone = m_s.clock.zone;
        const VdirCalendar reader = opened->calendar;
        struct Read {
            QList<CalendarEvent> events;
            QList<training::PlanDay> days;
        };
        const PlanSignals outlook = co_await planSignals(m_s);
        auto work12 = [storeOf, reader, now, zone, outlook] {
            QList<CalendarEvent> events = reader.events(now, now.addSecs(9 * kDay));
            QList<training::PlanDay> days = plan(storeOf(), events, now, zone, outlook);
            return Read{std::move(events), std::move(days)};
        };
        Read read = co_await offMain(std::move(work12));
        // Only the sessions the user saw in the question are added.
        int leftOut = 0;
        if (const std::optional<ConfirmRequest> approved = context.approvedRequest())
            read.days.removeIf([&](const training::PlanDay &day) {
                if (day.kind == training::DayKind::Rest || !day.start)
                    return false;
                const bool seen = approved->items.contains(sessionItem(day, m_s.clock));
                leftOut += seen ? 0 : 1;
                return !seen;
            });
        const auto scheduled = training::addToCalendar(read.days, target.folder, read.events, zone, context.journal());
        if (!scheduled)
            co_return std::unexpected(
                ToolError{QStringLiteral("Couldn't add the sessions, so none were added: %1.").arg(scheduled.error())});
        if (scheduled->added > 0 && m_s.calendarChanged)
            m_s.calendarChanged();
        QJsonObject reply{{QStringLiteral("added"), scheduled->added}};
        if (scheduled->undo) {
            context.madeUndoEntry(*scheduled->undo);
            reply.insert(QStringLiteral("undo"), scheduled->undo->toString(QUuid::WithoutBraces));
        }
        if (scheduled->alreadyThere > 0)
            reply.insert(QStringLiteral("already_in_calendar"), scheduled->alreadyThere);
        if (leftOut > 0)
            reply.insert(QStringLiteral("changed_since_asked"), leftOut);
        reply.insert(QStringLiteral("calendar"), target.title);
        co_return jsonReply(reply);
    }

private:
    HealthToolServices m_s;
};

// ---- set_weight_goal

constexpr double kKgPerPound = 0.45359237;

class SetWeightGoal final : public MivanTool
{
public:
    explicit SetWeightGoal(HealthToolServices s)
        : MivanTool(listedTraits("set_weight_goal", u"Set (or clear) the user's weight goal: target kg and the date to reach "
                                                u"it. Gently say if it's faster than about half a kilo a week."))
        , m_s(std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        QJsonObject unit = typedProperty("string", QStringLiteral("The unit the user gave the target in. Default: kg."));
        unit.insert(QStringLiteral("enum"), QJsonArray{QStringLiteral("kg"), QStringLiteral("lb")});
        return objectSchema({{QStringLiteral("target_kg"), typedProperty("number")},
                             {QStringLiteral("unit"), unit},
                             {QStringLiteral("by"), typedProperty("string", QStringLiteral("ISO date"))},
                             {QStringLiteral("clear"), typedProperty("boolean")}});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        if (!m_s.settings)
            co_return std::unexpected(ToolError{QStringLiteral("Mivel can't keep a weight goal here.")});
        const QString before = m_s.settings->stringValue(QLatin1String(kWeightGoalKey));
        auto remember = [&](const QString &title) {
            const QUuid undo = context.journal().recordSettings(
                title, {UndoJournal::SettingRestore{QString::fromLatin1(kWeightGoalKey), before}});
            context.madeUndoEntry(undo);
        };
        if (flagSet(arguments, "clear")) {
            if (const auto saved = WeightGoal::save(*m_s.settings, std::nullopt); !saved)
                co_return std::unexpected(
                    ToolError{QStringLiteral("Couldn't clear the goal, it may come back after a restart: %1").arg(saved.error())});
            remember(QStringLiteral("Cleared the weight goal"));
            co_return jsonReply(QJsonObject{{QStringLiteral("cleared"), true}});
        }
        const ToolError what{QStringLiteral("Give the target weight in kg and the date.")};
        const std::optional<QString> unit = stringArg(QStringLiteral("unit"), arguments);
        if (unit && unit->toLower() != QLatin1String("kg") && unit->toLower() != QLatin1String("lb"))
            co_return std::unexpected(ToolError{QStringLiteral("Give the target in kg or lb.")});
        const bool pounds = unit && unit->toLower() == QLatin1String("lb");
        const std::optional<double> given = numberArg(QStringLiteral("target_kg"), arguments); // finite only
        if (!given)
            co_return std::unexpected(what);
        const double target = pounds ? *given * kKgPerPound : *given;
        if (target < 30 || target > 300)
            co_return std::unexpected(what);
        const QDateTime now = m_s.clock.current();
        const std::optional<QDateTime> by = parseWhen(stringArg(QStringLiteral("by"), arguments), now, m_s.clock.zone);
        if (!by || *by <= now)
            co_return std::unexpected(what);
        const auto storeOf = m_s.store;
        auto work13 = [storeOf, now] { return storeOf().series(MetricKind::Weight, 30, now); };
        const QList<DailyMetric> weights = co_await offMain(std::move(work13));
        if (weights.isEmpty())
            co_return std::unexpected(ToolError{
                QStringLiteral("There's no weight yet \u2014 connect a scale through Apple Health or note one.")});
        const double latest = weights.last().value;
        if (const auto saved = WeightGoal::save(*m_s.settings, WeightGoal{target, *by, latest, now}); !saved)
            co_return std::unexpected(
                ToolError{QStringLiteral("Couldn't keep the goal, it may be gone after a restart: %1").arg(saved.error())});
        remember(QStringLiteral("Set the weight goal"));
        const double rate = weeklyPace(target, latest, *by, now);
        QJsonObject reply{{QStringLiteral("goal"), target},
                          {QStringLiteral("by"), abbreviatedDate(*by, m_s.clock)},
                          {QStringLiteral("from"), latest},
                          {QStringLiteral("kg_per_week"), std::round(rate * 100) / 100},
                          {QStringLiteral("steady"), isSteadyPace(rate)}};
        if (pounds)
            reply.insert(QStringLiteral("goal_lb"), *given);
        co_return jsonReply(reply);
    }

private:
    HealthToolServices m_s;
};

} // namespace

QFuture<std::optional<InsightsReading>> readInsights(HealthInsights *insights)
{
    // Gives none if the read never runs (the insights went first), so the future always ends.
    struct Answer {
        QPromise<std::optional<InsightsReading>> promise;
        Answer() { promise.start(); }
        ~Answer()
        {
            if (promise.future().resultCount() == 0)
                promise.addResult(std::optional<InsightsReading>());
            promise.finish();
        }
    };
    auto answer = std::make_shared<Answer>();
    QFuture<std::optional<InsightsReading>> future = answer->promise.future();
    if (!insights)
        return future; // none once `answer` goes at the return
    QPointer<HealthInsights> held(insights);
    QMetaObject::invokeMethod(insights, [held, answer] {
        if (!held)
            return;
        InsightsReading reading;
        reading.results.findings = held->findings();
        reading.results.forecast = held->forecastResult();
        reading.results.warning = held->warningResult();
        reading.results.sleep = held->sleepResult();
        reading.noForecast = held->noForecast();
        reading.updated = held->updated();
        reading.working = held->working();
        answer->promise.addResult(std::move(reading));
    }, Qt::QueuedConnection);
    return future;
}

QList<ToolPtr> healthTools(const HealthToolServices &services)
{
    if (!services.store)
        return {};
    return {std::make_shared<HealthToday>(services),      workoutsTool(services),
            std::make_shared<HealthInsightsTool>(services),
            std::make_shared<LogHabit>(services),         std::make_shared<AddSupplement>(services),
            std::make_shared<ListSupplements>(services),  std::make_shared<LogStrength>(services),
            std::make_shared<DoctorReportTool>(services), std::make_shared<TrainingPlanTool>(services),
            std::make_shared<ScheduleTraining>(services), std::make_shared<SetWeightGoal>(services)};
}

std::expected<void, QString> restoreHabitLog(HealthStore &store, const UndoJournal::Record &record)
{
    const QUuid id = QUuid::fromString(record.id);
    if (id.isNull() || record.before)
        return std::unexpected(QStringLiteral("The noted sample to take out couldn't be read back."));
    const auto removed = store.removeLog(id);
    if (!removed)
        return std::unexpected(QStringLiteral("Couldn't save your health record: %1").arg(removed.error()));
    return {};
}

std::expected<void, QString> restoreSupplement(HealthStore &store, const UndoJournal::Record &record)
{
    const QUuid id = QUuid::fromString(record.id);
    if (id.isNull())
        return std::unexpected(QStringLiteral("The supplement to put back has no id."));
    std::optional<Supplement> before;
    if (record.before) {
        auto decoded = json::decode<Supplement>(record.before->toUtf8());
        if (!decoded || decoded->id != id || !isFinite(*decoded))
            return std::unexpected(QStringLiteral("The supplement as it was couldn't be read back."));
        before = std::move(*decoded);
    }
    const auto saved = store.change([&](HealthEdit &e) {
        if (before)
            return e.upsertSupplement(*before);
        return e.removeSupplement(id);
    });
    if (!saved)
        return std::unexpected(QStringLiteral("Couldn't save your health record: %1").arg(saved.error()));
    return {};
}

} // namespace mivel::health
