// fuzz-sources: backup/backupreader.cpp backup/backupformat.cpp app/crypto.cpp backup/backupwriter.cpp backup/lzfse/lzfse.cpp app/privatestore.cpp app/log.cpp platform/trash.cpp app/environment.cpp
// fuzz-packages: Qt6Core libcrypto
// fuzz-options: -max_len=65536
//
// libFuzzer target for restoring a backup file. The records of a real backup are sealed, so
// random bytes would never get past the first tag: the input is the plaintext of the records
// (each a 16-bit little-endian length, then type, flags and payload), sealed here with a known
// key into a well-formed file. With the first byte odd, the input after it is the whole file
// instead (the clear header and record framing). Whatever the records say, a restore writes
// nothing outside its target folder, and one that succeeds holds as many files as it says.
#include "backup/backupreader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray bigEndian32(quint32 n)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(n >> (24 - 8 * i));
    return out;
}

qint64 filesUnder(const QString &folder)
{
    qint64 n = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel;
    using namespace mivel::backupformat;
    if (size < 1)
        return 0;
    static QTemporaryDir work(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/mivel-fuzz-XXXXXX")
                                                                       : QDir::tempPath() + "/mivel-fuzz-XXXXXX");
    static const BackupKey key = [] {
        BackupKey k;
        k.salt = QByteArray(BackupKey::kSaltLength, 's');
        k.iterations = 1;
        k.key = *BackupKey::derive(QStringLiteral("correct horse"), k.salt, 1);
        return k;
    }();
    const QByteArray input(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    QByteArray file;
    if (data[0] % 2 == 1) {
        file = input;
    } else {
        const QByteArray fileSalt(kFileSaltLength, 'f');
        const QByteArray fk = fileKey(key.key, fileSalt);
        Header header;
        header.iterations = key.iterations;
        header.salt = key.salt;
        header.fileSalt = fileSalt;
        header.check = *seal(fk, QByteArrayView(kCheckText, 18), QByteArrayView(kMagic, kMagicLength));
        header.created = QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);
        const QByteArray json = header.toJson();
        file = QByteArray(kMagic, kMagicLength) + bigEndian32(quint32(json.size())) + json;
        quint64 index = 0;
        for (qsizetype at = 0; at + 2 <= input.size();) {
            const qsizetype n = std::min<qsizetype>(quint8(input[at]) | (quint8(input[at + 1]) << 8), input.size() - at - 2);
            const auto box = seal(fk, QByteArrayView(input).sliced(at + 2, n), associatedData(index++));
            file += bigEndian32(quint32(box->size())) + *box;
            at += 2 + n;
        }
    }
    const QString path = work.filePath(QStringLiteral("backup.mivelbackup"));
    const QString target = work.filePath(QStringLiteral("restore"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size())
            std::abort();
    }
    backupreader::UnpackOptions options;
    options.settingsDestination = work.filePath(QStringLiteral("settings.json"));
    options.freeSpace = [](const QString &) { return std::optional<qint64>(qint64(1) << 40); };
    (void)backupreader::header(path);
    const auto summary = backupreader::unpack(path, key, target, options);
    if (summary && summary->files != filesUnder(target))
        std::abort();
    // Nothing but the backup, the target and the settings record next to it.
    const QStringList left = QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : left)
        if (name != u"backup.mivelbackup" && name != u"restore" && name != u"settings.json")
            std::abort();
    QDir(target).removeRecursively();
    QFile::remove(options.settingsDestination);
    return 0;
}
