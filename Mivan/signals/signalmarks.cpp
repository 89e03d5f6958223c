#include "signals/signalmarks.h"

#include "app/environment.h"
#include "app/log.h"
#include "app/settingsstore.h"

#include <QDir>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QTimeZone>
#include <QVariantMap>

#include <algorithm>

namespace mivel {
namespace {

constexpr auto kDoneKey = "promises.done";
constexpr auto kNotMineKey = "promises.notMine";
constexpr auto kCutoffKey = "promises.legacyCutoff";
constexpr auto kNudgesKey = "nudges.used";
constexpr int kNudgesADay = 2;
constexpr qint64 kWeekSeconds = 7 * 24 * 3600;

bool settles(const SignalMarks::Mark &mark)
{
    return mark.done || mark.reason.has_value();
}

bool coversAt(const SignalMarks::Mark &mark, const QDateTime &at)
{
    return at <= mark.at.addSecs(SignalMarks::kCoverSeconds);
}

template<class T>
void keepNewest(QList<T> &list, int most)
{
    if (list.size() > most)
        list.remove(0, list.size() - most);
}

} // namespace

// ---- the state ------------------------------------------------------------------------

void SignalMarks::State::record(const Mark &mark)
{
    marks.removeIf([&](const Mark &m) { return m.kind == mark.kind && m.key == mark.key; });
    marks.append(mark);
    keepNewest(marks, kMostMarks);
}

std::optional<SignalMarks::Mark> SignalMarks::State::latestMark(SignalKind kind, const QString &key) const
{
    for (auto it = marks.crbegin(); it != marks.crend(); ++it)
        if (it->kind == kind && it->key == key)
            return *it;
    return std::nullopt;
}

SignalMarks::FeedbackCounts SignalMarks::State::feedbackCounts(SignalKind kind, const QDateTime &since) const
{
    QSet<QString> shownKeys;
    for (const Shown &s : shown)
        if (s.kind == kind && s.at >= since)
            shownKeys.insert(s.key);
    QSet<QString> wrongKeys;
    for (const Mark &m : marks)
        if (m.kind == kind && shownKeys.contains(m.key)
            && (m.reason == NotRight::WrongPerson || m.reason == NotRight::NotReal))
            wrongKeys.insert(m.key);
    return FeedbackCounts{int(shownKeys.size()), int(wrongKeys.size())};
}

// ---- the store ------------------------------------------------------------------------

QString SignalMarks::defaultFile()
{
    return QDir(dataFolder()).filePath(QLatin1String(kFileName));
}

namespace {
std::optional<QString> swept(std::optional<QString> file)
{
    if (file)
        sweepInterruptedSaves(*file);
    return file;
}
} // namespace

SignalMarks::SignalMarks(std::optional<QString> file, SettingsStore *settings, std::function<QDateTime()> now)
    : m_store(swept(std::move(file)), State{})
    , m_settings(settings)
    , m_now(std::move(now))
{
}

void SignalMarks::saveNow()
{
    // A failed save is logged by the store; the marks stay in memory and the next save writes them all.
    (void)m_store.save();
}

std::expected<void, QString> SignalMarks::record(const Mark &mark)
{
    if (!mark.at.isValid()) {
        logLine(QStringLiteral("signal marks: a mark without a time was not recorded"));
        return std::unexpected(QStringLiteral("The mark has no time."));
    }
    m_store.modify([&](State &state) { state.record(mark); });
    return m_store.save();
}

std::expected<void, QString> SignalMarks::markDone(SignalKind kind, const QString &key, const QString &place)
{
    return record(Mark{kind, key, now(), true, false, std::nullopt, place});
}

void SignalMarks::markConfirmed(SignalKind kind, const QString &key, const QString &place)
{
    (void)record(Mark{kind, key, now(), false, true, std::nullopt, place});
}

void SignalMarks::markShown(SignalKind kind, const QStringList &keys, const QDateTime &at)
{
    if (!at.isValid() || keys.isEmpty())
        return;
    // Checked and appended in one hold of the lock, so two callers never add the same key twice.
    const bool added = m_store.modify([&](State &state) {
        QStringList fresh;
        for (const QString &key : keys) {
            const bool seen = std::any_of(state.shown.cbegin(), state.shown.cend(),
                                          [&](const Shown &s) { return s.kind == kind && s.key == key; });
            if (!seen)
                fresh.append(key);
        }
        for (const QString &key : std::as_const(fresh))
            state.shown.append(Shown{kind, key, at});
        keepNewest(state.shown, kMostShown);
        return !fresh.isEmpty();
    });
    if (added)
        saveNow();
}

bool SignalMarks::takeBack(const Mark &recorded, const std::optional<Mark> &previous)
{
    const bool taken = m_store.modify([&](State &state) {
        const std::optional<Mark> latest = state.latestMark(recorded.kind, recorded.key);
        if (!latest || *latest != recorded)
            return false;
        state.marks.removeIf([&](const Mark &m) { return m.kind == recorded.kind && m.key == recorded.key; });
        if (previous && previous->kind == recorded.kind && previous->key == recorded.key)
            state.record(*previous);
        return true;
    });
    if (taken)
        saveNow();
    return taken;
}

std::optional<SignalMarks::Mark> SignalMarks::latestMark(SignalKind kind, const QString &key) const
{
    return m_store.read([&](const State &state) { return state.latestMark(kind, key); });
}

bool SignalMarks::isSettled(SignalKind kind, const QString &key) const
{
    if (kind == SignalKind::Promise && m_settings && legacyListed(key, *m_settings))
        return true;
    const std::optional<Mark> mark = latestMark(kind, key);
    return mark && settles(*mark);
}

std::optional<SignalMarks::Mark> SignalMarks::promiseMark(const QString &key, const QString &legacyKey,
                                                          const QDateTime &at) const
{
    return m_store.read([&](const State &state) -> std::optional<Mark> {
        if (std::optional<Mark> mark = state.latestMark(SignalKind::Promise, key); mark && coversAt(*mark, at))
            return mark;
        if (legacyKey != key)
            if (std::optional<Mark> mark = state.latestMark(SignalKind::Promise, legacyKey); mark && coversAt(*mark, at))
                return mark;
        return std::nullopt;
    });
}

bool SignalMarks::isPromiseSettled(const QString &key, const QString &legacyKey, const QDateTime &at) const
{
    if (m_settings && legacySettled(legacyKey, at, *m_settings, now()))
        return true;
    const std::optional<Mark> mark = promiseMark(key, legacyKey, at);
    return mark && settles(*mark);
}

bool SignalMarks::isPlaceMuted(SignalKind kind, const QString &place) const
{
    if (place.isEmpty())
        return false;
    const auto count = m_store.read([&](const State &state) {
        return std::count_if(state.marks.cbegin(), state.marks.cend(), [&](const Mark &m) {
            return m.kind == kind && m.place == place && m.reason == NotRight::DontCare;
        });
    });
    return count >= 2;
}

double SignalMarks::confidenceBar(SignalKind kind, const QDateTime &now) const
{
    const QDateTime since = now.addSecs(-kFeedbackSeconds);
    const FeedbackCounts counts = m_store.read([&](const State &state) { return state.feedbackCounts(kind, since); });
    if (counts.shown > 7 && double(counts.wrong) / double(counts.shown) > 0.2)
        return 0.85;
    return 0.75;
}

bool SignalMarks::legacyListed(const QString &key, SettingsStore &settings)
{
    for (const char *list : {kDoneKey, kNotMineKey}) {
        const std::optional<QVariant> stored = settings.object(QLatin1String(list));
        if (!stored)
            continue;
        if (stored->typeId() != QMetaType::QVariantList && stored->typeId() != QMetaType::QStringList)
            continue;
        for (const QVariant &item : stored->toList())
            if (item.typeId() == QMetaType::QString && item.toString() == key)
                return true;
    }
    return false;
}

bool SignalMarks::legacySettled(const QString &key, const QDateTime &at, SettingsStore &settings, const QDateTime &now)
{
    QDateTime cutoff;
    const std::optional<QVariant> stored = settings.object(QLatin1String(kCutoffKey));
    if (stored && stored->typeId() == QMetaType::QDateTime && stored->toDateTime().isValid()) {
        cutoff = stored->toDateTime();
    } else {
        cutoff = now;
        settings.setValue(QLatin1String(kCutoffKey), cutoff);
    }
    if (at > cutoff.addSecs(kCoverSeconds))
        return false;
    return legacyListed(key, settings);
}

// ---- the nudge budget -----------------------------------------------------------------

namespace {
QMutex &nudgeBudgetLock()
{
    static QMutex lock;
    return lock;
}
} // namespace

bool useNudge(const QDateTime &now, SettingsStore &settings)
{
    QMutexLocker locker(&nudgeBudgetLock());

    const QDateTime local = now.toLocalTime();
    const qint64 today = QDateTime(local.date(), QTime(0, 0), local.timeZone()).toSecsSinceEpoch();
    const QString todayKey = QString::number(today);

    QHash<QString, qint64> counts;
    if (const std::optional<QVariant> stored = settings.object(QLatin1String(kNudgesKey));
        stored && stored->typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = stored->toMap();
        bool whole = true;
        for (auto it = map.cbegin(); it != map.cend() && whole; ++it) {
            const int type = it.value().typeId();
            whole = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
                || type == QMetaType::ULongLong;
            if (whole)
                counts.insert(it.key(), it.value().toLongLong());
        }
        if (!whole)
            counts.clear();
    }
    if (counts.value(todayKey, 0) >= kNudgesADay)
        return false;

    QVariantMap kept;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        bool ok = false;
        const qint64 day = it.key().toLongLong(&ok);
        // Only plain decimal digits read as a day (toLongLong would take spaces and a sign).
        const bool digits = !it.key().isEmpty()
            && std::all_of(it.key().cbegin(), it.key().cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (ok && digits && day > today - kWeekSeconds)
            kept.insert(it.key(), it.value());
    }
    kept.insert(todayKey, kept.value(todayKey, 0).toLongLong() + 1);
    settings.setValue(QLatin1String(kNudgesKey), kept);
    return true;
}

void returnNudge(const QDateTime &now, SettingsStore &settings)
{
    QMutexLocker locker(&nudgeBudgetLock());
    const QDateTime local = now.toLocalTime();
    const QString todayKey = QString::number(QDateTime(local.date(), QTime(0, 0), local.timeZone()).toSecsSinceEpoch());
    const std::optional<QVariant> stored = settings.object(QLatin1String(kNudgesKey));
    if (!stored || stored->typeId() != QMetaType::QVariantMap)
        return;
    QVariantMap map = stored->toMap();
    const auto it = map.find(todayKey);
    if (it == map.end() || it->toLongLong() <= 0)
        return;
    *it = it->toLongLong() - 1;
    settings.setValue(QLatin1String(kNudgesKey), map);
}

// ---- the file -------------------------------------------------------------------------

namespace json {

namespace {

template<class T>
Result<QJsonArray> encodeList(const QList<T> &items, const QJsonArray &unread, const Options &o)
{
    QJsonArray array;
    for (const T &item : items) {
        Result<QJsonValue> value = Codec<T>::encode(item, o);
        if (!value)
            return std::unexpected(value.error());
        array.append(*value);
    }
    for (const QJsonValue &raw : unread)
        array.append(raw);
    return array;
}

template<class T>
void decodeList(const QJsonArray &array, const Options &o, QList<T> &items, QJsonArray &unread)
{
    for (const QJsonValue &raw : array) {
        Result<T> item = Codec<T>::decode(raw, o);
        if (item)
            items.append(std::move(*item));
        else
            unread.append(raw);
    }
}

} // namespace

Result<QJsonValue> Codec<SignalMarks::State>::encode(const SignalMarks::State &state, const Options &o)
{
    Result<QJsonArray> marks = encodeList(state.marks, state.unreadMarks, o);
    if (!marks)
        return std::unexpected(QStringLiteral("\"marks\": ") + marks.error());
    Result<QJsonArray> shown = encodeList(state.shown, state.unreadShown, o);
    if (!shown)
        return std::unexpected(QStringLiteral("\"shown\": ") + shown.error());
    return QJsonValue(QJsonObject{{QStringLiteral("marks"), *marks}, {QStringLiteral("shown"), *shown}});
}

Result<SignalMarks::State> Codec<SignalMarks::State>::decode(const QJsonValue &v, const Options &o)
{
    if (!v.isObject())
        return std::unexpected(QStringLiteral("expected an object"));
    const QJsonObject object = v.toObject();
    const QJsonValue marks = object.value(QStringLiteral("marks"));
    const QJsonValue shown = object.value(QStringLiteral("shown"));
    if (!marks.isArray())
        return std::unexpected(QStringLiteral("\"marks\": expected a list"));
    if (!shown.isArray())
        return std::unexpected(QStringLiteral("\"shown\": expected a list"));
    SignalMarks::State state;
    decodeList(marks.toArray(), o, state.marks, state.unreadMarks);
    decodeList(shown.toArray(), o, state.shown, state.unreadShown);
    // A file written by hand or by another version may hold two marks of one kind and key, or
    // more than the limits: the newest win, as if each had been recorded in turn.
    QList<SignalMarks::Mark> read = std::move(state.marks);
    state.marks.clear();
    for (const SignalMarks::Mark &mark : std::as_const(read))
        state.record(mark);
    keepNewest(state.shown, SignalMarks::kMostShown);
    return state;
}

} // namespace json

} // namespace mivel
