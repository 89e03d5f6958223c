#include "platform/trashdouble.h"

#include <QDir>
#include <QFileInfo>

namespace mivel {

TrashDouble::TrashDouble(QString folder)
    : m_folder(std::move(folder))
{
    QDir().mkpath(m_folder);
}

void TrashDouble::failFor(const QString &path, const QString &reason)
{
    m_failures.insert(path, reason);
}

std::expected<QString, QString> TrashDouble::moveToTrash(const QString &path)
{
    if (m_failures.contains(path))
        return std::unexpected(m_failures.value(path));
    const QString name = QFileInfo(path).fileName();
    QString target = QDir(m_folder).filePath(name);
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = QDir(m_folder).filePath(name + QLatin1Char('.') + QString::number(n));
    auto moved = moveItem(path, target);
    if (!moved)
        return std::unexpected(moved.error());
    m_trashed.append(path);
    return target;
}

std::expected<void, QString> TrashDouble::moveBack(const QString &from, const QString &to)
{
    if (m_failures.contains(from))
        return std::unexpected(m_failures.value(from));
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return std::unexpected(QStringLiteral("couldn't create the folder"));
    return moveItem(from, to);
}

} // namespace mivel
