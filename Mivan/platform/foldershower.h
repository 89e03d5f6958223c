#pragma once

// Showing a folder in the desktop's file manager: org.freedesktop.FileManager1's ShowFolders
// (the folder opened in a file-manager window), and when no file manager serves that interface
// or it refuses, the folder opened with its default app instead. Revealing one: ShowItems (its
// parent opened with it selected), else the parent opened. Main thread.

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QUrl>

#include <chrono>
#include <expected>
#include <functional>

namespace mivel {

class FolderShower
{
public:
    virtual ~FolderShower() = default;
    // Shows the folder (an absolute path); the error says why it couldn't.
    virtual QCoro::Task<std::expected<void, QString>> showFolder(QString path) = 0;
    // Shows the file or folder (an absolute path) selected in its parent folder.
    virtual QCoro::Task<std::expected<void, QString>> revealItem(QString path) = 0;
};

class FileManagerFolders final : public FolderShower
{
public:
    // `open`: the fallback, opening a folder's file URL with its default app (none: the
    // desktop's, through QDesktopServices).
    explicit FileManagerFolders(QDBusConnection bus = QDBusConnection::sessionBus(),
                                std::function<bool(const QUrl &)> open = {},
                                std::chrono::milliseconds timeout = std::chrono::seconds(10));
    QCoro::Task<std::expected<void, QString>> showFolder(QString path) override;
    QCoro::Task<std::expected<void, QString>> revealItem(QString path) override;

private:
    // Asks the file manager's `method` for `url`, else opens `fallback`.
    QCoro::Task<std::expected<void, QString>> ask(QString method, QUrl url, QUrl fallback);

    QDBusConnection m_bus;
    std::function<bool(const QUrl &)> m_open;
    std::chrono::milliseconds m_timeout;
};

} // namespace mivel
