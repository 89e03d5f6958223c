#include "agent/tools/storageinfo.h"

#include "agent/engines/toolhost.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace mivel {
namespace {

ToolTraits storageTraits()
{
    return {QStringLiteral("storage_info"),
            QStringLiteral("How much disk space this computer has and how much is free. Shown to the user as a storage card."),
            Risk::Safe, true};
}

// udev writes unusual bytes of a label as "\xNN" in its link names.
QString decodeLabel(const QString &linkName)
{
    QByteArray bytes;
    const QByteArray raw = linkName.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
            bool ok = false;
            const int value = raw.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                bytes.append(char(value));
                i += 3;
                continue;
            }
        }
        bytes.append(raw[i]);
    }
    return QString::fromUtf8(bytes);
}

// The device of a block-device path, following links.
std::optional<dev_t> blockDevice(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISBLK(info.st_mode))
        return std::nullopt;
    return info.st_rdev;
}

} // namespace

const QString &StorageInfo::unnamedVolume()
{
    static const QString name = QStringLiteral("File System");
    return name;
}

StorageInfo::StorageInfo(VolumeReader reader)
    : MivanTool(storageTraits())
    , m_reader(reader ? std::move(reader) : VolumeReader(&StorageInfo::readRootVolume))
{
}

QString StorageInfo::rootLabel(const QByteArray &mountInfo, const QString &labelFolder)
{
    // "36 35 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw": the last mount at "/" wins.
    QSet<dev_t> devices;
    for (const QByteArray &line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5 || fields[4] != "/")
            continue;
        devices.clear();
        const QList<QByteArray> numbers = fields[2].split(':');
        if (numbers.size() == 2)
            devices.insert(makedev(numbers[0].toUInt(), numbers[1].toUInt()));
        // Some file systems (btrfs) report an anonymous number there; the mount source names the device.
        const qsizetype dash = fields.indexOf("-");
        if (dash >= 0 && dash + 2 < fields.size() && fields[dash + 2].startsWith("/dev/"))
            if (auto device = blockDevice(QString::fromUtf8(fields[dash + 2])))
                devices.insert(*device);
    }
    if (devices.isEmpty())
        return {};
    const QDir folder(labelFolder);
    for (const QString &name : folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (auto device = blockDevice(folder.filePath(name)); device && devices.contains(*device))
            return decodeLabel(name);
    return {};
}

std::expected<VolumeStats, QString> StorageInfo::readRootVolume()
{
    struct statvfs info {};
    if (::statvfs("/", &info) != 0)
        return std::unexpected(QStringLiteral("Couldn't read the disk's size: %1.").arg(QString::fromLocal8Bit(std::strerror(errno))));
    VolumeStats stats;
    stats.total = qint64(info.f_blocks) * qint64(info.f_frsize);
    stats.available = qint64(info.f_bavail) * qint64(info.f_frsize);
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (mounts.open(QIODevice::ReadOnly))
        stats.name = rootLabel(mounts.readAll(), QStringLiteral("/dev/disk/by-label"));
    return stats;
}

QString StorageInfo::byteCountText(qint64 bytes)
{
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    double scale = 1000.0;
    for (int i = 0; i < 4; ++i, scale *= 1000.0) {
        const double rounded = std::round(double(bytes) / scale * 100.0) / 100.0;
        if (rounded < 1000.0 || i == 3) {
            QString number = QString::number(rounded, 'f', 2);
            while (number.endsWith(QLatin1Char('0')))
                number.chop(1);
            if (number.endsWith(QLatin1Char('.')))
                number.chop(1);
            return number + QLatin1Char(' ') + QLatin1String(units[i]);
        }
    }
    return {};
}

int StorageInfo::usedPercent(qint64 total, qint64 available)
{
    if (total < 1)
        return 0;
    return int(100.0 - double(available) / double(total) * 100.0);
}

QCoro::Task<std::expected<ToolReply, ToolError>> StorageInfo::run(ToolArguments, ToolContext &context) const
{
    const std::expected<VolumeStats, QString> stats = m_reader();
    if (!stats)
        co_return std::unexpected(ToolError{stats.error()});
    const qint64 total = stats->total.value_or(0);
    const qint64 available = stats->available.value_or(0);
    // Built before the co_await: g++ 12 mishandles temporaries of a conditional inside one.
    Card card{Card::Storage{stats->name.isEmpty() ? unnamedVolume() : stats->name, total, available}};
    co_await context.show(std::move(card));
    co_return jsonReply(QJsonObject{
        {QStringLiteral("volume"), stats->name},
        {QStringLiteral("total"), byteCountText(total)},
        {QStringLiteral("available"), byteCountText(available)},
        {QStringLiteral("used_percent"), usedPercent(total, available)},
        {QStringLiteral("note"), QStringLiteral("The user sees this as a storage card. Reply in one short sentence.")}});
}

} // namespace mivel
