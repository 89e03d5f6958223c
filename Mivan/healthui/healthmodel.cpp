#include "healthui/healthmodel.h"
#include "healthcoach/markernotes.h"
#include "healthcoach/lifemarks.h"
#include "healthstore/healthinsights.h"

#include "app/settingsstore.h"
#include "coach/userprofile.h"
#include "healthstore/healthnumbers.h"
#include "healthstore/healthsources.h"
#include "healthstore/healthstore.h"
#include "food/mealcard.h"
#include "food/mealstore.h"
#include "app/skeletondate.h"
#include "healthui/foodfigures.h"
#include "healthui/healthcards.h"
#include "healthui/healthfigures.h"
#include "training/strengthcard.h"
#include "healthui/trainingsection.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace mivel::health {

namespace {

// A whole number as the page writes it (halves away from zero); none for a figure that isn't finite.
QString wholeText(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e15)
        return {};
    return QString::number(std::llround(value));
}

QVariantMap stat(const QString &key, const QString &title, const QString &value, const QString &unit,
                 const QString &usual, const QString &tint)
{
    return {{QStringLiteral("key"), key},     {QStringLiteral("title"), title}, {QStringLiteral("value"), value},
            {QStringLiteral("unit"), unit},   {QStringLiteral("usual"), usual}, {QStringLiteral("tint"), tint}};
}

QVariantMap readinessMap(const Readiness &r)
{
    QVariantMap map{{QStringLiteral("tier"), Readiness::rawValue(r.tier)},
                    {QStringLiteral("title"), Readiness::title(r.tier)},
                    {QStringLiteral("notes"), r.notes}};
    if (r.score)
        map.insert(QStringLiteral("score"), *r.score);
    const auto usualText = [](const std::optional<double> &usual, const std::function<QString(double)> &text) {
        if (!usual || !std::isfinite(*usual))
            return QString();
        const QString written = text(*usual);
        return written.isEmpty() ? QString() : QStringLiteral("usual ") + written;
    };
    QVariantList stats;
    if (r.recovery && std::isfinite(*r.recovery))
        stats << stat(QStringLiteral("recovery"), QStringLiteral("Recovery"), wholeText(std::clamp(*r.recovery, 0.0, 100.0)),
                      QStringLiteral("%"), QString(), QStringLiteral("#30D158"));
    if (r.sleep && std::isfinite(*r.sleep))
        stats << stat(QStringLiteral("sleep"), QStringLiteral("Sleep"), hoursText(*r.sleep), QString(),
                      usualText(r.usualSleep, [](double h) { return hoursText(h); }), QStringLiteral("#8B5CF6"));
    if (r.hrv && std::isfinite(*r.hrv))
        stats << stat(QStringLiteral("hrv"), QStringLiteral("HRV"), wholeText(*r.hrv), QStringLiteral("ms"),
                      usualText(r.usualHRV, [](double v) { return wholeText(v) + QStringLiteral(" ms"); }),
                      QStringLiteral("#0EA5E9"));
    if (r.restingHR && std::isfinite(*r.restingHR))
        stats << stat(QStringLiteral("restingHR"), QStringLiteral("Resting heart rate"), wholeText(*r.restingHR),
                      QStringLiteral("bpm"),
                      usualText(r.usualRestingHR, [](double v) { return wholeText(v) + QStringLiteral(" bpm"); }),
                      QStringLiteral("#FF453A"));
    map.insert(QStringLiteral("stats"), stats);
    return map;
}

struct TrendKind {
    MetricKind kind;
    const char *key;
    const char *title;
    const char *unit;
};
constexpr TrendKind kTrendKinds[] = {
    {MetricKind::Recovery, "recovery", "Recovery", "%"},
    {MetricKind::Hrv, "hrv", "HRV", "ms"},
    {MetricKind::Sleep, "sleep", "Sleep", "h"},
};

constexpr auto kRangeKey = "health.range";

// The dates in the page's figures as UTC, the same instants: the page reads every figure as
// JavaScript values, and a date in local time costs a look-up of the time zone each time (the
// blood work alone holds thousands). The figures share few distinct dates, each converted once.
class UtcDates
{
public:
    void convert(QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::QDateTime: {
            const QDateTime date = value.toDateTime();
            if (date.isValid() && date.timeSpec() != Qt::UTC)
                value = utc(date);
            break;
        }
        case QMetaType::QVariantMap: {
            QVariantMap map = value.toMap();
            convert(map);
            value = map;
            break;
        }
        case QMetaType::QVariantList: {
            QVariantList list = value.toList();
            convert(list);
            value = list;
            break;
        }
        default:
            break;
        }
    }
    void convert(QVariantMap &map)
    {
        for (QVariant &v : map)
            convert(v);
    }
    void convert(QVariantList &list)
    {
        for (QVariant &v : list)
            convert(v);
    }

private:
    QDateTime utc(const QDateTime &date)
    {
        // Local hours the clocks go back over may come twice: those are converted each time.
        const QTime time = date.time();
        if (date.timeSpec() != Qt::OffsetFromUTC && time != QTime(0, 0) && (time.hour() >= 22 || time.hour() < 4))
            return date.toUTC();
        const Key key{date.date().toJulianDay(), date.time().msecsSinceStartOfDay(), int(date.timeSpec()),
                      date.timeSpec() == Qt::TimeZone ? date.timeZone().id() : QByteArray(),
                      date.timeSpec() == Qt::OffsetFromUTC ? date.offsetFromUtc() : 0};
        auto it = m_seen.find(key);
        if (it == m_seen.end())
            it = m_seen.emplace(key, date.toUTC()).first;
        return it->second;
    }
    using Key = std::tuple<qint64, int, int, QByteArray, int>;
    std::map<Key, QDateTime> m_seen;
};

// The figures the page reads through `changed`, as shown when a reading starts (shared copies:
// the model only ever replaces them whole), to be compared with the reading on the worker.
struct ShownFigures {
    QVariantMap readiness;
    QVariantList trends;
    bool hasData = false;
    QVariantMap statRow, vitals, food, headline, contributors, sleepColumns;
    StrainChart chart;
    QVariantList highlights;
    QVariantMap bento;
    QVariantList strength;
    QVariantMap training, body;
    GlucoseChart glucose;
    QTimeZone zone;

    [[nodiscard]] bool sameAs(const HealthModel::Snapshot &s) const
    {
        return hasData == s.hasData && zone == s.zone && readiness == s.readinessFigures && statRow == s.statRow
            && headline == s.headline && trends == s.trends && vitals == s.vitals && food == s.food
            && contributors == s.contributors && sleepColumns == s.sleepColumns && chart == s.chart
            && highlights == s.highlights && bento == s.bento && strength == s.strength && training == s.training
            && body == s.body && glucose == s.glucose;
    }
};

} // namespace

namespace {

// The later of the wearables' last sync times, as their syncs keep them.
std::optional<QDateTime> lastWearableSync(const SettingsStore *settings)
{
    std::optional<QDateTime> latest;
    if (!settings)
        return latest;
    for (const char *key : {"whoop.lastSync", "fitbit.lastSync"}) {
        const std::optional<QVariant> stored = settings->object(QString::fromLatin1(key));
        if (!stored || !stored->canConvert<QDateTime>())
            continue;
        const QDateTime at = stored->toDateTime();
        if (at.isValid() && (!latest || at > *latest))
            latest = at;
    }
    return latest;
}

} // namespace

void HealthModel::readWindDown(Snapshot &snapshot, const SettingsStore *settings, const QDateTime &now)
{
    snapshot.windDownAt = windDownTime(now, snapshot.zone);
    if (settings && snapshot.windDownAt)
        snapshot.windDownUid = windDownTonight(*settings, *snapshot.windDownAt, snapshot.zone);
}

int HealthModel::rangeOf(int stored)
{
    return stored == 7 || stored == 90 ? stored : 30;
}

QVariantMap HealthModel::readFood(const food::MealStore &meals, const food::NutritionGoals &goals, const QDateTime &now)
{
    FoodInput input;
    input.today = meals.meals(now);
    input.week = meals.dayTotals(7, now);
    input.goals = goals;
    input.now = now;
    input.zone = meals.zone();
    return foodFigures(input);
}

void HealthModel::readBody(Snapshot &snapshot, const HealthStore &store, const food::MealStore *meals, const QDateTime &now)
{
    QList<HealthReading> periods;
    for (const HealthReading &r : store.data().readings)
        if (r.kind == QLatin1String("menstruation"))
            periods << r;
    const QVariantMap cycle = cycleCard(periods, now, store.zone(), QLocale());
    const QDateTime later(QDate(9999, 12, 31), QTime(23, 59, 59), QTimeZone::utc());
    const QString glucoseKind = QStringLiteral("glucose");
    const QVariantMap glucose = glucoseCard(store.readings(glucoseKind, now.addSecs(-kGlucoseCardSeconds), later),
                                            store.readings(glucoseKind, now.addSecs(-kMealRiseReadingSeconds), later),
                                            meals ? meals->all() : QList<food::Meal>(), now, &snapshot.glucose);
    snapshot.body.clear();
    if (!cycle.isEmpty())
        snapshot.body.insert(QStringLiteral("cycle"), cycle);
    if (!glucose.isEmpty())
        snapshot.body.insert(QStringLiteral("glucose"), glucose);
}

void HealthModel::readMarkerNotes(Snapshot &snapshot, const HealthStore &store, const food::MealStore *meals,
                                  const QDateTime &now)
{
    snapshot.markerNotes.clear();
    const QVariantList panels = snapshot.blood.value(QStringLiteral("panels")).toList();
    if (panels.isEmpty())
        return;
    const HealthData data = store.data();
    QHash<QString, QList<LabMarker>> byKey;
    for (const LabMarker &m : data.markers)
        byKey[m.key] << m;
    for (QList<LabMarker> &results : byKey)
        std::stable_sort(results.begin(), results.end(),
                         [](const LabMarker &a, const LabMarker &b) { return a.date < b.date; });
    QHash<QString, LabMarker> latest;
    for (const LabMarker &m : store.latestMarkers())
        latest.insert(m.key, m);
    QList<MealNutrients> eaten;
    if (meals)
        for (const food::Meal &meal : meals->all()) {
            MealNutrients n{meal.date};
            for (const food::FoodItem &item : meal.items) {
                n.protein += item.protein;
                n.fiber += item.fiber.value_or(0);
                n.sugar += item.sugar.value_or(0);
            }
            eaten << n;
        }
    const std::shared_ptr<const Chosen> chosen = store.chosen(now);
    const QLocale locale;
    // The markers of one report share their two test dates: their changes are worked out once.
    QHash<std::pair<qint64, qint64>, QStringList> changes;
    for (const QVariant &panel : panels) {
        for (const QVariant &row : panel.toMap().value(QStringLiteral("markers")).toList()) {
            const QString key = row.toMap().value(QStringLiteral("key")).toString();
            const auto shown = latest.constFind(key);
            if (shown == latest.cend())
                continue;
            const QList<LabMarker> history = byKey.value(key);
            QStringList lines;
            if (history.size() >= 2) {
                const QDateTime from = history.at(history.size() - 2).date;
                const std::pair span{from.toSecsSinceEpoch(), shown->date.toSecsSinceEpoch()};
                auto it = changes.find(span);
                if (it == changes.end())
                    it = changes.insert(span, changesBetweenTests(from, shown->date, *chosen, data.supplements, eaten,
                                                                  store.zone(), locale));
                lines = *it;
            }
            QVariantList notes;
            for (const MarkerNote &note :
                 health::markerNotes(*shown, history, data.supplements, lines, now, store.zone(), locale))
                notes << QVariantMap{{QStringLiteral("symbol"), note.symbol},
                                     {QStringLiteral("tint"), note.tint},
                                     {QStringLiteral("title"), note.title},
                                     {QStringLiteral("text"), note.text}};
            snapshot.markerNotes.insert(key, QVariantMap{{QStringLiteral("rows"), notes},
                                                         {QStringLiteral("disclaimer"), QString::fromUtf8(kMarkerDisclaimer)}});
        }
    }
}

HealthModel::Snapshot HealthModel::read(const HealthStore &store, const QDateTime &now, int rangeDays,
                                        const QStringList &connected, HourCycle clockHours, bool hideWeight)
{
    Snapshot snapshot;
    snapshot.readiness = Readiness::assess(store, now);
    snapshot.readinessFigures = readinessMap(snapshot.readiness);
    // Every kind's last 90 days, the vitals' and the stat row's history.
    MetricHistory history;
    for (const MetricKindInfo &k : metricKinds()) {
        QList<DailyMetric> values;
        for (const DailyMetric &metric : store.series(k.kind, 90, now))
            if (std::isfinite(metric.value) && metric.day.isValid() && metric.day <= now)
                values << metric;
        if (!values.isEmpty())
            history.insert(k.kind, values);
    }
    snapshot.statRow = health::statRow(snapshot.readiness, history, now, store.zone());
    snapshot.headline = health::headline(snapshot.readiness, history, connected, now, QLocale());
    snapshot.contributors = health::contributors(snapshot.readiness, history, now, store.zone());
    snapshot.sleepColumns = health::sleepColumns(snapshot.readiness, history, store.data().nights, now, store.zone(), QLocale());
    snapshot.chart = strainChart(history, now, store.zone());
    snapshot.highlights = health::highlights(history, now, store.zone());
    snapshot.zone = store.zone();
    snapshot.bento.insert(QStringLiteral("training"), trainingCard(store.data().workouts, now, store.zone()));
    snapshot.strength = strength::cardRows(strength::sessions(store.data().logs), store.zone());
    // Every sleep value of the store's 90 days, whatever their age within them.
    snapshot.bento.insert(QStringLiteral("sleepCount"), int(history.value(MetricKind::Sleep).size()));
    const ChartRange range = rangeDays == 7 ? ChartRange::Week : rangeDays == 90 ? ChartRange::Quarter : ChartRange::Month;
    // Each day's value says whose it is (the store's per-day choice is cached there).
    snapshot.vitals = health::vitals(history, range, now, store.zone(), QLocale(),
                                     [&store, &now, clockHours](const DailyMetric &metric) {
                                         return sources::label(metric, store, now, QLocale(), clockHours);
                                     },
                                     hideWeight);
    QList<LabMarker> latest = store.latestMarkers();
    std::stable_sort(latest.begin(), latest.end(),
                     [](const LabMarker &a, const LabMarker &b) { return a.name < b.name; });
    // Every result of each test, by date, from one copy of the stored markers (the store's lists
    // are shared, so the copy costs nothing until the store changes).
    const QList<LabMarker> stored = store.data().markers;
    QHash<QString, QList<LabMarker>> byKey;
    for (const LabMarker &m : stored)
        byKey[m.key] << m;
    for (QList<LabMarker> &results : byKey)
        std::stable_sort(results.begin(), results.end(),
                         [](const LabMarker &a, const LabMarker &b) { return a.date < b.date; });
    snapshot.blood = bloodWork(latest, [&byKey](const QString &key) { return byKey.value(key); }, stored, store.zone());
    for (const LabMarker &m : latest)
        snapshot.markerHistory.insert(m.key, health::markerHistory(byKey.value(m.key), store.zone()));
    // "Open" only for a report file that is still there: a regular, non-executable PDF or picture.
    QVariantList reports = snapshot.blood.value(QStringLiteral("reports")).toList();
    for (QVariant &report : reports) {
        QVariantMap row = report.toMap();
        const QFileInfo file(row.value(QStringLiteral("file")).toString());
        static const QStringList kOpened{QStringLiteral("pdf"), QStringLiteral("png"), QStringLiteral("jpg"),
                                         QStringLiteral("jpeg"), QStringLiteral("heic"), QStringLiteral("heif"),
                                         QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("webp")};
        const bool canOpen = !file.filePath().isEmpty() && file.isFile() && !file.isExecutable()
            && kOpened.contains(file.suffix().toLower());
        // Open and remove are offered only while the report's file is on disk.
        row.insert(QStringLiteral("onDisk"), !file.filePath().isEmpty() && file.isFile());
        row.insert(QStringLiteral("canOpen"), canOpen);
        if (canOpen)
            row.insert(QStringLiteral("url"), QUrl::fromLocalFile(file.absoluteFilePath()));
        report = row;
    }
    snapshot.blood.insert(QStringLiteral("reports"), reports);
    for (const TrendKind &trend : kTrendKinds) {
        QVariantList values;
        QDateTime lastDay;
        double last = 0;
        for (const DailyMetric &metric : store.series(trend.kind, 30, now)) {
            if (!std::isfinite(metric.value) || metric.day > now)
                continue;
            values << metric.value;
            lastDay = metric.day;
            last = metric.value;
        }
        if (!values.isEmpty())
            snapshot.hasData = true;
        if (values.size() < 2)
            continue;
        const QString lastText = trend.kind == MetricKind::Sleep ? hoursText(last) : wholeText(last);
        snapshot.trends << QVariantMap{{QStringLiteral("key"), QString::fromLatin1(trend.key)},
                                       {QStringLiteral("title"), QString::fromLatin1(trend.title)},
                                       {QStringLiteral("unit"), QString::fromLatin1(trend.unit)},
                                       {QStringLiteral("values"), values},
                                       {QStringLiteral("last"), lastText},
                                       {QStringLiteral("days"), int(values.size())}};
    }
    // Today's readiness from other kinds (resting heart rate alone) counts as data too.
    if (snapshot.readiness.tier != Readiness::Tier::Unknown || snapshot.readiness.restingHR || snapshot.readiness.sleep)
        snapshot.hasData = true;
    return snapshot;
}

HealthModel::HealthModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    m_readiness = readinessMap(Readiness{});
    if (m_services.settings)
        m_range = rangeOf(int(m_services.settings->doubleValue(QString::fromLatin1(kRangeKey))));
    m_settle.setSingleShot(true);
    m_settle.setInterval(m_services.settleMs);
    connect(&m_settle, &QTimer::timeout, this, &HealthModel::reload);
    if (HealthInsights *insights = m_services.insights) {
        connect(insights, &HealthInsights::findingsChanged, this, &HealthModel::updateMarks);
        connect(insights, &HealthInsights::daysChanged, this, &HealthModel::updateMarks);
    }
    updateMarks();
}

void HealthModel::updateMarks()
{
    QVariantMap marks;
    if (const HealthInsights *insights = m_services.insights) {
        const QList<LifeFinding> sure = insights->highConfidenceFindings();
        if (!sure.isEmpty()) {
            const QTimeZone zone = m_zone.isValid() ? m_zone : QTimeZone::systemTimeZone();
            const DayRange days = chartDays(ChartRange(m_range), m_services.now(), zone);
            for (const MetricKindInfo &k : metricKinds()) {
                QVariantList list;
                for (const LifeMark &mark : lifeMarks(k.kind, days, sure, insights->days(), zone))
                    list << QVariantMap{{QStringLiteral("day"), mark.day},
                                        {QStringLiteral("symbol"), mark.symbol},
                                        {QStringLiteral("lead"), mark.lead}};
                if (!list.isEmpty())
                    marks.insert(QString::fromLatin1(k.key), list);
            }
        }
    }
    if (marks == m_marks)
        return;
    m_marks = std::move(marks);
    Q_EMIT marksChanged();
}

HealthModel::~HealthModel()
{
    shutDown();
}

void HealthModel::reload()
{
    if (!*m_alive || !m_services.store)
        return;
    const quint64 generation = ++m_generation;
    // The reading compares thousands of records with `now` and windows made from it: in the
    // system's zone rather than as local time, each comparison doesn't ask the C library for the
    // offset again (the same instant, date and time of day).
    QDateTime now = m_services.now();
    if (now.timeSpec() == Qt::LocalTime)
        now = now.toTimeZone(QTimeZone::systemTimeZone());
    const std::function<HealthStore &()> store = m_services.store;
    m_settle.stop();
    m_stale = false;
    // The store's first use may load it: that happens on the worker too.
    m_works.removeIf([](const QFuture<std::shared_ptr<Snapshot>> &work) { return work.isFinished(); });
    const int range = m_range;
    const std::function<food::MealStore &()> meals = m_services.meals;
    const std::function<food::NutritionGoals(const QDateTime &)> goals = m_services.goals;
    // Asks the sign-ins only whether tokens are there.
    const QStringList connected = m_services.wearables ? m_services.wearables() : QStringList();
    // The blood work shown now, compared on the worker (the lists are shared, never changed).
    const SettingsStore *settings = m_services.settings;
    const HourCycle hours = m_services.clockHours ? m_services.clockHours() : HourCycle::Locale;
    std::optional<ShownFigures> figures;
    if (m_loaded)
        figures = ShownFigures{m_readiness, m_trends,     m_hasData,    m_statRow,  m_vitals,   m_food,
                               m_headline,  m_contributors, m_sleepColumns, m_chart, m_highlights, m_bento,
                               m_strength,  m_training,   m_body,       m_glucose,  m_zone};
    QFuture<std::shared_ptr<Snapshot>> work = QtConcurrent::run([store, meals, goals, now, range, connected, settings,
                                                                 hours, figures = std::move(figures),
                                                                 shown = m_loaded ? std::optional<QVariantMap>(m_blood)
                                                                                  : std::nullopt,
                                                                 shownHistory = m_loaded ? std::optional(m_markerHistory)
                                                                                         : std::nullopt,
                                                                 shownNotes = m_loaded ? std::optional<QVariantMap>(m_markerNotes)
                                                                                       : std::nullopt]() mutable {
        const bool hideWeight = settings && UserProfile::load(*settings).hideWeight.value_or(false);
        auto reading = std::make_shared<Snapshot>(read(store(), now, range, connected, hours, hideWeight));
        Snapshot &snapshot = *reading;
        readWindDown(snapshot, settings, now);
        snapshot.headline.insert(QStringLiteral("fallback"),
                                 health::pageSubtitle(lastWearableSync(settings), snapshot.blood, now, snapshot.zone, hours));
        snapshot.training = readTrainingSection(store(), now, QLocale(), hours);
        // The time's text on the worker too: the locale's clock format is looked up once per thread.
        if (snapshot.windDownAt)
            snapshot.windDownTime = clockText(snapshot.windDownAt->toTimeZone(snapshot.zone).time(), QLocale(), hours);
        readBody(snapshot, store(), meals ? &meals() : nullptr, now);
        readMarkerNotes(snapshot, store(), meals ? &meals() : nullptr, now);
        if (meals) {
            const food::MealStore &mealStore = meals();
            snapshot.food = readFood(mealStore, goals ? goals(now) : food::NutritionGoals{}, now);
            snapshot.bento.insert(QStringLiteral("food"), foodCard(mealStore.meals(now), mealStore.zone(), QLocale(), hours));
        } else {
            snapshot.bento.insert(QStringLiteral("food"), foodCard({}, snapshot.zone, QLocale(), hours));
        }
        UtcDates dates;
        for (QVariantMap *map : {&snapshot.readinessFigures, &snapshot.statRow, &snapshot.vitals, &snapshot.blood,
                                 &snapshot.food, &snapshot.headline, &snapshot.contributors, &snapshot.sleepColumns,
                                 &snapshot.bento, &snapshot.training, &snapshot.body})
            dates.convert(*map);
        for (QVariantList *list : {&snapshot.trends, &snapshot.highlights, &snapshot.strength})
            dates.convert(*list);
        for (QVariantList &list : snapshot.markerHistory)
            dates.convert(list);
        snapshot.sameBlood = shown && *shown == snapshot.blood && *shownHistory == snapshot.markerHistory;
        shownHistory.reset();
        snapshot.sameNotes = shownNotes && *shownNotes == snapshot.markerNotes;
        shownNotes.reset();
        snapshot.same = figures && figures->sameAs(snapshot);
        shown.reset();
        figures.reset();
        return reading;
    });
    m_works << work;
    if (++m_running == 1)
        Q_EMIT reloadingChanged();
    const std::shared_ptr<bool> alive = m_alive;
    work.then(this, [this, alive, generation](const std::shared_ptr<Snapshot> &reading) {
        if (!*alive)
            return;
        if (generation == m_generation)
            apply(*reading);
        // What the reading holds goes to a worker, so the future keeps an empty shell: its figures
        // are shared with the ones shown, and what isn't (a blood work equal to the one shown, a
        // reading overtaken by a newer one) is freed there.
        freeLater(std::make_shared<Snapshot>(std::move(*reading)));
        if (--m_running == 0)
            Q_EMIT reloadingChanged();
    });
}

void HealthModel::freeLater(std::shared_ptr<const void> old)
{
    m_frees.removeIf([](const QFuture<void> &work) { return work.isFinished(); });
    m_frees << QtConcurrent::run([old = std::move(old)]() mutable { old.reset(); });
}

void HealthModel::apply(const Snapshot &snapshot)
{
    // Tonight's reminder is told on its own.
    const bool windDownMoved = m_windDownAt != snapshot.windDownAt || m_windDownUid != snapshot.windDownUid
        || m_windDownTime != snapshot.windDownTime;
    m_windDownAt = snapshot.windDownAt;
    m_windDownUid = snapshot.windDownUid;
    m_windDownTime = snapshot.windDownTime;
    if (windDownMoved)
        Q_EMIT windDownChanged();
    // The notes are told on their own too: only an open row reads them.
    if (!m_loaded || !snapshot.sameNotes) {
        freeLater(std::make_shared<QVariantMap>(std::exchange(m_markerNotes, snapshot.markerNotes)));
        Q_EMIT markerNotesChanged();
    }
    // The same figures as shown: nothing is made again (the reading is freed on a worker).
    if (m_loaded && snapshot.same && snapshot.sameBlood)
        return;
    // The last reading's figures are freed on a worker: thousands of small maps. The new ones
    // are shared with the reading, which goes to a worker too.
    struct Old {
        QVariantList trends, highlights;
        QVariantMap readiness, statRow, vitals, blood, food, headline, contributors, sleepColumns, bento;
        StrainChart chart;
        QHash<QString, QVariantList> markerHistory;
    };
    const bool bloodMoved = !snapshot.sameBlood;
    freeLater(std::make_shared<Old>(Old{std::exchange(m_trends, {}), std::exchange(m_highlights, {}),
                                        std::exchange(m_readiness, {}), std::exchange(m_statRow, {}),
                                        std::exchange(m_vitals, {}), bloodMoved ? std::exchange(m_blood, {}) : QVariantMap(),
                                        std::exchange(m_food, {}), std::exchange(m_headline, {}),
                                        std::exchange(m_contributors, {}), std::exchange(m_sleepColumns, {}),
                                        std::exchange(m_bento, {}), std::exchange(m_chart, {}),
                                        bloodMoved ? std::exchange(m_markerHistory, {}) : QHash<QString, QVariantList>()}));
    m_readiness = snapshot.readinessFigures;
    m_trends = snapshot.trends;
    m_hasData = snapshot.hasData;
    m_statRow = snapshot.statRow;
    m_vitals = snapshot.vitals;
    m_food = snapshot.food;
    m_headline = snapshot.headline;
    m_contributors = snapshot.contributors;
    m_sleepColumns = snapshot.sleepColumns;
    m_chart = snapshot.chart;
    m_highlights = snapshot.highlights;
    m_bento = snapshot.bento;
    m_strength = snapshot.strength;
    // The last training figures go to a worker too.
    freeLater(std::make_shared<QVariantMap>(std::exchange(m_training, snapshot.training)));
    m_body = snapshot.body;
    m_glucose = snapshot.glucose;
    m_zone = snapshot.zone;
    if (bloodMoved) {
        m_blood = snapshot.blood;
        m_markerHistory = snapshot.markerHistory;
    }
    m_loaded = true;
    if (bloodMoved)
        Q_EMIT bloodChanged();
    Q_EMIT changed();
    updateMarks();
}

bool HealthModel::hasVitals() const
{
    return !m_vitals.value(QStringLiteral("stories")).toList().isEmpty()
        || !m_vitals.value(QStringLiteral("measures")).toList().isEmpty();
}

bool HealthModel::hasMealsLately() const
{
    const auto yes = [this](const QString &key) {
        const QVariant v = m_food.value(key);
        return v.typeId() == QMetaType::Bool && v.toBool();
    };
    return yes(QStringLiteral("hasMeals")) || yes(QStringLiteral("hasWeek"));
}

bool HealthModel::hasTraining() const
{
    return !m_strength.isEmpty() || !m_training.value(QStringLiteral("sessions")).toList().isEmpty()
        || !m_training.value(QStringLiteral("insights")).toList().isEmpty();
}

void HealthModel::setRemoval(const QString &text, bool canUndo, bool failed)
{
    m_removal = text.isEmpty() ? QVariantMap()
                               : QVariantMap{{QStringLiteral("text"), text},
                                             {QStringLiteral("canUndo"), canUndo},
                                             {QStringLiteral("failed"), failed}};
    Q_EMIT removalChanged();
}

void HealthModel::runEdit(std::function<Edit(HealthStore &)> edit, std::function<void(const Edit &)> done)
{
    m_removing = true;
    Q_EMIT removalChanged();
    const std::function<HealthStore &()> store = m_services.store;
    m_edits.removeIf([](const QFuture<Edit> &work) { return work.isFinished(); });
    QFuture<Edit> work = QtConcurrent::run([store, edit = std::move(edit)] { return edit(store()); });
    m_edits << work;
    const std::shared_ptr<bool> alive = m_alive;
    work.then(this, [this, alive, done = std::move(done)](const Edit &result) {
        if (!*alive)
            return;
        m_removing = false;
        done(result);
        reload();
    });
}

void HealthModel::removeReport(const QString &key)
{
    if (!*m_alive || !m_services.store || m_removing || key.isEmpty())
        return;
    QString day;
    for (const QVariant &row : m_blood.value(QStringLiteral("reports")).toList())
        if (row.toMap().value(QStringLiteral("key")).toString() == key)
            day = row.toMap().value(QStringLiteral("date")).toString();
    runEdit(
        [key](HealthStore &store) {
            Edit out;
            const auto removed = store.change([&](HealthEdit &e) { return e.removeReport(key, &out.markers); });
            if (!removed) {
                // Not saved: the results go back, so what shows is what the file holds.
                const QList<LabMarker> taken = out.markers;
                (void)store.change([&](HealthEdit &e) { return e.restoreMarkers(taken); });
                out.saved = std::unexpected(removed.error());
            }
            return out;
        },
        [this, day](const Edit &result) {
            if (!result.saved) {
                m_removed.clear();
                setRemoval(QStringLiteral("The report's values couldn't be removed: %1. They're all still here.")
                               .arg(result.saved.error()),
                           false, true);
                return;
            }
            m_removed = result.markers;
            m_removedMeal.reset();
            m_removedDay = day;
            const int n = int(result.markers.size());
            setRemoval(QStringLiteral("Removed %1 %2 of the report of %3. The file stays where it is.")
                           .arg(n)
                           .arg(n == 1 ? QStringLiteral("value") : QStringLiteral("values"))
                           .arg(day.isEmpty() ? QStringLiteral("that day") : day),
                       n > 0, false);
        });
}

void HealthModel::runMealEdit(std::function<MealEdit(food::MealStore &)> edit, std::function<void(const MealEdit &)> done)
{
    m_removing = true;
    Q_EMIT removalChanged();
    const std::function<food::MealStore &()> meals = m_services.meals;
    m_mealEdits.removeIf([](const QFuture<MealEdit> &work) { return work.isFinished(); });
    QFuture<MealEdit> work = QtConcurrent::run([meals, edit = std::move(edit)] { return edit(meals()); });
    m_mealEdits << work;
    const std::shared_ptr<bool> alive = m_alive;
    work.then(this, [this, alive, done = std::move(done)](const MealEdit &result) {
        if (!*alive)
            return;
        m_removing = false;
        done(result);
        reload();
    });
}

void HealthModel::removeMeal(const QString &id)
{
    const QUuid uuid(id);
    if (!*m_alive || !m_services.meals || m_removing || uuid.isNull())
        return;
    Trash *trash = m_services.trash;
    runMealEdit(
        [uuid, trash](food::MealStore &meals) {
            MealEdit out;
            const auto removed = food::removeMeal(meals, trash, uuid);
            if (!removed)
                out.saved = std::unexpected(removed.error());
            else
                out.removed = *removed;
            return out;
        },
        [this](const MealEdit &result) {
            m_removed.clear();
            if (!result.saved) {
                m_removedMeal.reset();
                setRemoval(QStringLiteral("The meal couldn't be removed: %1. It's still here.").arg(result.saved.error()),
                           false, true);
                return;
            }
            m_removedMeal = result.removed;
            if (!m_removedMeal) {
                setRemoval(QStringLiteral("That meal was already gone."), false, false);
                return;
            }
            const QString title = m_removedMeal->meal.title.isEmpty() ? food::kindTitle(m_removedMeal->meal.kind)
                                                                      : m_removedMeal->meal.title;
            setRemoval(QStringLiteral("Removed \u201c%1\u201d from today's meals%2.")
                           .arg(title, m_removedMeal->photo ? QStringLiteral(", its photo to the Trash") : QString()),
                       true, false);
        });
}

void HealthModel::undoRemoval()
{
    if (*m_alive && m_services.meals && !m_removing && m_removedMeal) {
        const food::RemovedMeal removed = *std::exchange(m_removedMeal, std::nullopt);
        Trash *trash = m_services.trash;
        runMealEdit(
            [removed, trash](food::MealStore &meals) {
                MealEdit out;
                out.saved = food::putBack(meals, trash, removed);
                out.removed = removed;
                return out;
            },
            [this](const MealEdit &result) {
                if (!result.saved)
                    setRemoval(QStringLiteral("The meal couldn't be put back: %1.").arg(result.saved.error()), false, true);
                else
                    setRemoval(QStringLiteral("The meal is back."), false, false);
            });
        return;
    }
    if (!*m_alive || !m_services.store || m_removing || m_removed.isEmpty())
        return;
    const QList<LabMarker> markers = std::exchange(m_removed, {});
    runEdit(
        [markers](HealthStore &store) {
            Edit out;
            out.markers = markers;
            const auto restored = store.change([&](HealthEdit &e) { return e.restoreMarkers(markers); });
            if (!restored)
                out.saved = std::unexpected(restored.error());
            return out;
        },
        [this](const Edit &result) {
            const int n = int(result.markers.size());
            const QString values = n == 1 ? QStringLiteral("value is") : QStringLiteral("%1 values are").arg(n);
            if (!result.saved)
                setRemoval(QStringLiteral("The report's %1 back, but couldn't be saved: %2. Mivel saves them with "
                                          "the next change.")
                               .arg(values, result.saved.error()),
                           false, true);
            else
                setRemoval(QStringLiteral("The report's %1 back.").arg(values), false, false);
        });
}

void HealthModel::dismissRemoval()
{
    m_removed.clear();
    m_removedMeal.reset();
    setRemoval(QString(), false, false);
}

void HealthModel::waitForReload()
{
    for (auto &work : m_windDownSaves)
        work.waitForFinished();
    for (QFuture<Edit> &work : m_edits)
        work.waitForFinished();
    for (QFuture<MealEdit> &work : m_mealEdits)
        work.waitForFinished();
    for (QFuture<std::shared_ptr<Snapshot>> &work : m_works)
        work.waitForFinished();
    for (QFuture<void> &work : m_frees)
        work.waitForFinished();
}

void HealthModel::shutDown()
{
    *m_alive = false;
    m_settle.stop();
    waitForReload();
    m_works.clear();
    m_edits.clear();
    m_mealEdits.clear();
    m_windDownSaves.clear();
    if (m_running > 0) {
        m_running = 0;
        Q_EMIT reloadingChanged();
    }
}

void HealthModel::setRange(int days)
{
    const int range = rangeOf(days);
    if (m_services.settings)
        m_services.settings->setValue(QString::fromLatin1(kRangeKey), range);
    if (range == m_range)
        return;
    m_range = range;
    Q_EMIT rangeChanged();
    updateMarks();
    reload();
}

void HealthModel::setOnScreen(bool onScreen)
{
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    Q_EMIT onScreenChanged();
    if (m_onScreen && m_stale)
        reload();
}

void HealthModel::storeChanged()
{
    QPointer<HealthModel> self(this);
    const std::shared_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(this, [self, alive] {
        if (!self || !*alive)
            return;
        if (self->m_onScreen)
            self->m_settle.start();
        else
            self->m_stale = true;
    }, Qt::QueuedConnection);
}

bool HealthModel::canSync() const
{
    return m_services.sync && m_services.wearables && !m_services.wearables().isEmpty();
}

void HealthModel::wearablesChanged()
{
    const bool can = canSync();
    if (m_couldSync == can)
        return;
    m_couldSync = can;
    Q_EMIT syncChanged();
}

void HealthModel::openSettings()
{
    if (m_services.openSettings)
        m_services.openSettings();
}

void HealthModel::syncWearables()
{
    if (!*m_alive || m_syncing || !canSync())
        return;
    m_syncing = true;
    (void)runSync();
}

int HealthModel::holdBusy(const QString &text)
{
    const int hold = ++m_nextHold;
    m_busy.append({hold, text});
    Q_EMIT syncChanged();
    return hold;
}

void HealthModel::updateBusy(int hold, const QString &text)
{
    for (auto &held : m_busy)
        if (held.first == hold && held.second != text) {
            held.second = text;
            Q_EMIT syncChanged();
        }
}

void HealthModel::releaseBusy(int hold)
{
    const auto before = m_busy.size();
    m_busy.removeIf([hold](const std::pair<int, QString> &held) { return held.first == hold; });
    if (m_busy.size() != before)
        Q_EMIT syncChanged();
}

void HealthModel::setMessage(const QString &text, bool failed)
{
    if (m_message == text && m_failed == failed)
        return;
    m_message = text;
    m_failed = failed;
    Q_EMIT syncChanged();
}

void HealthModel::setReading(const std::optional<DropReading> &reading)
{
    if (m_reading == reading)
        return;
    m_reading = reading;
    Q_EMIT readingChanged();
}

void HealthModel::makeDoctorSummary()
{
    if (!*m_alive || m_summarizing || !m_services.doctorSummary)
        return;
    m_summarizing = true;
    (void)runDoctorSummary(QString());
}

void HealthModel::saveDoctorSummaryTo(const QUrl &file)
{
    if (!*m_alive || m_summarizing || !m_services.doctorSummary || !file.isLocalFile() || file.toLocalFile().isEmpty())
        return;
    m_summarizing = true;
    (void)runDoctorSummary(file.toLocalFile());
}

QCoro::Task<void> HealthModel::runDoctorSummary(QString path)
{
    const std::shared_ptr<bool> alive = m_alive;
    QPointer<HealthModel> self(this);
    const int hold = holdBusy(QString::fromUtf8("Making your summary for the doctor\u2026"));
    auto making = m_services.doctorSummary(path);
    const std::expected<QString, QString> made = co_await std::move(making);
    if (!*alive || !self)
        co_return;
    m_summarizing = false;
    releaseBusy(hold);
    QString text;
    bool failed = false;
    if (!made) {
        // Nothing was written: said in an alert the user answers, not in the passing line.
        m_alert = made.error().isEmpty() ? QString::fromUtf8("The summary for your doctor couldn't be saved.") : made.error();
        Q_EMIT alertChanged();
        co_return;
    } else {
        // The reply: {"saved": path, "not_opened"?: why it didn't open}, or {"cancelled": true}
        // when the user closed the chooser (nothing to say).
        const QJsonObject reply = QJsonDocument::fromJson(made->toUtf8()).object();
        if (reply.value(QLatin1String("cancelled")).toBool())
            co_return;
        if (reply.value(QLatin1String("unavailable")).toBool()) {
            Q_EMIT doctorPickerUnavailable(reply.value(QLatin1String("name")).toString(),
                                           QUrl::fromLocalFile(reply.value(QLatin1String("folder")).toString()));
            co_return;
        }
        const QString saved = reply.value(QLatin1String("saved")).toString();
        failed = saved.isEmpty();
        text = saved.isEmpty() ? QString::fromUtf8("The summary for your doctor couldn't be saved.")
                               : QString::fromUtf8("Your summary for the doctor is saved as %1.").arg(saved);
        const QString notOpened = reply.value(QLatin1String("not_opened")).toString();
        if (!saved.isEmpty() && !notOpened.isEmpty())
            text += QString::fromUtf8(" It didn't open: %1.").arg(notOpened);
    }
    setMessage(text, failed);
}

void HealthModel::dismissAlert()
{
    if (m_alert.isEmpty())
        return;
    m_alert.clear();
    Q_EMIT alertChanged();
}

void HealthModel::land(bool meal)
{
    reload();
    ++(meal ? m_mealLanded : m_landed);
    Q_EMIT landedChanged();
}

QCoro::Task<void> HealthModel::runSync()
{
    const std::shared_ptr<bool> alive = m_alive;
    QPointer<HealthModel> self(this);
    QStringList results;
    bool failed = false;
    const int hold = holdBusy(QStringLiteral("Syncing\u2026"));
    // One after the other, never together; a failure doesn't stop the next one.
    const QStringList names = m_services.wearables();
    for (const QString &name : names) {
        QCoro::Task<std::expected<int, QString>> syncing = m_services.sync(name);
        const std::expected<int, QString> done = co_await std::move(syncing);
        if (!*alive || !self)
            co_return;
        results << (done ? name + u' ' + QString::number(*done) + QStringLiteral(" values")
                         : name + QStringLiteral(": ") + done.error());
        failed = failed || !done;
    }
    m_syncing = false;
    m_message = results.join(QStringLiteral(" \u00b7 "));
    m_failed = failed;
    releaseBusy(hold);
    Q_EMIT syncChanged();
    reload();
}

QString HealthModel::valueText(const QString &kind, double value) const
{
    for (const MetricKindInfo &k : metricKinds())
        if (QLatin1String(k.key) == kind)
            return health::valueText(k.kind, value);
    return numberText(value);
}

} // namespace mivel::health

namespace mivel::health {

QVariantMap HealthModel::chart() const
{
    return {{QStringLiteral("recoveries"), int(m_chart.recovery.size())},
            {QStringLiteral("shown"), m_chart.recovery.size() >= kChartLeastRecoveries},
            {QStringLiteral("colours"), strainChartColours()}};
}

QVariantMap HealthModel::chartGeometry(double width) const
{
    return strainChartGeometry(m_chart, width);
}

QVariantMap HealthModel::chartHover(double width, double x) const
{
    return strainChartHover(m_chart, width, x);
}

QVariant HealthModel::glucoseSnap(double width, double x) const
{
    const std::optional<QDateTime> date = m_glucose.snap(width, x);
    return date ? QVariant(*date) : QVariant();
}

double HealthModel::glucoseX(double width, const QVariant &date) const
{
    const QDateTime at = date.toDateTime();
    return at.isValid() ? m_glucose.xOf(width, at) : std::nan("");
}

QVariantMap HealthModel::glucoseBubble(const QVariant &date) const
{
    return m_glucose.bubble(date.toDateTime(), m_zone, QLocale());
}

QVariantMap HealthModel::softLine(const QVariantList &values, int dayCount, double width, double height) const
{
    QList<double> numbers;
    for (const QVariant &v : values)
        numbers << v.toDouble();
    return health::softLine(numbers, dayCount, width, height);
}

QVariantMap HealthModel::windDown() const
{
    QString label;
    if (m_windDownUid)
        label = QStringLiteral("Reminder set");
    else if (m_windDownAt)
        label = QStringLiteral("Remind me at ") + m_windDownTime;
    return {{QStringLiteral("available"), m_windDownAt.has_value()},
            {QStringLiteral("label"), label},
            {QStringLiteral("set"), m_windDownUid.has_value()},
            {QStringLiteral("saving"), m_windDownSaving},
            {QStringLiteral("problem"), m_windDownProblem}};
}

void HealthModel::remindWindDown(const QString &notes)
{
    if (!*m_alive || m_windDownSaving || m_windDownUid || !m_windDownAt)
        return;
    // A card shown since yesterday offers yesterday's evening: read the day again instead of
    // saving a reminder that is long past.
    if (m_services.now().toTimeZone(m_zone).date() != m_windDownAt->toTimeZone(m_zone).date()) {
        reload();
        return;
    }
    if (!m_services.settings) {
        m_windDownProblem = QStringLiteral("Reminders can't be saved from here.");
        Q_EMIT windDownChanged();
        return;
    }
    m_windDownSaving = true;
    m_windDownProblem.clear();
    Q_EMIT windDownChanged();
    const SettingsStore *settings = m_services.settings;
    // The time the card showed, also when pressed a minute after it.
    const QDateTime at = *m_windDownAt;
    const QTimeZone zone = m_zone;
    m_windDownSaves.removeIf([](const auto &work) { return work.isFinished(); });
    QFuture<std::expected<WindDownSaved, QString>> work =
        QtConcurrent::run([settings, at, notes, zone] { return saveWindDown(*settings, at, notes, zone); });
    m_windDownSaves << work;
    const std::shared_ptr<bool> alive = m_alive;
    work.then(this, [this, alive](const std::expected<WindDownSaved, QString> &saved) {
        if (!*alive)
            return;
        m_windDownSaving = false;
        if (saved)
            m_windDownUid = saved->uid;
        else
            m_windDownProblem = saved.error();
        Q_EMIT windDownChanged();
    });
}

QString HealthModel::trainingText(const QString &format, double value) const
{
    return trainingNumberText(format, value);
}

void HealthModel::setHolding(bool holding)
{
    if (holding == m_holding)
        return;
    m_holding = holding;
    Q_EMIT holdingChanged();
}

} // namespace mivel::health
