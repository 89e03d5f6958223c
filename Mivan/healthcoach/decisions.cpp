#include "healthcoach/decisions.h"

#include "app/log.h"
#include "app/settingsstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <cmath>

namespace mivel::health {
namespace {

constexpr qint64 kEpoch2001 = 978307200; // Unix seconds at 2001-01-01 00:00 UTC
constexpr qsizetype kLearnedFrom = 30;

// Every log's read, append and write goes through this one lock.
QMutex &recordLock()
{
    static QMutex lock;
    return lock;
}

bool isTraining(Movement m)
{
    return m == Movement::Gym || m == Movement::Run || m == Movement::Cycling || m == Movement::Swim
           || m == Movement::Walk;
}

QJsonArray storedArray(const SettingsStore &settings, bool *unreadable = nullptr)
{
    const QString text = settings.stringValue(QLatin1String(DecisionLog::kKey));
    if (unreadable)
        *unreadable = false;
    if (text.isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray()) {
        if (unreadable)
            *unreadable = true;
        return {};
    }
    return document.array();
}

// Writes the answers as the stored list; the store's write error, if any.
std::expected<void, QString> storeArray(SettingsStore &settings, const QJsonArray &array)
{
    settings.setValue(QLatin1String(DecisionLog::kKey), QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    settings.sync();
    if (const QString failure = settings.writeError(); !failure.isEmpty())
        return std::unexpected(failure);
    return {};
}

} // namespace

std::optional<QDateTime> momentSince2001(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = value.toDouble();
    // Years 1 to 9999 at most; NaN and infinities fail the comparison.
    if (!(std::abs(seconds) < 2.5e11))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)) + kEpoch2001 * 1000, QTimeZone::utc());
}

double secondsSince2001(const QDateTime &when)
{
    return double(when.toMSecsSinceEpoch() - kEpoch2001 * 1000) / 1000.0;
}

QJsonObject Decision::toJson() const
{
    return QJsonObject{{QStringLiteral("date"), secondsSince2001(date)},
                       {QStringLiteral("activity"), UserProfile::rawValue(activity)},
                       {QStringLiteral("window"), UserProfile::rawValue(window)},
                       {QStringLiteral("accepted"), accepted},
                       {QStringLiteral("auto"), automatic}};
}

std::optional<Decision> Decision::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto date = momentSince2001(o.value(u"date"));
    const auto activity = UserProfile::movementFromRaw(o.value(u"activity").toString());
    const auto window = UserProfile::windowFromRaw(o.value(u"window").toString());
    const QJsonValue accepted = o.value(u"accepted");
    const QJsonValue automatic = o.value(u"auto");
    if (!date || !activity || !window || !accepted.isBool() || !automatic.isBool())
        return std::nullopt;
    return Decision{*date, *activity, *window, accepted.toBool(), automatic.toBool()};
}

int Decision::weekCount(const QList<Decision> &decisions, const CoachClock &clock)
{
    const QDate today = clock.now.toTimeZone(clock.zone).date();
    const int back = (today.dayOfWeek() - int(clock.firstDayOfWeek) + 7) % 7;
    const QDate weekStart = today.addDays(-back);
    const QDate weekEnd = weekStart.addDays(7);
    return int(std::ranges::count_if(decisions, [&](const Decision &d) {
        const QDate day = d.date.toTimeZone(clock.zone).date();
        return d.accepted && isTraining(d.activity) && day >= weekStart && day < weekEnd;
    }));
}

int Decision::tally(Movement activity, const QList<Decision> &decisions)
{
    int sum = 0;
    for (const Decision &d : decisions)
        if (d.activity == activity)
            sum += d.accepted ? 2 : -1;
    return sum;
}

MoveWindow Decision::learnedWindow(const UserProfile &profile, const QList<Decision> &decisions)
{
    std::array<int, UserProfile::kAllWindows.size()> counts{};
    for (qsizetype i = std::max<qsizetype>(0, decisions.size() - kLearnedFrom); i < decisions.size(); ++i)
        if (decisions[i].accepted)
            ++counts[std::size_t(decisions[i].window)];
    const int best = *std::ranges::max_element(counts);
    if (best < 2)
        return profile.preferredWindow;
    if (counts[std::size_t(profile.preferredWindow)] == best)
        return profile.preferredWindow;
    for (MoveWindow w : UserProfile::kAllWindows)
        if (counts[std::size_t(w)] == best)
            return w;
    return profile.preferredWindow;
}

DecisionLog::DecisionLog(SettingsStore &settings)
    : m_settings(settings)
{
}

QList<Decision> DecisionLog::load() const
{
    QList<Decision> decisions;
    qsizetype skipped = 0;
    for (const QJsonValue &element : storedArray(m_settings)) {
        if (auto d = Decision::fromJson(element))
            decisions << *d;
        else
            ++skipped;
    }
    if (skipped > 0)
        logLine(QStringLiteral("%1 of the stored movement answers couldn't be read and were passed over").arg(skipped));
    return decisions;
}

std::expected<void, QString> DecisionLog::record(const Decision &decision)
{
    const QMutexLocker locker(&recordLock());
    bool unreadable = false;
    QJsonArray array = storedArray(m_settings, &unreadable);
    if (unreadable) {
        // Never written over: the old value stays under a name of its own.
        const QString aside = QLatin1String(kKey) + QStringLiteral(".unreadable-")
                              + QString::number(QDateTime::currentMSecsSinceEpoch());
        m_settings.setValue(aside, m_settings.stringValue(QLatin1String(kKey)));
        logLine(QStringLiteral("The stored movement answers weren't a list; kept aside as %1").arg(aside));
    }
    array.append(decision.toJson());
    while (array.size() > kMost)
        array.removeFirst();
    return storeArray(m_settings, array);
}

std::expected<void, QString> DecisionLog::withdraw(const Decision &decision)
{
    const QMutexLocker locker(&recordLock());
    bool unreadable = false;
    QJsonArray array = storedArray(m_settings, &unreadable);
    if (unreadable)
        return {}; // nothing of it can be told apart; kept as it is
    const QJsonObject wanted = decision.toJson();
    for (qsizetype i = array.size() - 1; i >= 0; --i) {
        if (array.at(i).toObject() != wanted)
            continue;
        array.removeAt(i);
        return storeArray(m_settings, array);
    }
    return {};
}

bool DecisionLog::declinedOn(const CoachClock &clock) const
{
    const QDate today = clock.now.toTimeZone(clock.zone).date();
    return std::ranges::any_of(load(), [&](const Decision &d) {
        return !d.accepted && !d.automatic && d.date.toTimeZone(clock.zone).date() == today;
    });
}

bool DecisionLog::shouldOfferAuto(const QList<Decision> &decisions) const
{
    if (m_settings.boolValue(QLatin1String(UserProfile::kAutoKey))
        || m_settings.boolValue(QLatin1String(UserProfile::kAutoOfferedKey)))
        return false;
    return std::ranges::count_if(decisions, [](const Decision &d) { return d.accepted && !d.automatic; }) > 2;
}

} // namespace mivel::health
