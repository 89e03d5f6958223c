#include "proactive/notices.h"

#include "signals/signalmarks.h"

#include "app/log.h"
#include "app/settingsstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace mivel {
namespace {

// Held notices keep their moments as seconds since 1 January 2001 UTC.
constexpr qint64 k2001 = 978'307'200;
// Moments outside this span (about 3,000 years either side) are not moments.
constexpr double kMaxSeconds = 1e11;
constexpr qint64 kWeekSeconds = 604'800;

constexpr auto kMergedPrompt = NoticePrompt("What needs my attention today?");

int rank(Notice::Kind kind)
{
    return static_cast<int>(kind);
}

double seconds2001(const QDateTime &moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000.0 - double(k2001);
}

std::optional<QDateTime> from2001(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double s = value.toDouble();
    if (!std::isfinite(s) || std::fabs(s) > kMaxSeconds)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround((s + double(k2001)) * 1000.0)), Qt::UTC);
}

// A number stored in the settings (they come back as int, 64-bit or double).
std::optional<double> number(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d))
            return d;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<qint64> wholeKey(const QString &key)
{
    bool ok = false;
    const qint64 n = key.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

qint64 startOfDay(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    return local.date().startOfDay().toSecsSinceEpoch();
}

QDateTime queuedOr(const Notice &notice, const QDateTime &now)
{
    return notice.queued.value_or(now);
}

} // namespace

Notices::Notices(SettingsStore &settings, Send send)
    : m_settings(settings)
    , m_send(std::move(send))
{
    remember(kMergedPrompt);
}

Notices::~Notices() = default;

QString Notices::dayKey(const QDateTime &moment)
{
    return QString::number(startOfDay(moment));
}

void Notices::allowPrompts(std::initializer_list<NoticePrompt> prompts)
{
    for (const NoticePrompt &prompt : prompts)
        remember(prompt);
}

void Notices::remember(const std::optional<NoticePrompt> &prompt)
{
    if (prompt)
        m_prompts.insert(prompt->text(), *prompt);
}

std::optional<NoticePrompt> Notices::knownPrompt(const QString &text) const
{
    const auto it = m_prompts.constFind(text);
    if (it == m_prompts.constEnd()) {
        if (std::optional<NoticePrompt> trip = NoticePrompt::tripRequestOf(text))
            return trip; // a trip reminder's request around the trip's own phrase
        if (std::optional<NoticePrompt> renewal = NoticePrompt::renewalRequestOf(text))
            return renewal; // a renewal notice's request around the document's expiry line
        return NoticePrompt::labReportRequestOf(text); // a report's request around its lab inbox link
    }
    return it.value();
}

QByteArray Notices::encodePending(const QList<Notice> &notices)
{
    QJsonArray array;
    for (const Notice &n : notices) {
        QJsonObject o;
        o.insert(QStringLiteral("key"), n.key);
        o.insert(QStringLiteral("kind"), rank(n.kind));
        o.insert(QStringLiteral("title"), n.title);
        o.insert(QStringLiteral("body"), n.body);
        o.insert(QStringLiteral("urgent"), n.urgent);
        o.insert(QStringLiteral("anyHour"), n.anyHour);
        if (n.prompt)
            o.insert(QStringLiteral("prompt"), n.prompt->text());
        if (n.queued)
            o.insert(QStringLiteral("queued"), seconds2001(*n.queued));
        if (n.validUntil)
            o.insert(QStringLiteral("validUntil"), seconds2001(*n.validUntil));
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

Notices::Decoded Notices::decodePending(const QByteArray &data,
                                        const std::function<std::optional<NoticePrompt>(const QString &)> &prompts)
{
    Decoded decoded;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        decoded.damaged = true;
        return decoded;
    }
    for (const QJsonValue &item : document.array()) {
        const QJsonObject o = item.toObject();
        const QJsonValue key = o.value(QLatin1String("key"));
        const QJsonValue kind = o.value(QLatin1String("kind"));
        const QJsonValue title = o.value(QLatin1String("title"));
        const QJsonValue body = o.value(QLatin1String("body"));
        const QJsonValue urgent = o.value(QLatin1String("urgent"));
        const QJsonValue anyHour = o.value(QLatin1String("anyHour"));
        const double k = kind.toDouble(-1);
        if (!item.isObject() || !key.isString() || !kind.isDouble() || k != std::trunc(k) || k < 0 || k > 4
            || !title.isString() || !body.isString() || !urgent.isBool() || !anyHour.isBool()) {
            decoded.damaged = true;
            continue;
        }
        Notice n;
        n.key = key.toString();
        n.kind = static_cast<Notice::Kind>(int(k));
        n.title = title.toString();
        n.body = body.toString();
        n.urgent = urgent.toBool();
        n.anyHour = anyHour.toBool();
        bool ok = true;
        if (const QJsonValue prompt = o.value(QLatin1String("prompt")); !prompt.isUndefined()) {
            if (prompt.isString())
                n.prompt = prompts ? prompts(prompt.toString()) : std::nullopt;
            else
                ok = false;
        }
        for (const auto &[name, field] : {std::pair{"queued", &Notice::queued}, std::pair{"validUntil", &Notice::validUntil}}) {
            const QJsonValue value = o.value(QLatin1String(name));
            if (value.isUndefined())
                continue;
            n.*field = from2001(value);
            if (!(n.*field))
                ok = false;
        }
        if (!ok) {
            decoded.damaged = true;
            continue;
        }
        decoded.notices.append(n);
    }
    return decoded;
}

void Notices::setAside(const QString &key) const
{
    const QString aside = key + QStringLiteral(".unreadable");
    if (const std::optional<QVariant> value = m_settings.object(key)) {
        m_settings.setValue(aside, *value);
        logLine(QStringLiteral("The notices' \"%1\" couldn't be read; it is kept as \"%2\".").arg(key, aside));
    }
}

QList<Notice> Notices::pending() const
{
    return loadPending();
}

QList<Notice> Notices::loadPending() const
{
    const std::optional<QVariant> stored = m_settings.object(QLatin1String(kPendingKey));
    if (!stored)
        return {};
    if (stored->typeId() != QMetaType::QByteArray)
        return {};
    return decodePending(stored->toByteArray(), [this](const QString &text) { return knownPrompt(text); }).notices;
}

void Notices::savePending(const QList<Notice> &notices)
{
    // A stored list this run can't read is kept aside before it is written over.
    if (const std::optional<QVariant> stored = m_settings.object(QLatin1String(kPendingKey))) {
        const bool readable = stored->typeId() == QMetaType::QByteArray
            && !decodePending(stored->toByteArray(), {}).damaged;
        if (!readable)
            setAside(QLatin1String(kPendingKey));
    }
    const QList<Notice> kept = notices.size() > kMaxPending ? notices.mid(notices.size() - kMaxPending) : notices;
    const QByteArray encoded = encodePending(kept);
    // The same list again is not written again (every write rewrites the settings file).
    if (m_settings.object(QLatin1String(kPendingKey)) == std::optional<QVariant>(encoded))
        return;
    m_settings.setValue(QLatin1String(kPendingKey), encoded);
}

QHash<QString, double> Notices::loadTold() const
{
    QHash<QString, double> told;
    const std::optional<QVariant> stored = m_settings.object(QLatin1String(kToldKey));
    if (!stored || stored->typeId() != QMetaType::QVariantMap)
        return told;
    const QVariantMap map = stored->toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (const std::optional<double> at = number(it.value()))
            told.insert(it.key(), *at);
    }
    return told;
}

bool Notices::told(const QString &key) const
{
    return loadTold().contains(key);
}

void Notices::markTold(const QStringList &keys, const QDateTime &now)
{
    if (const std::optional<QVariant> stored = m_settings.object(QLatin1String(kToldKey))) {
        bool readable = stored->typeId() == QMetaType::QVariantMap;
        if (readable) {
            const QVariantMap map = stored->toMap();
            readable = std::all_of(map.begin(), map.end(), [](const QVariant &v) { return number(v).has_value(); });
        }
        if (!readable)
            setAside(QLatin1String(kToldKey));
    }
    QHash<QString, double> told = loadTold();
    const double at = double(now.toMSecsSinceEpoch()) / 1000.0;
    for (const QString &key : keys)
        told.insert(key, at);
    QVariantMap kept;
    for (auto it = told.begin(); it != told.end(); ++it) {
        if (at - it.value() < double(kToldForSeconds))
            kept.insert(it.key(), it.value());
    }
    m_settings.setValue(QLatin1String(kToldKey), kept);
}

int Notices::countToday(const char *key, const QDateTime &now) const
{
    const std::optional<QHash<QString, int>> counts = readDayCounts(m_settings, QLatin1String(key));
    return counts ? counts->value(dayKey(now), 0) : 0;
}

void Notices::addToday(const char *key, int n, const QDateTime &now)
{
    addDayCount(m_settings, QLatin1String(key), now, n);
}

bool Notices::post(Notice notice, const QDateTime &now)
{
    if (m_sending.contains(notice.key) || loadTold().contains(notice.key))
        return false;
    const auto same = [&](const Notice &n) { return n.key == notice.key; };
    if (std::any_of(m_batch.begin(), m_batch.end(), same))
        return false;
    const QList<Notice> held = loadPending();
    if (std::any_of(held.begin(), held.end(), same))
        return false;
    remember(notice.prompt);
    if (!notice.queued)
        notice.queued = now;
    m_batch.append(std::move(notice));
    return true;
}

void Notices::withdraw(const QString &text)
{
    if (text.isEmpty())
        return;
    const auto matches = [&](const Notice &n) { return n.key.contains(text); };
    m_batch.removeIf(matches);
    m_sending.removeIf([&](const QString &key) { return key.contains(text); });
    QList<Notice> held = loadPending();
    if (held.removeIf(matches) > 0)
        savePending(held);
}

void Notices::withdrawKeys(const QStringList &keys)
{
    if (keys.isEmpty())
        return;
    const auto matches = [&](const Notice &n) { return keys.contains(n.key); };
    m_batch.removeIf(matches);
    m_sending.removeIf([&](const QString &key) { return keys.contains(key); });
    QList<Notice> held = loadPending();
    if (held.removeIf(matches) > 0)
        savePending(held);
}

void Notices::moveKeys(const QString &from, const QString &to, Waiting waiting)
{
    if (from.isEmpty() || to.isEmpty() || from == to)
        return;
    const QString oldEnd = u'|' + from;
    const auto renamed = [&](const QString &key) -> std::optional<QString> {
        if (!key.endsWith(oldEnd))
            return std::nullopt;
        return key.chopped(oldEnd.size()) + u'|' + to;
    };
    // Queued and held alike: renamed, or dropped when asked or when the new key waits already.
    const auto move = [&](QList<Notice> &list, const QList<Notice> &others) {
        bool changed = false;
        for (qsizetype i = 0; i < list.size();) {
            const std::optional<QString> key = renamed(list[i].key);
            if (!key) {
                ++i;
                continue;
            }
            const auto same = [&](const Notice &n) { return n.key == *key; };
            changed = true;
            if (waiting == Waiting::Drop || std::any_of(list.begin(), list.end(), same)
                || std::any_of(others.begin(), others.end(), same)) {
                list.removeAt(i);
                continue;
            }
            list[i].key = *key;
            ++i;
        }
        return changed;
    };
    QList<Notice> held = loadPending();
    move(m_batch, held);
    if (move(held, m_batch))
        savePending(held);

    QHash<QString, double> told = loadTold();
    QHash<QString, double> added;
    for (auto it = told.cbegin(); it != told.cend(); ++it)
        if (const std::optional<QString> key = renamed(it.key()); key && !told.contains(*key))
            added.insert(*key, std::max(added.value(*key), it.value()));
    if (added.isEmpty())
        return;
    // A stored list this run can't read is kept aside before it is written over, as markTold does.
    if (const std::optional<QVariant> stored = m_settings.object(QLatin1String(kToldKey))) {
        const QVariantMap map = stored->toMap();
        if (stored->typeId() != QMetaType::QVariantMap
            || !std::all_of(map.cbegin(), map.cend(), [](const QVariant &v) { return number(v).has_value(); }))
            setAside(QLatin1String(kToldKey));
    }
    QVariantMap kept;
    for (auto it = told.cbegin(); it != told.cend(); ++it)
        kept.insert(it.key(), it.value());
    for (auto it = added.cbegin(); it != added.cend(); ++it)
        kept.insert(it.key(), it.value());
    m_settings.setValue(QLatin1String(kToldKey), kept);
}

void Notices::deliver(const QDateTime &now)
{
    const int hour = now.toLocalTime().time().hour();
    const bool holding = m_hold && m_hold();
    const bool dayWindow = hour >= kDayStartHour && hour <= kDayEndHour;

    QList<Notice> candidates = loadPending();
    candidates.append(m_batch);
    m_batch.clear();

    // Stale (a day old) and expired notices go for good.
    candidates.removeIf([&](const Notice &n) {
        const qint64 age = queuedOr(n, now).secsTo(now);
        return age >= kStaleAfterSeconds || (n.validUntil && *n.validUntil <= now);
    });
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Notice &a, const Notice &b) {
        if (rank(a.kind) != rank(b.kind))
            return rank(a.kind) < rank(b.kind);
        return queuedOr(a, now) < queuedOr(b, now);
    });

    const QHash<QString, double> told = loadTold();
    QList<Notice> urgent;
    QList<Notice> normal;
    QList<Notice> held;
    for (const Notice &n : std::as_const(candidates)) {
        if (told.contains(n.key) || m_sending.contains(n.key))
            continue;
        if (!holding && (dayWindow || n.anyHour))
            (n.urgent ? urgent : normal).append(n);
        else
            held.append(n);
    }
    // Held first: what the desktop doesn't show joins them.
    savePending(held);

    const int room = std::max(0, kUrgentPerDay - countToday(kUrgentKey, now));
    const QList<Notice> slot = urgent.mid(0, room);
    QList<Notice> rest = urgent.mid(slot.size());
    rest.append(normal);
    std::stable_sort(rest.begin(), rest.end(),
                     [](const Notice &a, const Notice &b) { return rank(a.kind) < rank(b.kind); });

    if (!slot.isEmpty())
        addToday(kUrgentKey, int(slot.size()), now);
    if (slot.size() == 1) {
        send(slot.first(), slot, Budget::Urgent, now);
    } else if (slot.size() > 1) {
        QStringList keys;
        QStringList titles;
        for (const Notice &n : slot) {
            keys << n.key;
            titles << n.title;
        }
        Notice merged;
        merged.key = QStringLiteral("merged:") + keys.join(QLatin1Char('+'));
        merged.kind = slot.first().kind;
        merged.title = QString::number(slot.size()) + QStringLiteral(" things for today");
        merged.body = titles.join(QStringLiteral(" \u00B7 "));
        merged.urgent = true;
        merged.prompt = kMergedPrompt;
        send(merged, slot, Budget::Urgent, now);
    }

    // Over today's budget a notice is dropped unsent and untold: the budget keeps a day's small
    // notices few, it doesn't put them off to tomorrow. The feature may post it again and it is
    // then judged afresh.
    for (const Notice &n : std::as_const(rest)) {
        Budget budget = Budget::Nudge;
        if (n.kind == Notice::Kind::Info) {
            const std::optional<QHash<QString, int>> counts = readDayCounts(m_settings, QLatin1String(kInfoKey));
            if (counts && counts->value(dayKey(now), 0) >= kInfoPerDay)
                continue;
            addToday(kInfoKey, 1, now);
            budget = Budget::Info;
        } else if (!takeNudge(now, m_settings)) {
            continue;
        }
        send(n, {n}, budget, now);
    }
}

void Notices::send(const Notice &shown, const QList<Notice> &told, Budget budget, const QDateTime &now)
{
    for (const Notice &n : told)
        m_sending.insert(n.key);
    // The desktop may answer at once (within this call) or later.
    m_send(shown, [this, alive = std::weak_ptr<bool>(m_alive), told, budget, now](bool ok) {
        if (alive.lock())
            settle(told, budget, ok, now);
    });
}

void Notices::settle(const QList<Notice> &told, Budget budget, bool shown, const QDateTime &now)
{
    QStringList keys;
    QList<Notice> wanted; // not withdrawn while on their way
    for (const Notice &n : told) {
        if (m_sending.remove(n.key))
            wanted << n;
        keys << n.key;
    }
    if (shown) {
        markTold(keys, now);
        return;
    }
    // Not shown: what it took of the day's budgets comes back, and it waits for the next delivery.
    switch (budget) {
    case Budget::Urgent:
        addToday(kUrgentKey, -int(told.size()), now);
        break;
    case Budget::Info:
        addToday(kInfoKey, -1, now);
        break;
    case Budget::Nudge:
        returnNudge(now, m_settings);
        break;
    }
    QList<Notice> held = loadPending();
    for (const Notice &n : std::as_const(wanted))
        if (std::none_of(held.cbegin(), held.cend(), [&](const Notice &h) { return h.key == n.key; }))
            held.append(n);
    savePending(held);
    logLine(QStringLiteral("The desktop didn't show %1; it is tried again at the next delivery.").arg(keys.join(QStringLiteral(", "))));
}

std::optional<QHash<QString, int>> readDayCounts(SettingsStore &settings, const QString &key)
{
    const std::optional<QVariant> stored = settings.object(key);
    if (!stored || stored->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QHash<QString, int> counts;
    const QVariantMap map = stored->toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const std::optional<double> n = number(it.value());
        if (n && *n == std::trunc(*n) && std::fabs(*n) < 1e9)
            counts.insert(it.key(), int(*n));
    }
    return counts;
}

void addDayCount(SettingsStore &settings, const QString &key, const QDateTime &now, int n)
{
    QHash<QString, int> counts = readDayCounts(settings, key).value_or(QHash<QString, int>{});
    const qint64 cutoff = startOfDay(now) - kWeekSeconds;
    QVariantMap kept;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        const std::optional<qint64> day = wholeKey(it.key());
        if (day.value_or(0) > cutoff)
            kept.insert(it.key(), it.value());
    }
    const QString today = Notices::dayKey(now);
    kept.insert(today, kept.value(today, 0).toInt() + n);
    settings.setValue(key, kept);
}

bool takeNudge(const QDateTime &now, SettingsStore &settings)
{
    return useNudge(now, settings);
}

} // namespace mivel
