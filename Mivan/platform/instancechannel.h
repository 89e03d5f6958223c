#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <expected>

namespace mivel {

// What a second start of the app asks of the one already running: open these links, or (with
// none) just come forward.
struct InstanceRequest {
    QStringList urls;
    friend bool operator==(const InstanceRequest &, const InstanceRequest &) = default;
};

// Keeps the app to one running instance per user session and carries a second start's request
// to it.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    enum class Role { Primary, Secondary };

    using QObject::QObject;

    // Primary: this process is now the running instance. Secondary: another instance runs; hand
    // it the request with `forward`. Needs no application object, so it can run first thing.
    [[nodiscard]] virtual std::expected<Role, QString> claim() = 0;
    // In the primary, once the application object exists: starts taking requests.
    [[nodiscard]] virtual std::expected<void, QString> listen() = 0;
    // Blocks (bounded) until the running instance has taken the request.
    [[nodiscard]] virtual std::expected<void, QString> forward(const InstanceRequest &request) = 0;

Q_SIGNALS:
    // In the primary: a second start asked for something.
    void requested(const mivel::InstanceRequest &request);
};

} // namespace mivel
