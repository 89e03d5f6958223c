#include "monitor/machistory.h"

#include "app/log.h"
#include "app/privatestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>
#include <cmath>

namespace mivel {
namespace {

QJsonObject appObject(const MacHour::App &app)
{
    return {{QStringLiteral("id"), app.id},
            {QStringLiteral("name"), app.name},
            {QStringLiteral("cpu"), app.cpu},
            {QStringLiteral("memory"), double(app.memory)},
            {QStringLiteral("energy"), app.energy},
            {QStringLiteral("netBytes"), app.netBytes},
            {QStringLiteral("diskBytes"), app.diskBytes}};
}

std::optional<double> finiteNumber(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<std::int64_t> wholeNumber(const QJsonObject &object, const char *key, double low, double high)
{
    const auto value = finiteNumber(object, key);
    // (2^63 and beyond don't convert: no byte count or count of ours comes near)
    if (!value || std::trunc(*value) != *value || *value < low || *value > high || *value >= 9223372036854775808.0
        || *value < -9223372036854775808.0)
        return std::nullopt;
    return std::int64_t(*value);
}

} // namespace

QList<MacHour::App> foldHourApps(const QList<MacHour::App> &apps)
{
    QList<MacHour::App> leftovers;
    QList<MacHour::App> rows;
    for (const MacHour::App &app : apps) {
        if (app.id == QLatin1String("other"))
            leftovers.append(app);
        else
            rows.append(app);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const MacHour::App &a, const MacHour::App &b) { return a.cpu > b.cpu; });
    if (rows.size() > 20) {
        leftovers.append(rows.mid(20));
        rows.resize(20);
    }
    if (leftovers.isEmpty())
        return rows;
    MacHour::App other{QStringLiteral("other"), QStringLiteral("Other"), 0, 0, 0, 0, 0};
    for (const MacHour::App &app : leftovers) {
        other.cpu += app.cpu;
        other.memory = std::max(other.memory, app.memory);
        other.energy += app.energy;
        other.netBytes += app.netBytes;
        other.diskBytes += app.diskBytes;
    }
    rows.append(other);
    return rows;
}

MacHour MacHour::merged(const MacHour &other) const
{
    MacHour out;
    out.start = start;
    // Counts read from a file may be anything: their sum stays within an int.
    out.samples = int(std::clamp<qint64>(qint64(samples) + other.samples, std::numeric_limits<int>::min(),
                                         std::numeric_limits<int>::max()));
    const double w = std::max(out.samples, 1);
    out.cpu = (cpu * samples + other.cpu * other.samples) / w;
    out.memory = std::max(memory, other.memory);
    if (!gpu)
        out.gpu = other.gpu;
    else if (!other.gpu)
        out.gpu = gpu;
    else
        out.gpu = (*gpu * samples + *other.gpu * other.samples) / w;
    out.battery = other.battery ? other.battery : battery;
    QList<App> rows;
    QHash<QString, qsizetype> at;
    for (const QList<App> *list : {&apps, &other.apps}) {
        for (const App &app : *list) {
            const auto found = at.constFind(app.id);
            if (found == at.constEnd()) {
                at.insert(app.id, rows.size());
                rows.append(app);
                continue;
            }
            App &row = rows[*found];
            row.cpu += app.cpu;
            row.energy += app.energy;
            row.netBytes += app.netBytes;
            row.diskBytes += app.diskBytes;
            row.memory = std::max(row.memory, app.memory);
            row.name = app.name;
        }
    }
    out.apps = foldHourApps(rows);
    return out;
}

QByteArray encodeHours(const QList<MacHour> &hours)
{
    QJsonArray array;
    for (const MacHour &hour : hours) {
        QJsonObject object{{QStringLiteral("start"), double(hour.start.toMSecsSinceEpoch()) / 1000.0},
                           {QStringLiteral("cpu"), hour.cpu},
                           {QStringLiteral("memory"), hour.memory},
                           {QStringLiteral("samples"), hour.samples}};
        if (hour.gpu)
            object.insert(QStringLiteral("gpu"), *hour.gpu);
        if (hour.battery)
            object.insert(QStringLiteral("battery"), *hour.battery);
        QJsonArray apps;
        for (const MacHour::App &app : hour.apps)
            apps.append(appObject(app));
        object.insert(QStringLiteral("apps"), apps);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<MacHour>> decodeHours(const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<MacHour> hours;
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject o = value.toObject();
        const auto start = finiteNumber(o, "start");
        const auto cpu = finiteNumber(o, "cpu");
        const auto memory = finiteNumber(o, "memory");
        const auto samples = wholeNumber(o, "samples", 0, 2147483647.0);
        if (!start || std::fabs(*start) > 1e13 || !cpu || !memory || !samples || !o.value(QStringLiteral("apps")).isArray())
            return std::nullopt;
        MacHour hour;
        hour.start = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*start * 1000.0)));
        hour.cpu = *cpu;
        hour.memory = *memory;
        hour.samples = int(*samples);
        if (o.contains(QStringLiteral("gpu"))) {
            const auto gpu = finiteNumber(o, "gpu");
            if (!gpu)
                return std::nullopt;
            hour.gpu = gpu;
        }
        if (o.contains(QStringLiteral("battery"))) {
            const auto battery = wholeNumber(o, "battery", -2147483648.0, 2147483647.0);
            if (!battery)
                return std::nullopt;
            hour.battery = int(*battery);
        }
        for (const QJsonValue &appValue : o.value(QStringLiteral("apps")).toArray()) {
            const QJsonObject a = appValue.toObject();
            const QJsonValue id = a.value(QStringLiteral("id"));
            const QJsonValue name = a.value(QStringLiteral("name"));
            const auto appCpu = finiteNumber(a, "cpu");
            const auto appMemory = wholeNumber(a, "memory", 0, 9223372036854774784.0);
            const auto energy = finiteNumber(a, "energy");
            const auto net = finiteNumber(a, "netBytes");
            const auto disk = finiteNumber(a, "diskBytes");
            if (!appValue.isObject() || !id.isString() || !name.isString() || !appCpu || !appMemory || !energy || !net || !disk)
                return std::nullopt;
            hour.apps.append({id.toString(), name.toString(), *appCpu, std::uint64_t(*appMemory), *energy, *net, *disk});
        }
        hours.append(hour);
    }
    return hours;
}

MacHistory::MacHistory(std::optional<QString> folder)
    : m_folder(std::move(folder))
{
}

QString MacHistory::dayKey(const QDateTime &moment)
{
    return moment.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QList<MacHour> MacHistory::day(const QString &key)
{
    const auto cached = m_memory.constFind(key);
    if (cached != m_memory.constEnd())
        return *cached;
    if (!m_folder)
        return {};
    const QString path = *m_folder + QLatin1Char('/') + key + QStringLiteral(".json");
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const SetAside aside = moveAside(path, QString::fromLatin1(kLockedTag));
        logLine(QStringLiteral("couldn't open %1 (written by an earlier build); kept it as %2")
                    .arg(QFileInfo(path).fileName(), QFileInfo(aside.path).fileName()));
        return {};
    }
    const QByteArray data = file.readAll();
    file.close();
    auto hours = decodeHours(data);
    if (!hours) {
        // Kept aside before the day's next hour is written, so its earlier hours survive.
        const SetAside aside = moveAside(path, QString::fromLatin1(kUnreadableTag));
        logLine(QStringLiteral("couldn't read %1; kept it as %2")
                    .arg(QFileInfo(path).fileName(), QFileInfo(aside.path).fileName()));
        if (!aside.moved) {
            // It couldn't be moved: don't cache, so nothing is written over it this run.
            return {};
        }
        hours = QList<MacHour>();
    }
    m_memory.insert(key, *hours);
    return *hours;
}

MacHour MacHistory::add(const MacHour &hour, const QString &key)
{
    const bool known = m_memory.contains(key);
    QList<MacHour> list = day(key);
    const bool fileHeld = m_folder && !known && !m_memory.contains(key) &&
                          QFileInfo::exists(*m_folder + QLatin1Char('/') + key + QStringLiteral(".json"));
    MacHour stored = hour;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].start == hour.start) {
            stored = list[i].merged(hour);
            list.removeAt(i);
            break;
        }
    }
    list.append(stored);
    std::stable_sort(list.begin(), list.end(), [](const MacHour &a, const MacHour &b) { return a.start < b.start; });
    m_memory.insert(key, list);
    // A file that couldn't be read or set aside is left as it is.
    if (m_folder && !fileHeld) {
        const auto written = writeFileAtomically(*m_folder + QLatin1Char('/') + key + QStringLiteral(".json"),
                                                 encodeHours(list), FileMode::OwnerOnly);
        (void)written;
    }
    return stored;
}

QList<MacHour> MacHistory::recent(int days, const QDateTime &now)
{
    QList<MacHour> out;
    const QDate today = now.toLocalTime().date();
    for (int offset = -(std::max(days, 0) - 1); offset <= 0 && days > 0; ++offset)
        out.append(day(today.addDays(offset).toString(QStringLiteral("yyyy-MM-dd"))));
    return out;
}

void MacHistory::prune(const QDateTime &now)
{
    if (!m_folder)
        return;
    QDir folder(*m_folder);
    if (!folder.exists())
        return;
    const QString cutoff = dayKey(now.addSecs(-34'560'000)) + QStringLiteral(".json");
    for (const QString &name : folder.entryList(QDir::Files)) {
        if (name.endsWith(QStringLiteral(".json")) && name < cutoff)
            folder.remove(name);
    }
}

} // namespace mivel
