#pragma once

// Helpers of the backup tests: a quick key, a forged container of chosen records, running a
// program and reading its output.

#include "backup/backupformat.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/inotify.h>
#include <unistd.h>

namespace mivel::test {

// What the kernel reports of one folder's entries (inotify), to see what a writer did on the way
// and not only how it left things.
class FolderWatch
{
public:
    struct Event {
        quint32 mask = 0;
        QString name;
    };

    FolderWatch(const QString &folder, quint32 mask)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_ok = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), mask) >= 0;
    }
    ~FolderWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    [[nodiscard]] bool ok() const { return m_ok; }

    // Every event so far, in order (the calls the writer made are over by then: the events are
    // queued when they happen).
    QList<Event> events()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                m_events.append({event->mask, event->len ? QFile::decodeName(event->name) : QString()});
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_events;
    }

private:
    int m_fd = -1;
    bool m_ok = false;
    QList<Event> m_events;
};

// A real key at a low iteration count (the count travels in each header), so tests stay quick.
inline BackupKey quickKey(const QString &password = QStringLiteral("correct horse"), qint64 iterations = 1000)
{
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    return BackupKey{salt, iterations, *BackupKey::derive(password, salt, iterations)};
}

struct ForgedRecord {
    quint8 type;
    quint8 flags;
    QByteArray payload;
};

inline QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    b[0] = char(v >> 24);
    b[1] = char(v >> 16);
    b[2] = char(v >> 8);
    b[3] = char(v);
    return b;
}

// A container sealed under `key` holding exactly `records`, in order; `header` adjusts the header.
inline QByteArray forge(const BackupKey &key, const QList<ForgedRecord> &records,
                        const std::function<void(backupformat::Header &)> &header = {})
{
    using namespace backupformat;
    const QByteArray fileSalt(32, '\x42');
    const QByteArray fk = fileKey(key.key, fileSalt);
    Header h;
    h.iterations = key.iterations;
    h.salt = key.salt;
    h.fileSalt = fileSalt;
    h.check = *seal(fk, QByteArrayView(kCheckText, 18), QByteArrayView(kMagic, kMagicLength));
    h.created = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    if (header)
        header(h);
    const QByteArray json = h.toJson();
    QByteArray out(kMagic, kMagicLength);
    out += be32(quint32(json.size())) + json;
    quint64 index = 0;
    for (const ForgedRecord &r : records) {
        QByteArray plain;
        plain.append(char(r.type)).append(char(r.flags)).append(r.payload);
        const QByteArray box = *seal(fk, plain, associatedData(index++));
        out += be32(quint32(box.size())) + box;
    }
    return out;
}

inline QByteArray entryJson(const QString &path, qint64 size)
{
    return backupformat::FileEntry{path, size, QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC)}.toJson();
}

inline QByteArray endJson(qint64 files, qint64 bytes)
{
    return backupformat::End{files, bytes}.toJson();
}

struct Ran {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

inline Ran run(const QString &program, const QStringList &arguments, int timeoutMs = 60000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForStarted(10000))
        return {};
    p.waitForFinished(timeoutMs);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace mivel::test
