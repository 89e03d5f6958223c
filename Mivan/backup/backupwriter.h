#pragma once

// Writes one backup file record by record: a data folder of any size passes through at most
// one 4 MiB chunk of memory. Calling order: make, add once per file, write the settings
// record, finish. Any failure but a failed compression leaves a file that can't be a valid
// backup: the caller removes it.

#include "backup/backupformat.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <memory>

namespace mivel {

class BackupWriter
{
public:
    // Creates `path` 0600 (an existing file is emptied), writes the magic and the header.
    [[nodiscard]] static BackupResult<std::unique_ptr<BackupWriter>> make(const QString &path, const BackupKey &key,
                                                                          const QDateTime &created);
    ~BackupWriter();
    BackupWriter(const BackupWriter &) = delete;
    BackupWriter &operator=(const BackupWriter &) = delete;

    // The file at `source` under `relativePath`: its entry record and its data records.
    [[nodiscard]] BackupResult<void> add(const QString &source, const QString &relativePath);
    // One sealed record. A record larger than a reader accepts is refused, nothing written.
    [[nodiscard]] BackupResult<void> write(backupformat::RecordType type, QByteArrayView payload, bool compress);
    // The end record; then the file goes to permanent storage and is closed.
    [[nodiscard]] BackupResult<void> finish();

    // Checked between chunks: once true, `add` ends with "The backup was stopped."
    void setStop(const std::atomic<bool> *stop) { m_stop = stop; }

    [[nodiscard]] quint64 records() const { return m_n; }
    [[nodiscard]] qint64 files() const { return m_files; }
    [[nodiscard]] qint64 bytes() const { return m_bytes; }

private:
    BackupWriter(int fd, QByteArray fileKey);
    [[nodiscard]] BackupResult<void> writeAll(const QByteArray &bytes);

    int m_fd = -1;
    const std::atomic<bool> *m_stop = nullptr;
    QByteArray m_key;
    quint64 m_n = 0;
    qint64 m_files = 0;
    qint64 m_bytes = 0;
};

// The system's message for errno `code` ("No space left on device").
[[nodiscard]] QString systemMessage(int code);

} // namespace mivel
