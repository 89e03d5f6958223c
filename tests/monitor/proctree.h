#pragma once

// A synthetic /proc and /sys tree in a temporary folder, written file by file.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

namespace mivel::test {

class ProcTree
{
public:
    ProcTree() { QDir().mkpath(proc()); QDir().mkpath(sys()); }
    [[nodiscard]] QString proc() const { return m_dir.path() + QStringLiteral("/proc"); }
    [[nodiscard]] QString sys() const { return m_dir.path() + QStringLiteral("/sys"); }

    void write(const QString &path, const QByteArray &text) const
    {
        const QString full = m_dir.path() + QLatin1Char('/') + path;
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }

    // One process: its stat (ticks), status and, when `io`, its io; `exe` becomes a link.
    void process(int pid, const QString &comm, std::uint64_t utime, std::uint64_t stime, std::uint64_t start,
                 std::uint64_t rssAnonKb, const QString &exe = {}, bool io = true, const QByteArray &cgroup = {},
                 bool kernel = false, std::uint32_t uid = 1000) const
    {
        const QString base = QStringLiteral("proc/%1/").arg(pid);
        const QByteArray flags = kernel ? "2129984" : "4194560";
        write(base + QStringLiteral("stat"),
              QByteArray::number(pid) + " (" + comm.toUtf8() + ") S 1 1 1 0 -1 " + flags + " 0 0 0 0 " +
                  QByteArray::number(utime) + " " + QByteArray::number(stime) + " 0 0 20 0 1 0 " + QByteArray::number(start) +
                  " 1000 100 18446744073709551615\n");
        const QByteArray id = QByteArray::number(uid);
        QByteArray status = "Name:\t" + comm.toUtf8() + "\nUid:\t" + id + "\t" + id + "\t" + id + "\t" + id + "\n";
        if (!kernel)
            status += "VmSize:\t  1000 kB\nRssAnon:\t" + QByteArray::number(rssAnonKb) + " kB\nRssFile:\t 10 kB\nRssShmem:\t 0 kB\n";
        status += "voluntary_ctxt_switches:\t10\n";
        write(base + QStringLiteral("status"), status);
        if (io && !kernel)
            write(base + QStringLiteral("io"), "rchar: 1\nwchar: 1\nread_bytes: 4096\nwrite_bytes: 8192\n");
        if (!cgroup.isEmpty())
            write(base + QStringLiteral("cgroup"), cgroup);
        if (!exe.isEmpty()) {
            const QString link = m_dir.path() + QLatin1Char('/') + base + QStringLiteral("exe");
            QFile::remove(link);
            QFile::link(exe, link);
        }
    }

    void remove(int pid) const { QDir(proc() + QLatin1Char('/') + QString::number(pid)).removeRecursively(); }

private:
    QTemporaryDir m_dir;
};

} // namespace mivel::test
