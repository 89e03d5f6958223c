#include "agent/chat/chatlibrary.h"

#include "app/environment.h"
#include "app/log.h"
#include "app/privatestore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mivel {

namespace {

// "chat-library.json" -> "chat-library.unreadable-1700000000.json"; "-2", "-3"... after the
// seconds when a file of that name is there already.
std::optional<QString> moveAsideUnreadable(const QString &path)
{
    const QFileInfo info(path);
    QString base = info.fileName();
    if (base.endsWith(QLatin1String(".json")))
        base.chop(5);
    const QString stem = info.dir().filePath(base + QStringLiteral(".unreadable-")
                                             + QString::number(QDateTime::currentSecsSinceEpoch()));
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString target =
            stem + (attempt == 1 ? QString() : QLatin1Char('-') + QString::number(attempt)) + QStringLiteral(".json");
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (QFile::rename(path, target))
            return target;
        break;
    }
    return std::nullopt;
}

} // namespace

QString ChatLibraryFile::defaultPath()
{
    return QDir(dataFolder()).filePath(QStringLiteral("chat-library.json"));
}

ChatLibraryRead ChatLibraryFile::load(const QString &path)
{
    ChatLibraryRead read;
    QFile file(path);
    if (!file.exists()) {
        read.status = ChatLibraryRead::Status::Missing;
        return read;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        read.status = ChatLibraryRead::Status::Unreadable;
        read.error = QStringLiteral("Couldn't read %1: %2").arg(QFileInfo(path).fileName(), file.errorString());
        return read;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    auto decoded = json::decode<ChatLibraryData>(bytes, json::Options{kDates});
    if (decoded) {
        read.data = std::move(*decoded);
        read.status = ChatLibraryRead::Status::Loaded;
        return read;
    }
    read.status = ChatLibraryRead::Status::Undecodable;
    read.error = QStringLiteral("%1 isn't a chat library (%2)").arg(QFileInfo(path).fileName(), decoded.error());
    read.setAside = moveAsideUnreadable(path);
    if (read.setAside)
        logLine(QStringLiteral("%1; kept it as %2").arg(read.error, QFileInfo(*read.setAside).fileName()));
    else
        logLine(QStringLiteral("%1, and it couldn't be set aside").arg(read.error));
    return read;
}

std::expected<QSet<QUuid>, QString> ChatLibraryFile::pinnedOrFiled(const QString &path)
{
    const ChatLibraryRead read = load(path);
    switch (read.status) {
    case ChatLibraryRead::Status::Unreadable:
    case ChatLibraryRead::Status::Undecodable:
        return std::unexpected(read.error);
    case ChatLibraryRead::Status::Missing:
    case ChatLibraryRead::Status::Loaded:
        break;
    }
    QSet<QUuid> kept(read.data.pinned.begin(), read.data.pinned.end());
    for (const auto &[chat, folder] : read.data.placement) {
        Q_UNUSED(folder);
        const QUuid id = QUuid::fromString(chat);
        if (!id.isNull())
            kept.insert(id);
    }
    return kept;
}

std::expected<void, QString> ChatLibraryFile::save(const QString &path, const ChatLibraryData &data)
{
    auto bytes = json::encode(data, json::Options{kDates});
    if (!bytes)
        return std::unexpected(QStringLiteral("Couldn't save the chat library: %1").arg(bytes.error()));
    // Owner-only: folder names and titles say what the user talks about.
    return writeFileAtomically(path, *bytes, FileMode::OwnerOnly);
}

QString ChatLibraryFile::folderColor(qsizetype folderCount)
{
    static const char *const palette[] = {"#8B5CF6", "#0EA5E9", "#10B981", "#F59E0B", "#EF4444", "#EC4899", "#64748B"};
    const qsizetype index = ((folderCount % 7) + 7) % 7;
    return QString::fromLatin1(palette[index]);
}

} // namespace mivel
