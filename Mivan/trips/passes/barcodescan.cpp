#include "trips/passes/barcodescan.h"

#include "platform/modules.h"

#include <QFileInfo>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QImageReader>
#include <QProcess>

#include <sys/resource.h>

namespace mivel {

std::optional<QString> passScanHelper()
{
    for (const QString &folder : modules::folders()) {
        const QFileInfo helper(folder + QStringLiteral("/mivel-passscan"));
        if (helper.isFile() && helper.isExecutable())
            return helper.absoluteFilePath();
    }
    return std::nullopt;
}

namespace {

// A PDF, or a picture by its first bytes (nothing is decoded here): the helper isn't started
// for the calendar invitations and texts a mail brings.
bool worthScanning(const QByteArray &data)
{
    if (data.left(1024).contains("%PDF"))
        return true;
    QByteArray head = data.left(4096);
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    return !QImageReader::imageFormat(&buffer).isEmpty();
}

} // namespace

std::expected<BarcodeScan, QString> scanBarcodes(const QByteArray &data)
{
    return scanBarcodesWithin(data, kScanMilliseconds);
}

std::expected<BarcodeScan, QString> scanBarcodesWithin(const QByteArray &data, qint64 milliseconds, const QString &helper)
{
    QString program = helper;
    if (program.isEmpty()) {
        const std::optional<QString> found = passScanHelper();
        if (!found)
            return std::unexpected(QStringLiteral("Boarding passes can't be found in files: the scanner "
                                                  "(mivel-passscan) is missing."));
        program = *found;
    }
    BarcodeScan out;
    if (data.isEmpty() || data.size() > kMaxScanBytes || !worthScanning(data))
        return out;

    QProcess process;
    const qint64 cpuSeconds = milliseconds / 1000 + kScanGraceMilliseconds / 1000 + 1;
    process.setChildProcessModifier([cpuSeconds] {
        if constexpr (kScanMemoryCapped) {
            const rlimit memory{rlim_t(kScanMemoryBytes), rlim_t(kScanMemoryBytes)};
            setrlimit(RLIMIT_AS, &memory);
        }
        const rlimit cpu{rlim_t(cpuSeconds), rlim_t(cpuSeconds)};
        setrlimit(RLIMIT_CPU, &cpu);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    });
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {QString::number(milliseconds)});
    if (!process.waitForStarted(5000))
        return std::unexpected(QStringLiteral("Boarding passes can't be found in files: the scanner didn't start (%1).")
                                   .arg(process.errorString()));
    process.write(data);
    process.closeWriteChannel();
    QByteArray answer;
    QDeadlineTimer deadline(milliseconds + kScanGraceMilliseconds);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 250)));
        answer += process.readAllStandardOutput();
        if (answer.size() > kMaxScanAnswer)
            break;
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        out.timedOut = true;
        return out;
    }
    answer += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return out; // the file made the scanner fail: nothing found in it
    if (std::optional<BarcodeScan> scan = decodeScan(answer))
        return *scan;
    return out;
}

} // namespace mivel
