#include "app/updateinstaller.h"

#include "app/privatestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace mivel {

AppImageInstaller::AppImageInstaller(QString appImage)
    : m_appImage(std::move(appImage))
{
}

bool AppImageInstaller::canInstall() const
{
    if (m_appImage.isEmpty() || !QFileInfo(m_appImage).isAbsolute())
        return false;
    const QFileInfo file(QFileInfo(m_appImage).canonicalFilePath());
    if (!file.exists() || !file.isFile() || file.ownerId() != ::geteuid())
        return false;
    return ::access(QFile::encodeName(file.absolutePath()).constData(), W_OK) == 0;
}

std::expected<void, QString> AppImageInstaller::install(const QString &verifiedFile)
{
    if (!canInstall())
        return std::unexpected(QStringLiteral("This copy of Mivel can't replace itself."));
    const QString target = QFileInfo(m_appImage).canonicalFilePath();
    QFile source(verifiedFile);
    if (!source.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("Couldn't read the downloaded update."));
    // Read a block at a time: an AppImage is too large to hold. The new file is executable from
    // the moment it takes the old one's place, and a write the disk takes only in part leaves
    // the old copy as it was.
    const FilePieces blocks = [&source]() -> std::expected<QByteArray, QString> {
        QByteArray block = source.read(1 << 20);
        if (source.error() != QFileDevice::NoError)
            return std::unexpected(QStringLiteral("the download can't be read (%1)").arg(source.errorString()));
        return block;
    };
    if (auto written = writeFileAtomically(target, blocks, FileMode::Program); !written)
        return std::unexpected(QStringLiteral("Couldn't write the update to %1 (%2).").arg(target, written.error()));
    return {};
}

bool AppImageInstaller::relaunchAfterExit()
{
    if (m_appImage.isEmpty())
        return false;
    // A small shell waits (at most a minute) for this process to end, then starts the new copy,
    // so that the new copy finds the tool socket and the single-instance guard free.
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({QStringLiteral("-c"),
                          QStringLiteral("i=0; while kill -0 \"$1\" 2>/dev/null && [ $i -lt 300 ]; do sleep 0.2; "
                                         "i=$((i+1)); done; exec \"$2\""),
                          QStringLiteral("mivel-relaunch"), QString::number(QCoreApplication::applicationPid()),
                          QFileInfo(m_appImage).canonicalFilePath()});
    process.setWorkingDirectory(QDir::homePath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace mivel
