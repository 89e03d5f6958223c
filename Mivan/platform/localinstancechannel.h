#pragma once

#include "platform/instancechannel.h"

#include <memory>

class QLocalSocket;
class QSocketNotifier;
class QLockFile;

namespace mivel {

// InstanceChannel on a lock file and a local (Unix) socket in a private folder: the process that
// holds "instance.lock" is the running instance and listens on "instance.sock"; a later start
// connects, sends one JSON line {"urls": [...]} and waits for "ok". Both ends go through the one
// Unix-socket helper, so each side talks only to a process of this same user. The sending side
// uses plain blocking socket calls with a deadline, so it works before any application object
// exists.
class LocalInstanceChannel final : public InstanceChannel
{
    Q_OBJECT
public:
    // `folder` must be private to the user (0700), such as the runtime folder.
    explicit LocalInstanceChannel(const QString &folder, QObject *parent = nullptr);
    ~LocalInstanceChannel() override;

    [[nodiscard]] std::expected<Role, QString> claim() override;
    [[nodiscard]] std::expected<void, QString> listen() override;
    [[nodiscard]] std::expected<void, QString> forward(const InstanceRequest &request) override;

    [[nodiscard]] QString socketPath() const;

    // Limits on what a connecting process may send.
    static constexpr qsizetype kMaxLineBytes = 64 * 1024;
    static constexpr qsizetype kMaxUrls = 32;

private:
    void accept();
    void stopListening();
    void readFrom(QLocalSocket *socket);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    int m_listener = -1;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace mivel
