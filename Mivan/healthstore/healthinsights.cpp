#include "healthstore/healthinsights.h"

#include "app/settingsstore.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mivel::health {

QList<LifeFinding> beyondHealth(const QList<LifeFinding> &findings)
{
    const auto work = [](DayFeature f) {
        return f == DayFeature::Focus || f == DayFeature::Meetings || f == DayFeature::LateScreen
            || f == DayFeature::MacHours || f == DayFeature::LateMeetings;
    };
    QList<LifeFinding> kept;
    for (const LifeFinding &f : findings)
        if (f.family != QLatin1String("health") || work(f.driver) || work(f.outcome))
            kept << f;
    return kept;
}
namespace {

constexpr auto kWarningTint = "#F97316";
constexpr auto kGoodTint = "#22C55E";
constexpr auto kBadTint = "#F97316";
constexpr auto kNeutralTint = "#8B5CF6";
constexpr auto kLowTint = "#EF4444";
constexpr auto kWarningSymbol = "exclamationmark.heart.fill";
constexpr qsizetype kPhoneFindings = 5;

QVariantMap findingMap(const LifeFinding &finding)
{
    QVariantMap map{{QStringLiteral("id"), finding.id},         {QStringLiteral("title"), finding.title},
                    {QStringLiteral("advice"), finding.advice}, {QStringLiteral("basis"), finding.basis},
                    {QStringLiteral("symbol"), finding.symbol},
                    {QStringLiteral("tier"), finding.tier == Confidence::High ? QStringLiteral("high")
                                                                               : QStringLiteral("medium")}};
    if (finding.good)
        map.insert(QStringLiteral("good"), *finding.good);
    map.insert(QStringLiteral("withMean"), finding.withMean);
    map.insert(QStringLiteral("withoutMean"), finding.withoutMean);
    map.insert(QStringLiteral("withCount"), finding.withCount);
    map.insert(QStringLiteral("withoutCount"), finding.withoutCount);
    map.insert(QStringLiteral("outcome"), featureName(finding.outcome));
    return map;
}

QVariantList mapsOf(const QList<LifeFinding> &findings)
{
    QVariantList list;
    for (const LifeFinding &finding : findings)
        list.append(findingMap(finding));
    return list;
}

qint64 dayStart(const QDateTime &now)
{
    return now.toLocalTime().date().startOfDay().toSecsSinceEpoch();
}

// "brief.health.shown": finding id to the day it was last shown; only numbers count.
QHash<QString, double> shownDays(const SettingsStore &settings)
{
    QHash<QString, double> shown;
    const std::optional<QVariant> stored = settings.object(QLatin1String(HealthInsights::kBriefShownKey));
    if (!stored || stored->typeId() != QMetaType::QVariantMap)
        return shown;
    const QVariantMap map = stored->toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QVariant &value = it.value();
        const bool number = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
                            value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::UInt ||
                            value.typeId() == QMetaType::ULongLong;
        if (!number || !std::isfinite(value.toDouble()))
            return {}; // not a dictionary of numbers: read as none
        shown.insert(it.key(), value.toDouble());
    }
    return shown;
}

} // namespace

HealthInsights::Engines HealthInsights::standardEngines()
{
    Engines engines;
    engines.forecast = [](const QList<LifeDay> &days) { return RecoveryForecast::forecast(forecastDays(days)); };
    return engines;
}

HealthInsights::HealthInsights(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    m_pending.setSingleShot(true);
    connect(&m_pending, &QTimer::timeout, this, [this] { refreshIfStale(m_services.clock(), 0); });
    m_pool.setMaxThreadCount(1);
    m_pool.setThreadPriority(QThread::LowPriority);
    connect(&m_watcher, &QFutureWatcher<std::pair<InsightResults, QString>>::finished, this, &HealthInsights::finished);
}

HealthInsights::~HealthInsights()
{
    shutDown();
}

void HealthInsights::shutDown()
{
    m_shutDown = true;
    m_pending.stop();
    m_watcher.disconnect(this);
    m_watcher.waitForFinished();
    m_pool.waitForDone();
}

void HealthInsights::scheduleRefresh(Change change)
{
    if (m_shutDown)
        return;
    m_pending.stop();
    if (change == Change::Many) {
        refreshIfStale(m_services.clock(), 0);
        return;
    }
    int delay = kFirstDelaySeconds;
    if (m_updated.isValid()) {
        const qint64 age = m_updated.secsTo(m_services.clock());
        // A clock set back before the last refresh: no recent refresh to wait after.
        if (age >= 0)
            delay = int(std::clamp<qint64>(kDebounceSeconds - age, kFirstDelaySeconds, kDebounceSeconds));
    }
    m_pending.start(std::chrono::seconds(delay));
}

std::optional<int> HealthInsights::pendingDelaySeconds() const
{
    if (!m_pending.isActive())
        return std::nullopt;
    return m_pending.interval() / 1000;
}

void HealthInsights::refreshIfStale(const QDateTime &now, double minimumAgeSeconds)
{
    if (m_shutDown)
        return;
    // An age of 0 always runs, even when the clock went back before the last refresh.
    if (minimumAgeSeconds > 0 && m_updated.isValid() && double(m_updated.msecsTo(now)) / 1000.0 < minimumAgeSeconds)
        return;
    if (m_working) {
        m_again = true;
        return;
    }
    start(now);
}

void HealthInsights::start(const QDateTime &now)
{
    setWorking(true);
    m_startedAt = now;
    const double bar = m_services.confidenceBar ? m_services.confidenceBar(now) : 0.75;
    auto days = m_services.days;
    Engines engines = m_services.engines;
    m_watcher.setFuture(QtConcurrent::run(&m_pool, [days, engines, bar, now] {
        InsightResults results;
        QString noForecast;
        if (days)
            results.days = days(now);
        if (engines.findings)
            results.findings = engines.findings(results.days, bar);
        if (engines.forecast) {
            auto forecast = engines.forecast(results.days);
            if (forecast)
                results.forecast = *forecast;
            else
                noForecast = forecast.error();
        }
        if (engines.warning)
            results.warning = engines.warning(results.days);
        if (engines.sleep)
            results.sleep = engines.sleep(results.days);
        return std::pair{std::move(results), noForecast};
    }));
}

void HealthInsights::finished()
{
    if (m_shutDown)
        return;
    auto [results, noForecast] = m_watcher.result();
    if (m_noForecast != noForecast) {
        m_noForecast = noForecast;
        if (results.forecast == m_results.forecast)
            emit forecastChanged();
    }
    apply(std::move(results), m_services.clock());
    if (m_again) {
        m_again = false;
        setWorking(false);
        refreshIfStale(m_services.clock(), 0);
    } else {
        setWorking(false);
    }
}

void HealthInsights::apply(InsightResults results, const QDateTime &now)
{
    const bool warnedBefore = m_results.warning.has_value();
    // A run that began before the user's answer still heard the old marks: the answers win.
    results.findings = answered(std::move(results.findings));
    if (results.days != m_results.days) {
        m_results.days = std::move(results.days);
        emit daysChanged();
    }
    if (results.findings != m_results.findings) {
        m_results.findings = std::move(results.findings);
        emit findingsChanged();
    }
    if (results.forecast != m_results.forecast) {
        m_results.forecast = std::move(results.forecast);
        emit forecastChanged();
    }
    if (results.warning != m_results.warning) {
        m_results.warning = std::move(results.warning);
        emit warningChanged();
    }
    if (results.sleep != m_results.sleep) {
        m_results.sleep = std::move(results.sleep);
        emit sleepChanged();
    }
    if (m_updated != now) {
        m_updated = now;
        emit updatedChanged();
    }
    const QList<LifeFinding> sure = highConfidenceFindings();
    if (m_services.markShown && !sure.isEmpty()) {
        QStringList ids;
        for (const LifeFinding &finding : sure)
            ids << finding.id;
        m_services.markShown(ids, now);
    }
    if (m_results.warning && !warnedBefore)
        postWarning(m_results.warning->title, m_results.warning->detail, now);
    emit refreshed();
}

void HealthInsights::setWorking(bool working)
{
    if (m_working == working)
        return;
    m_working = working;
    emit workingChanged();
}

void HealthInsights::postWarning(const QString &title, const QString &detail, const QDateTime &now)
{
    if (!m_services.settings || !m_services.post || !m_services.told)
        return;
    const qint64 day = dayStart(now);
    const std::optional<QVariant> told = m_services.settings->object(QLatin1String(kWarningToldKey));
    const bool number = told && (told->typeId() == QMetaType::Double || told->typeId() == QMetaType::Int ||
                                 told->typeId() == QMetaType::LongLong || told->typeId() == QMetaType::UInt ||
                                 told->typeId() == QMetaType::ULongLong);
    if (number && told->toDouble() == double(day))
        return; // one warning notice a day
    HealthQueueNotice notice;
    notice.key = QStringLiteral("health:warning:") + QString::number(day);
    notice.title = title;
    notice.body = detail;
    notice.validUntil = now.toLocalTime().date().addDays(1).startOfDay();
    (void)m_services.post(notice, now);
    if (m_services.told(notice.key))
        m_services.settings->setValue(QLatin1String(kWarningToldKey), day);
}

QList<LifeFinding> HealthInsights::answered(QList<LifeFinding> findings) const
{
    QList<LifeFinding> kept;
    kept.reserve(findings.size());
    for (LifeFinding &finding : findings) {
        const auto answer = m_answers.constFind(finding.id);
        if (answer == m_answers.cend()) {
            kept.append(std::move(finding));
        } else if (*answer) {
            finding.tier = Confidence::High;
            kept.append(std::move(finding));
        }
    }
    return kept;
}

void HealthInsights::setFindings(QList<LifeFinding> findings)
{
    if (findings == m_results.findings)
        return;
    m_results.findings = std::move(findings);
    emit findingsChanged();
}

void HealthInsights::confirmFinding(const QString &id)
{
    if (m_services.answer)
        m_services.answer(id, QString());
    m_answers.insert(id, true);
    setFindings(answered(m_results.findings));
}

void HealthInsights::dismissFinding(const QString &id, const QString &reason)
{
    if (std::find(kNotRightReasons.begin(), kNotRightReasons.end(), reason) == kNotRightReasons.end())
        return;
    if (m_services.answer)
        m_services.answer(id, reason);
    m_answers.insert(id, false);
    setFindings(answered(m_results.findings));
}

void HealthInsights::askAbout(const QStringList &ids)
{
    if (!m_services.ask)
        return;
    QList<LifeFinding> asked;
    for (const LifeFinding &finding : m_results.findings)
        if (ids.contains(finding.id))
            asked.append(finding);
    if (!asked.isEmpty())
        m_services.ask(askAboutText(asked));
}

void HealthInsights::refreshWhenStale()
{
    refreshIfStale(m_services.clock(), kStaleSeconds);
}

int HealthInsights::recordedDays() const
{
    return int(std::count_if(m_results.days.cbegin(), m_results.days.cend(), [](const LifeDay &day) {
        return day.values.contains(DayFeature::Recovery) || day.values.contains(DayFeature::Sleep);
    }));
}

QString askAboutText(const QList<LifeFinding> &findings)
{
    QStringList lines{QStringLiteral("Mivel found these links in my own health and day data:")};
    for (const LifeFinding &finding : findings)
        lines << QStringLiteral("\u2022 ") + finding.title + QStringLiteral(" (") + finding.basis + u')';
    lines << QStringLiteral("What could explain them, and what's one small thing I could try this week? Be practical, "
                            "and say plainly that these are links in my data, not proof of cause.");
    return lines.join(u'\n');
}

QList<LifeFinding> HealthInsights::highConfidenceFindings() const
{
    QList<LifeFinding> sure;
    for (const LifeFinding &finding : m_results.findings)
        if (finding.tier == Confidence::High)
            sure.append(finding);
    return sure;
}

QList<LifeFinding> HealthInsights::mediumConfidenceFindings() const
{
    QList<LifeFinding> maybe;
    for (const LifeFinding &finding : m_results.findings)
        if (finding.tier == Confidence::Medium)
            maybe.append(finding);
    return maybe;
}

std::optional<HealthNote> HealthInsights::briefNote(const QDateTime &now)
{
    if (const auto &warning = m_results.warning) {
        return HealthNote{warning->title,
                          warning->signs.join(QStringLiteral(" · ")) + QStringLiteral(" — against your last month."),
                          QString::fromLatin1(kWarningSymbol), QString::fromLatin1(kWarningTint)};
    }
    const QList<LifeFinding> sure = highConfidenceFindings();
    if (sure.isEmpty() || !m_services.settings)
        return std::nullopt;
    QHash<QString, double> shown = shownDays(*m_services.settings);
    qsizetype picked = 0;
    double least = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < sure.size(); ++i) {
        const double at = shown.value(sure[i].id, 0);
        if (at < least) {
            least = at;
            picked = i;
        }
    }
    const LifeFinding &finding = sure[picked];
    const double day = double(dayStart(now));
    if (shown.value(finding.id, 0) != day) {
        shown.insert(finding.id, day);
        QVariantMap stored;
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            stored.insert(it.key(), it.value());
        m_services.settings->setValue(QLatin1String(kBriefShownKey), stored);
    }
    const bool bad = finding.good.has_value() && !*finding.good;
    return HealthNote{finding.title, bad ? finding.advice : finding.basis, finding.symbol,
                      QString::fromLatin1(bad ? kBadTint : kGoodTint)};
}

std::optional<HealthNote> HealthInsights::tomorrowNote() const
{
    const auto &forecast = m_results.forecast;
    if (!forecast)
        return std::nullopt;
    QString detail = QStringLiteral("A usual morning ahead");
    if (!forecast->tips.isEmpty())
        detail = forecast->tips.first();
    else if (!forecast->drivers.isEmpty())
        detail = forecast->drivers.first();
    const int value = forecast->value;
    const char *tint = value >= 67 ? kGoodTint : value >= 34 ? kWarningTint : kLowTint;
    return HealthNote{QStringLiteral("Tomorrow's recovery: about ") + QString::number(value), detail + u'.',
                      QStringLiteral("sunrise.fill"), QString::fromLatin1(tint)};
}

QList<InsightItem> HealthInsights::phoneInsights() const
{
    QList<InsightItem> items;
    if (const auto &warning = m_results.warning)
        items.append({QStringLiteral("warning"), warning->title, warning->detail, QStringLiteral("Against your last month"),
                      QString::fromLatin1(kWarningSymbol), QString::fromLatin1(kWarningTint)});
    const QList<LifeFinding> sure = highConfidenceFindings();
    for (qsizetype i = 0; i < std::min(kPhoneFindings, sure.size()); ++i) {
        const LifeFinding &f = sure[i];
        const char *tint = !f.good ? kNeutralTint : *f.good ? kGoodTint : kBadTint;
        items.append({f.id, f.title, f.advice, f.basis, f.symbol, QString::fromLatin1(tint)});
    }
    return items;
}

QVariantList HealthInsights::sureFindingsList() const
{
    return mapsOf(highConfidenceFindings());
}

QVariantList HealthInsights::maybeFindingsList() const
{
    return mapsOf(mediumConfidenceFindings());
}

QVariantMap HealthInsights::forecastMap() const
{
    const auto &forecast = m_results.forecast;
    if (!forecast)
        return {};
    return {{QStringLiteral("value"), forecast->value},
            {QStringLiteral("range"), forecast->range},
            {QStringLiteral("drivers"), forecast->drivers},
            {QStringLiteral("tips"), forecast->tips},
            {QStringLiteral("basis"), forecast->basis}};
}

QVariantMap HealthInsights::warningMap() const
{
    const auto &warning = m_results.warning;
    if (!warning)
        return {};
    return {{QStringLiteral("signs"), warning->signs},
            {QStringLiteral("title"), warning->title},
            {QStringLiteral("detail"), warning->detail}};
}

QVariantMap HealthInsights::sleepMap() const
{
    const auto &sleep = m_results.sleep;
    if (!sleep)
        return {};
    return {{QStringLiteral("need"), sleep->need},
            {QStringLiteral("personal"), sleep->personal},
            {QStringLiteral("debt"), sleep->debt},
            {QStringLiteral("nights"), sleep->nights}};
}

} // namespace mivel::health
