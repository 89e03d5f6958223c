#include "computer/systemstatus.h"

#include "agent/tools/storageinfo.h"
#include "app/bytesizes.h"

#include <QCoro/QCoroFuture>
#include "platform/signalwait.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

#include <sys/statvfs.h>
#include <unistd.h>

namespace mivel {
namespace {

ToolTraits statusTraits()
{
    return {QStringLiteral("system_status"),
            QStringLiteral("How the computer is doing: battery, CPU and memory, the apps using the most, uptime and disk. "
                           "Shown as a card."),
            Risk::Safe, true};
}

QByteArray readSmall(const QString &path, qint64 limit = 4096)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(limit);
}

Card::ListCard::Row row(QString title, QString subtitle, QString trailing, QString symbol, QString tint)
{
    Card::ListCard::Row made;
    made.title = std::move(title);
    made.subtitle = std::move(subtitle);
    made.trailing = std::move(trailing);
    made.icon.value = Card::ListCard::Icon::Symbol{std::move(symbol), std::move(tint)};
    return made;
}

struct Figures {
    QList<SystemStatus::Group> groups;
    std::optional<qint64> memoryTotal;
    std::optional<double> uptime;
    std::optional<qint64> diskFree;
    std::optional<qint64> diskTotal;
};

std::optional<qint64> memoryTotal(const QString &proc)
{
    for (const QByteArray &line : readSmall(proc + QStringLiteral("/meminfo")).split('\n')) {
        if (!line.startsWith("MemTotal:"))
            continue;
        bool ok = false;
        const qint64 kb = line.mid(9).trimmed().split(' ').value(0).toLongLong(&ok);
        if (ok && kb > 0)
            return kb * 1024;
    }
    return std::nullopt;
}

std::optional<double> uptime(const QString &proc)
{
    bool ok = false;
    const double seconds = readSmall(proc + QStringLiteral("/uptime")).split(' ').value(0).toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return seconds;
}

} // namespace

SystemStatus::SystemStatus(BatteryStatus &battery, Where where)
    : MivanTool(statusTraits())
    , m_battery(battery)
    , m_where(std::move(where))
{
}

std::optional<quint64> SystemStatus::statTicks(const QByteArray &stat)
{
    // "pid (comm) state ppid ... utime stime ...": the name may hold spaces and ")", so count
    // from the last ")".
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    bool userOk = false;
    bool systemOk = false;
    const quint64 user = fields[11].toULongLong(&userOk);
    const quint64 system = fields[12].toULongLong(&systemOk);
    if (!userOk || !systemOk)
        return std::nullopt;
    return user + system;
}

QString SystemStatus::processName(const QByteArray &cmdline, const QString &comm)
{
    const QString first = QString::fromUtf8(cmdline.left(cmdline.indexOf('\0')));
    QString name = comm;
    // A program path as the first argument; programs that rewrite it into a title ("sshd:
    // user@pts/0") keep their short name.
    if (!first.isEmpty() && !first.contains(QLatin1Char(' ')) && !first.contains(QLatin1Char(':'))) {
        const QString base = first.mid(first.lastIndexOf(QLatin1Char('/')) + 1);
        if (!base.isEmpty())
            name = base;
    }
    const qsizetype helper = name.indexOf(QLatin1String(" Helper"));
    if (helper > 0)
        name.truncate(helper);
    return name;
}

QList<SystemStatus::Sample> SystemStatus::sampleProcesses(const QString &procFolder)
{
    QList<Sample> samples;
    const long page = ::sysconf(_SC_PAGESIZE);
    const QDir dir(procFolder);
    for (const QString &entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        const QString base = dir.filePath(entry) + QLatin1Char('/');
        const std::optional<quint64> ticks = statTicks(readSmall(base + QStringLiteral("stat")));
        if (!ticks)
            continue; // gone meanwhile
        Sample sample;
        sample.pid = pid;
        sample.ticks = *ticks;
        const qint64 residentPages = readSmall(base + QStringLiteral("statm")).split(' ').value(1).toLongLong();
        sample.mb = double(residentPages) * double(page > 0 ? page : 4096) / (1024.0 * 1024.0);
        const QString comm = QString::fromUtf8(readSmall(base + QStringLiteral("comm"), 64)).trimmed();
        sample.name = processName(readSmall(base + QStringLiteral("cmdline"), 4096), comm);
        if (sample.name.isEmpty())
            continue;
        samples << sample;
    }
    return samples;
}

QList<SystemStatus::Group> SystemStatus::groups(const QList<Sample> &before, const QList<Sample> &after, double seconds,
                                                long ticksPerSecond)
{
    QHash<qint64, quint64> earlier;
    for (const Sample &sample : before)
        earlier.insert(sample.pid, sample.ticks);
    QHash<QString, Group> byName;
    QStringList order; // first appearance, so ties rank the same way every time
    for (const Sample &sample : after) {
        double cpu = 0;
        const auto found = earlier.constFind(sample.pid);
        if (found != earlier.cend() && sample.ticks >= *found && seconds > 0 && ticksPerSecond > 0)
            cpu = double(sample.ticks - *found) / double(ticksPerSecond) / seconds * 100.0;
        auto group = byName.find(sample.name);
        if (group == byName.end()) {
            group = byName.insert(sample.name, Group{sample.name, 0, 0});
            order << sample.name;
        }
        group->cpu += cpu;
        group->mb += sample.mb;
    }
    QList<Group> list;
    for (const QString &name : std::as_const(order))
        list << byName.value(name);
    return list;
}

QString SystemStatus::uptimeText(double seconds)
{
    const qint64 whole = qint64(std::llround(std::max(0.0, seconds)));
    if (whole < 60)
        return QStringLiteral("%1s").arg(whole);
    if (whole < 3600)
        return QStringLiteral("%1m").arg(whole / 60);
    const qint64 hours = whole / 3600;
    const qint64 minutes = whole % 3600 / 60;
    if (hours >= 48)
        return hours % 24 == 0 ? QStringLiteral("%1d").arg(hours / 24) : QStringLiteral("%1d %2h").arg(hours / 24).arg(hours % 24);
    return minutes == 0 ? QStringLiteral("%1h").arg(hours) : QStringLiteral("%1h %2m").arg(hours).arg(minutes);
}

QString SystemStatus::batteryText(const BatteryReading &battery)
{
    if (battery.charging)
        return QStringLiteral("Charging");
    QString text = battery.onBattery ? QStringLiteral("On battery") : QStringLiteral("Plugged in");
    if (battery.cycles)
        text += QStringLiteral(" · %1 cycles").arg(*battery.cycles);
    return text;
}

QString SystemStatus::memoryText(double mb)
{
    // Memory in its own units, 1024 to a unit, as the computer page gives it; the disk figures
    // stay decimal.
    if (!(mb > 0))
        return memorySizeText(0);
    return memorySizeText(std::uint64_t(std::llround(std::min(mb, 1e12) * 1048576.0)));
}

QCoro::Task<std::expected<ToolReply, ToolError>> SystemStatus::run(ToolArguments, ToolContext &context) const
{
    const Where where = m_where;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    QElapsedTimer clock;
    QFuture<QList<Sample>> firstRead = QtConcurrent::run([proc = where.proc] { return sampleProcesses(proc); });
    const QList<Sample> first = co_await firstRead;
    clock.start();
    co_await sleepFor(where.interval);
    QFuture<Figures> secondRead = QtConcurrent::run([where, first, &clock, ticksPerSecond] {
        Figures figures;
        const QList<Sample> second = sampleProcesses(where.proc);
        figures.groups = groups(first, second, double(clock.nsecsElapsed()) / 1e9, ticksPerSecond);
        figures.memoryTotal = memoryTotal(where.proc);
        figures.uptime = uptime(where.proc);
        struct statvfs info {};
        if (::statvfs(QFile::encodeName(where.root).constData(), &info) == 0) {
            figures.diskTotal = qint64(info.f_blocks) * qint64(info.f_frsize);
            figures.diskFree = qint64(info.f_bavail) * qint64(info.f_frsize);
        }
        return figures;
    });
    const Figures figures = co_await secondRead;
    const std::optional<BatteryReading> battery = co_await m_battery.read();

    QList<Group> byCPU = figures.groups;
    std::stable_sort(byCPU.begin(), byCPU.end(), [](const Group &a, const Group &b) { return a.cpu > b.cpu; });
    byCPU = byCPU.mid(0, 5);
    QList<Group> byMemory = figures.groups;
    std::stable_sort(byMemory.begin(), byMemory.end(), [](const Group &a, const Group &b) { return a.mb > b.mb; });
    byMemory = byMemory.mid(0, 5);

    QList<Card::ListCard::Row> rows;
    if (battery) {
        const bool low = battery->percent < 20;
        rows << row(QStringLiteral("Battery %1%").arg(battery->percent), batteryText(*battery), QString(),
                    low ? QStringLiteral("battery.25percent") : QStringLiteral("battery.100percent"),
                    low ? QStringLiteral("#EF4444") : QStringLiteral("#22C55E"));
    }
    if (figures.diskFree && figures.diskTotal)
        rows << row(StorageInfo::byteCountText(*figures.diskFree) + QStringLiteral(" free"),
                    QStringLiteral("of ") + StorageInfo::byteCountText(*figures.diskTotal) + QStringLiteral(" on the system disk"),
                    QString(), QStringLiteral("internaldrive.fill"), QStringLiteral("#8B5CF6"));
    for (const Group &group : std::as_const(byCPU))
        if (group.cpu >= 1.0)
            rows << row(group.name, QStringLiteral("CPU"), QString::asprintf("%.0f%%", group.cpu), QStringLiteral("cpu"),
                        QStringLiteral("#F59E0B"));
    for (const Group &group : byMemory.mid(0, 3))
        rows << row(group.name, QStringLiteral("Memory"), memoryText(group.mb), QStringLiteral("memorychip"),
                    QStringLiteral("#3B82F6"));

    const QString uptimeShown = figures.uptime ? uptimeText(*figures.uptime) : QString();
    Card card{Card::ListCard{QStringLiteral("This Computer"),
                             uptimeShown.isEmpty() ? QString() : QStringLiteral("up ") + uptimeShown,
                             QStringLiteral("desktopcomputer"), rows}};
    co_await context.show(std::move(card));

    QJsonArray topCPU;
    for (const Group &group : std::as_const(byCPU))
        topCPU.append(QStringLiteral("%1: %2%").arg(group.name).arg(qint64(std::trunc(group.cpu))));
    QJsonArray topMemory;
    for (const Group &group : std::as_const(byMemory))
        topMemory.append(QStringLiteral("%1: %2 MB").arg(group.name).arg(qint64(std::trunc(group.mb))));
    QJsonObject batteryJson;
    if (battery)
        batteryJson = QJsonObject{{QStringLiteral("percent"), battery->percent},
                                  {QStringLiteral("charging"), battery->charging},
                                  {QStringLiteral("on_battery"), battery->onBattery},
                                  {QStringLiteral("cycles"), battery->cycles.value_or(0)}};
    QJsonObject reply{
        {QStringLiteral("battery"), batteryJson},
        {QStringLiteral("memory_total"), figures.memoryTotal ? memorySizeText(std::uint64_t(*figures.memoryTotal)) : QString()},
        {QStringLiteral("uptime"), uptimeShown},
        {QStringLiteral("top_cpu"), topCPU},
        {QStringLiteral("top_memory"), topMemory},
        {QStringLiteral("note"), QStringLiteral("Shown as a card. To free up the computer, offer quit_apps for the heavy ones.")}};
    if (figures.diskFree && figures.diskTotal) {
        reply.insert(QStringLiteral("disk_free"), StorageInfo::byteCountText(*figures.diskFree));
        reply.insert(QStringLiteral("disk_total"), StorageInfo::byteCountText(*figures.diskTotal));
    }
    co_return jsonReply(reply);
}

} // namespace mivel
