#include "platform/procfs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace mivel {
namespace {

constexpr std::uint64_t kPfKthread = 0x00200000;

// A whole field as a number of type T; none for an empty field or one with anything else in it.
template<typename T>
std::optional<T> toNumber(QByteArrayView text)
{
    T value = 0;
    const char *begin = text.data();
    const char *end = begin + text.size();
    if (begin == end)
        return std::nullopt;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> toU64(QByteArrayView text)
{
    return toNumber<std::uint64_t>(text);
}

std::optional<std::int64_t> toI64(QByteArrayView text)
{
    return toNumber<std::int64_t>(text);
}

// Splits at runs of spaces and tabs.
QList<QByteArrayView> words(QByteArrayView line)
{
    QList<QByteArrayView> out;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const qsizetype start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            out.append(line.sliced(start, i - start));
    }
    return out;
}

QList<QByteArrayView> lines(const QByteArray &text)
{
    QList<QByteArrayView> out;
    QByteArrayView all(text);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        out.append(all.sliced(start, end - start));
        start = end + 1;
    }
    return out;
}

// "VmRSS:\t  1234 kB" → bytes.
std::optional<std::uint64_t> kiloBytes(QByteArrayView rest)
{
    const QList<QByteArrayView> parts = words(rest);
    if (parts.isEmpty())
        return std::nullopt;
    const auto number = toU64(parts[0]);
    if (!number || *number > (UINT64_MAX / 1024))
        return std::nullopt;
    return *number * 1024;
}

QString decodeUnitEscapes(QByteArrayView text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            bool ok = false;
            const int value = text.sliced(i + 2, 2).toByteArray().toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(text[i]);
    }
    return QString::fromUtf8(out);
}

bool allHexOrDigits(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

} // namespace

std::optional<QByteArray> readSmallFile(const QString &path)
{
    // QFile is slow for thousands of tiny files; plain read(2) into one buffer.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        out.append(buffer, n);
        if (out.size() > (1 << 20))
            break;
    }
    ::close(fd);
    return out;
}

std::optional<ProcStat> parseProcStat(const QByteArray &text)
{
    const qsizetype open = text.indexOf('(');
    const qsizetype close = text.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    ProcStat stat;
    stat.comm = QString::fromUtf8(text.mid(open + 1, close - open - 1));
    const QList<QByteArrayView> fields = words(QByteArrayView(text).sliced(close + 1).trimmed());
    // fields[0] is field 3 (state); utime is field 14, stime 15, starttime 22.
    if (fields.size() < 20 || fields[0].size() != 1)
        return std::nullopt;
    stat.state = fields[0][0];
    const auto ppid = toI64(fields[1]);
    const auto flags = toU64(fields[6]);
    const auto utime = toU64(fields[11]);
    const auto stime = toU64(fields[12]);
    const auto start = toU64(fields[19]);
    if (!ppid || !flags || !utime || !stime || !start)
        return std::nullopt;
    stat.ppid = std::int32_t(*ppid);
    stat.flags = *flags;
    stat.utime = *utime;
    stat.stime = *stime;
    stat.startTime = *start;
    return stat;
}

std::optional<ProcStatus> parseProcStatus(const QByteArray &text)
{
    ProcStatus status;
    bool sawName = false;
    for (const QByteArrayView line : lines(text)) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArrayView key = line.first(colon);
        const QByteArrayView rest = line.sliced(colon + 1);
        if (key == "Name") {
            sawName = true;
        } else if (key == "RssAnon") {
            status.rssAnon = kiloBytes(rest).value_or(0);
        } else if (key == "RssShmem") {
            status.rssShmem = kiloBytes(rest).value_or(0);
        } else if (key == "RssFile") {
            status.rssFile = kiloBytes(rest).value_or(0);
        } else if (key == "VmSize") {
            status.hasVm = true;
        } else if (key == "Uid") {
            const QList<QByteArrayView> parts = words(rest);
            if (!parts.isEmpty()) {
                const auto uid = toU64(parts[0]);
                if (uid && *uid <= UINT32_MAX)
                    status.uid = std::uint32_t(*uid);
            }
        } else if (key == "voluntary_ctxt_switches") {
            status.voluntarySwitches = toU64(rest.trimmed()).value_or(0);
        }
    }
    if (!sawName)
        return std::nullopt;
    return status;
}

std::optional<ProcIo> parseProcIo(const QByteArray &text)
{
    ProcIo io;
    bool read = false;
    bool written = false;
    for (const QByteArrayView line : lines(text)) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArrayView key = line.first(colon);
        const auto value = toU64(line.sliced(colon + 1).trimmed());
        if (!value)
            continue;
        if (key == "read_bytes") {
            io.read = *value;
            read = true;
        } else if (key == "write_bytes") {
            io.written = *value;
            written = true;
        }
    }
    if (!read || !written)
        return std::nullopt;
    return io;
}

KernelStat parseKernelStat(const QByteArray &text)
{
    KernelStat stat;
    for (const QByteArrayView line : lines(text)) {
        if (line.startsWith("cpu") && line.size() > 3 && line[3] >= '0' && line[3] <= '9') {
            const QList<QByteArrayView> f = words(line);
            if (f.size() < 5)
                continue;
            std::uint64_t v[8] = {};
            for (qsizetype i = 1; i < f.size() && i <= 8; ++i)
                v[i - 1] = toU64(f[i]).value_or(0);
            // user nice system idle iowait irq softirq steal
            CoreTicks ticks;
            ticks.busy = v[0] + v[1] + v[2] + v[5] + v[6] + v[7];
            ticks.idle = v[3] + v[4];
            stat.cores.append(ticks);
        } else if (line.startsWith("btime ")) {
            stat.bootTime = toI64(line.sliced(6).trimmed()).value_or(0);
        }
    }
    return stat;
}

MemInfo parseMemInfo(const QByteArray &text)
{
    MemInfo info;
    for (const QByteArrayView line : lines(text)) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArrayView key = line.first(colon);
        const auto value = kiloBytes(line.sliced(colon + 1));
        if (!value)
            continue;
        if (key == "MemTotal")
            info.total = *value;
        else if (key == "MemAvailable") {
            info.available = *value;
            info.hasAvailable = true;
        } else if (key == "SwapTotal")
            info.swapTotal = *value;
        else if (key == "SwapFree")
            info.swapFree = *value;
        else if (key == "Zswap")
            info.zswap = *value;
    }
    return info;
}

std::optional<MemoryPressure> parsePressure(const QByteArray &text)
{
    MemoryPressure pressure;
    bool some = false;
    for (const QByteArrayView line : lines(text)) {
        const QList<QByteArrayView> f = words(line);
        if (f.size() < 2 || !f[1].startsWith("avg10="))
            continue;
        bool ok = false;
        const double value = f[1].sliced(6).toByteArray().toDouble(&ok);
        if (!ok || !(value >= 0) || value > 100)
            continue;
        if (f[0] == "some") {
            pressure.some10 = value;
            some = true;
        } else if (f[0] == "full") {
            pressure.full10 = value;
        }
    }
    if (!some)
        return std::nullopt;
    return pressure;
}

std::optional<std::uint64_t> parseSwapActivity(const QByteArray &text)
{
    std::optional<std::uint64_t> in;
    std::optional<std::uint64_t> out;
    for (const QByteArrayView line : lines(text)) {
        const QList<QByteArrayView> f = words(line);
        if (f.size() != 2)
            continue;
        if (f[0] == "pswpin")
            in = toU64(f[1]);
        else if (f[0] == "pswpout")
            out = toU64(f[1]);
    }
    if (!in || !out)
        return std::nullopt;
    return *in + *out;
}

std::optional<NetTotals> parseNetDev(const QByteArray &text)
{
    NetTotals totals;
    bool any = false;
    for (const QByteArrayView line : lines(text)) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArrayView name = line.first(colon).trimmed();
        if (name.contains('|'))
            continue; // the header
        const QList<QByteArrayView> f = words(line.sliced(colon + 1));
        if (f.size() < 9)
            continue;
        const auto received = toU64(f[0]);
        const auto sent = toU64(f[8]);
        if (!received || !sent)
            continue;
        any = true;
        if (name == "lo")
            continue;
        totals.received += *received;
        totals.sent += *sent;
    }
    if (!any)
        return std::nullopt;
    return totals;
}

QList<Neighbour> parseArpTable(const QByteArray &text)
{
    // "IP address       HW type     Flags       HW address            Mask     Device"
    QList<Neighbour> out;
    for (const QByteArrayView line : lines(text)) {
        const QList<QByteArrayView> f = words(line);
        if (f.size() < 6 || f[0] == "IP")
            continue;
        const QString address = QString::fromLatin1(f[0]);
        const QList<QStringView> parts = QStringView(address).split(u'.');
        if (parts.size() != 4)
            continue;
        bool dotted = true;
        for (const QStringView part : parts) {
            bool ok = false;
            const uint n = part.toUInt(&ok);
            dotted = dotted && ok && n <= 255 && !part.isEmpty() && part.size() <= 3;
        }
        if (!dotted)
            continue;
        bool flagsOk = false;
        const uint flags = QByteArray(f[2].data(), f[2].size()).toUInt(&flagsOk, 0);
        if (!flagsOk || (flags & 0x2) == 0)
            continue;
        const QString mac = QString::fromLatin1(f[3]).toLower();
        static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{2}(:[0-9a-f]{2}){5}$"));
        if (!shape.match(mac).hasMatch() || mac == QLatin1String("00:00:00:00:00:00"))
            continue;
        out.append({address, mac, QString::fromLatin1(f[5])});
    }
    return out;
}

QString neighbourMac(const QString &address, const QString &path)
{
    const auto text = readSmallFile(path);
    if (!text)
        return {};
    for (const Neighbour &row : parseArpTable(*text)) {
        if (row.address == address)
            return row.mac;
    }
    return {};
}

std::optional<UnitPlace> parseCgroup(const QByteArray &text)
{
    for (const QByteArrayView line : lines(text)) {
        if (!line.startsWith("0::"))
            continue;
        const QByteArrayView path = line.sliced(3);
        if (path.startsWith("/system.slice") || path.startsWith("/init.scope"))
            return UnitPlace{UnitPlace::Kind::System, {}};
        // The innermost "app-…" component names the app.
        const QList<QByteArray> parts = path.toByteArray().split('/');
        for (qsizetype i = parts.size() - 1; i >= 0; --i) {
            QByteArrayView unit(parts[i]);
            if (!unit.startsWith("app-"))
                continue;
            if (unit.endsWith(".scope"))
                unit.chop(6);
            else if (unit.endsWith(".service"))
                unit.chop(8);
            else if (unit.endsWith(".slice"))
                continue;
            else
                continue;
            unit = unit.sliced(4);
            const qsizetype at = unit.indexOf('@');
            if (at >= 0) {
                unit = unit.first(at);
            } else {
                // A scope ends in "-<random>".
                const qsizetype dash = unit.lastIndexOf('-');
                if (dash > 0 && allHexOrDigits(unit.sliced(dash + 1)))
                    unit = unit.first(dash);
            }
            // A launcher prefix ("gnome-", "flatpak-", "kde-") goes before a dotted id.
            const qsizetype dash = unit.indexOf('-');
            if (dash > 0 && unit.sliced(dash + 1).contains('.') && !unit.first(dash).contains('.'))
                unit = unit.sliced(dash + 1);
            if (unit.isEmpty())
                return std::nullopt;
            return UnitPlace{UnitPlace::Kind::App, decodeUnitEscapes(unit)};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

ProcSource::ProcSource(QString proc, QString sys)
    : m_proc(std::move(proc))
    , m_sys(std::move(sys))
{
}

std::optional<ProcessReading> ProcSource::readProcess(std::int32_t pid, const QString &folder) const
{
    const auto statText = readSmallFile(folder + QStringLiteral("/stat"));
    if (!statText)
        return std::nullopt;
    const auto stat = parseProcStat(*statText);
    if (!stat)
        return std::nullopt;
    ProcessReading reading;
    reading.pid = pid;
    reading.stat = *stat;
    if (const auto text = readSmallFile(folder + QStringLiteral("/status")))
        reading.status = parseProcStatus(*text);
    // A zombie has no VmSize either: the flag and kthreadd's children tell kernel threads.
    reading.kernelThread = (stat->flags & kPfKthread) != 0 || pid == 2 || stat->ppid == 2;
    if (reading.kernelThread)
        return reading;
    if (const auto text = readSmallFile(folder + QStringLiteral("/io")))
        reading.io = parseProcIo(*text);
    if (const auto text = readSmallFile(folder + QStringLiteral("/cgroup")))
        reading.unit = parseCgroup(*text);
    char buffer[4096];
    const QByteArray link = QFile::encodeName(folder + QStringLiteral("/exe"));
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    if (n > 0) {
        QString exe = QFile::decodeName(QByteArray(buffer, n));
        if (exe.endsWith(QStringLiteral(" (deleted)")))
            exe.chop(10); // an updated program still runs from its old file
        reading.exe = exe;
    }
    return reading;
}

QList<ProcessReading> ProcSource::processes() const
{
    QList<ProcessReading> out;
    const QByteArray root = QFile::encodeName(m_proc);
    DIR *dir = ::opendir(root.constData());
    if (!dir)
        return out;
    while (dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] < '1' || name[0] > '9')
            continue;
        const auto pid = toI64(QByteArrayView(name));
        if (!pid || *pid <= 0 || *pid > INT32_MAX)
            continue;
        if (auto reading = readProcess(std::int32_t(*pid), m_proc + QLatin1Char('/') + QLatin1String(name)))
            out.append(std::move(*reading));
    }
    ::closedir(dir);
    return out;
}

std::optional<ProcessReading> ProcSource::process(std::int32_t pid) const
{
    if (pid <= 0)
        return std::nullopt;
    return readProcess(pid, m_proc + QLatin1Char('/') + QString::number(pid));
}

bool ProcSource::signalIfSame(std::int32_t pid, std::uint64_t startTime, int signal) const
{
    if (pid < 2 || pid == std::int32_t(::getpid()))
        return false;
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0)
        return false; // gone
    // The pidfd holds the process it names; read after opening it, the start time says whether
    // that is still the process the caller saw.
    const std::optional<ProcessReading> now = process(pid);
    const bool sent = now && now->stat.startTime == startTime && ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0) == 0;
    ::close(fd);
    return sent;
}

KernelStat ProcSource::kernelStat() const
{
    const auto text = readSmallFile(m_proc + QStringLiteral("/stat"));
    return text ? parseKernelStat(*text) : KernelStat{};
}

MemInfo ProcSource::memInfo() const
{
    const auto text = readSmallFile(m_proc + QStringLiteral("/meminfo"));
    return text ? parseMemInfo(*text) : MemInfo{};
}

std::optional<MemoryPressure> ProcSource::pressure() const
{
    const auto text = readSmallFile(m_proc + QStringLiteral("/pressure/memory"));
    return text ? parsePressure(*text) : std::nullopt;
}

std::optional<std::uint64_t> ProcSource::swapActivity() const
{
    const auto text = readSmallFile(m_proc + QStringLiteral("/vmstat"));
    return text ? parseSwapActivity(*text) : std::nullopt;
}

std::optional<NetTotals> ProcSource::netTotals() const
{
    const auto text = readSmallFile(m_proc + QStringLiteral("/net/dev"));
    return text ? parseNetDev(*text) : std::nullopt;
}

QList<ThermalZone> ProcSource::thermalZones() const
{
    QList<ThermalZone> zones;
    const QDir folder(m_sys + QStringLiteral("/class/thermal"));
    for (const QString &name : folder.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString base = folder.filePath(name) + QLatin1Char('/');
        const auto tempText = readSmallFile(base + QStringLiteral("temp"));
        if (!tempText)
            continue;
        const auto temp = toI64(QByteArrayView(*tempText).trimmed());
        if (!temp)
            continue;
        ThermalZone zone;
        zone.temp = *temp;
        for (int i = 0; i < 32; ++i) {
            const auto type = readSmallFile(base + QStringLiteral("trip_point_%1_type").arg(i));
            if (!type)
                break;
            const auto tripText = readSmallFile(base + QStringLiteral("trip_point_%1_temp").arg(i));
            if (!tripText)
                continue;
            const auto trip = toI64(QByteArrayView(*tripText).trimmed());
            if (!trip || *trip <= 0)
                continue;
            const QString key = QString::fromUtf8(type->trimmed());
            const auto known = zone.trips.constFind(key);
            if (known == zone.trips.constEnd() || *trip < *known)
                zone.trips.insert(key, *trip);
        }
        zones.append(zone);
    }
    return zones;
}

std::optional<double> ProcSource::gpuBusy() const
{
    std::optional<double> best;
    const QDir folder(m_sys + QStringLiteral("/class/drm"));
    for (const QString &name : folder.entryList({QStringLiteral("card*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name.contains(QLatin1Char('-')))
            continue; // a connector ("card0-DP-1")
        const auto text = readSmallFile(folder.filePath(name) + QStringLiteral("/device/gpu_busy_percent"));
        if (!text)
            continue;
        const auto value = toU64(QByteArrayView(*text).trimmed());
        if (!value || *value > 100)
            continue;
        const double fraction = double(*value) / 100.0;
        if (!best || fraction > *best)
            best = fraction;
    }
    return best;
}

namespace {

// A sock_diag socket that gives up on a kernel that never answers, so a scan is never held;
// -1 when there is none.
int openSockDiag()
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return -1;
    const timeval wait{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return fd;
}

// Asks the kernel for a dump of a family's TCP sockets in `states` (a bit per TCP state), with
// the extensions in `extensions`, its answers tagged `seq`; false when the ask can't be sent.
bool askTcpDump(int fd, std::uint8_t family, std::uint32_t seq, std::uint32_t states, std::uint8_t extensions)
{
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.header.nlmsg_seq = seq;
    ask.request.sdiag_family = family;
    ask.request.sdiag_protocol = IPPROTO_TCP;
    ask.request.idiag_ext = extensions;
    ask.request.idiag_states = states;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return ::sendto(fd, &ask, sizeof ask, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) == ssize_t(sizeof ask);
}

// One dump of a family's TCP sockets in the listening and established states into `out`;
// false when the kernel can't be asked or answers with an error.
bool dumpTcpSockets(int fd, std::uint8_t family, std::vector<KernelTcpSocket> &out)
{
    if (!askTcpDump(fd, family, family, (1U << TCP_ESTABLISHED) | (1U << TCP_LISTEN), 0))
        return false;
    alignas(nlmsghdr) char buffer[32768];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        int left = int(n);
        for (auto *h = reinterpret_cast<nlmsghdr *>(buffer); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_seq != family)
                continue;
            if (h->nlmsg_type == NLMSG_DONE)
                return true;
            if (h->nlmsg_type == NLMSG_ERROR || h->nlmsg_type != SOCK_DIAG_BY_FAMILY)
                return false;
            if (h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                return false;
            const auto *m = static_cast<const inet_diag_msg *>(NLMSG_DATA(h));
            const int port = ntohs(m->id.idiag_sport);
            const bool listening = m->idiag_state == TCP_LISTEN;
            if (port == 0 || m->idiag_inode == 0 || (!listening && m->idiag_state != TCP_ESTABLISHED))
                continue;
            out.push_back(KernelTcpSocket{m->idiag_inode, port, listening});
        }
    }
}

} // namespace

std::optional<std::vector<KernelTcpSocket>> kernelTcpSockets()
{
    const int fd = openSockDiag();
    if (fd < 0)
        return std::nullopt;
    std::vector<KernelTcpSocket> out;
    const bool ok = dumpTcpSockets(fd, AF_INET, out) && dumpTcpSockets(fd, AF_INET6, out);
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return out;
}

namespace {

bool loopbackPeer(const inet_diag_msg &m)
{
    const auto *d = m.id.idiag_dst;
    if (m.idiag_family == AF_INET)
        return (ntohl(d[0]) >> 24) == 127;
    if (m.idiag_family != AF_INET6 || d[0] != 0 || d[1] != 0)
        return false;
    if (d[2] == 0 && d[3] == htonl(1))
        return true; // ::1
    return d[2] == htonl(0xffff) && (ntohl(d[3]) >> 24) == 127; // ::ffff:127.x.y.z
}

} // namespace

DiagRead readTcpTraffic(const char *data, int length, std::uint32_t seq, QHash<std::uint64_t, TcpTraffic> &out)
{
    // The kernel's tcp_info goes on past the C library's: after tcpi_total_retrans come the
    // pacing rates, then bytes_acked and bytes_received (since 4.2; older kernels send less).
    constexpr std::size_t libcEnd = offsetof(tcp_info, tcpi_total_retrans) + sizeof(std::uint32_t);
    static_assert(libcEnd == 104);
    constexpr std::size_t ackedAt = libcEnd + 2 * sizeof(std::uint64_t);
    constexpr std::size_t receivedAt = ackedAt + sizeof(std::uint64_t);
    constexpr std::size_t need = receivedAt + sizeof(std::uint64_t);
    int left = length;
    for (auto *h = reinterpret_cast<const nlmsghdr *>(data); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
        if (h->nlmsg_seq != seq)
            continue;
        if (h->nlmsg_type == NLMSG_DONE)
            return DiagRead::Done;
        if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY || h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
            return DiagRead::Failed;
        inet_diag_msg m;
        std::memcpy(&m, NLMSG_DATA(h), sizeof m);
        if (m.idiag_inode == 0)
            continue;
        const bool local = loopbackPeer(m) || std::memcmp(m.id.idiag_src, m.id.idiag_dst, sizeof m.id.idiag_src) == 0;
        int attributes = int(h->nlmsg_len - NLMSG_LENGTH(sizeof(inet_diag_msg)));
        for (auto *a = reinterpret_cast<const rtattr *>(static_cast<const char *>(NLMSG_DATA(h)) + NLMSG_ALIGN(sizeof(inet_diag_msg)));
             RTA_OK(a, attributes); a = RTA_NEXT(a, attributes)) {
            if (a->rta_type != INET_DIAG_INFO || RTA_PAYLOAD(a) < need)
                continue;
            const auto *info = static_cast<const char *>(RTA_DATA(a));
            TcpTraffic traffic;
            traffic.local = local;
            std::memcpy(&traffic.sent, info + ackedAt, sizeof traffic.sent);
            std::memcpy(&traffic.received, info + receivedAt, sizeof traffic.received);
            out.insert(m.idiag_inode, traffic);
            break;
        }
    }
    return DiagRead::More;
}

std::optional<QHash<std::uint64_t, TcpTraffic>> kernelTcpTraffic()
{
    const int fd = openSockDiag();
    if (fd < 0)
        return std::nullopt;
    QHash<std::uint64_t, TcpTraffic> out;
    bool ok = true;
    for (const std::uint8_t family : {std::uint8_t(AF_INET), std::uint8_t(AF_INET6)}) {
        const std::uint32_t seq = 100U + family;
        if (!askTcpDump(fd, family, seq, 0xFFFU & ~(1U << TCP_LISTEN), 1U << (INET_DIAG_INFO - 1))) {
            ok = false;
            break;
        }
        alignas(nlmsghdr) char buffer[32768];
        DiagRead read = DiagRead::More;
        while (read == DiagRead::More) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            read = n <= 0 ? DiagRead::Failed : readTcpTraffic(buffer, int(n), seq, out);
        }
        if (read == DiagRead::Failed) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return out;
}


QList<std::uint64_t> socketInodes(const QByteArray &procRoot, std::int32_t pid)
{
    QList<std::uint64_t> inodes;
    const QByteArray fds = procRoot + '/' + QByteArray::number(pid) + "/fd";
    DIR *dir = ::opendir(fds.constData());
    if (!dir)
        return inodes;
    char target[64];
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const ssize_t n = ::readlinkat(::dirfd(dir), entry->d_name, target, sizeof target - 1);
        if (n < 10 || std::memcmp(target, "socket:[", 8) != 0 || target[n - 1] != ']')
            continue;
        bool ok = false;
        const std::uint64_t inode = QByteArrayView(target + 8, n - 9).toULongLong(&ok);
        if (ok)
            inodes.append(inode);
    }
    ::closedir(dir);
    return inodes;
}

} // namespace mivel
