#pragma once

// The remote MCP services the app knows (issue trackers, error monitoring, cloud, documents,
// databases, payments, code hosting, deployments). Each entry's endpoint address is data the
// user can change: the setting "connections.addresses" holds an object from connection id to
// an address that replaces the built-in one (https, or http to this machine).

#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <optional>

namespace mivel {

class SettingsStore;

struct Connection {
    QString id;   // stable lower-case identifier: the key in the sign-in store, the tool cache and tool names
    QString name; // display name
    QUrl url;     // the service's MCP endpoint
    QString about;
    QString tint;   // "#" and six hexadecimal digits
    QString symbol; // the symbol shown for the service
    std::optional<QString> unavailable; // why it can't be connected yet
    bool operator==(const Connection &) const = default;

    // The built-in list, in order.
    [[nodiscard]] static const QList<Connection> &catalogue();
    // The built-in entry with exactly this id.
    [[nodiscard]] static std::optional<Connection> find(const QString &id);
};

// The settings key of the user's own addresses.
inline constexpr auto kConnectionAddressesKey = "connections.addresses";

// The catalogue as this run uses it: the built-in entries with the user's addresses. Safe to
// use from any thread.
class ConnectionCatalogue
{
public:
    ConnectionCatalogue();

    [[nodiscard]] QList<Connection> entries() const;
    [[nodiscard]] std::optional<Connection> find(const QString &id) const;

    // Replaces the address of `id`; false (and nothing changes) for an unknown id or an
    // address that isn't https or http to this machine.
    bool setAddress(const QString &id, const QUrl &address);
    // Back to the built-in address.
    void resetAddress(const QString &id);

    // Takes the addresses of "connections.addresses"; entries that don't fit are logged and
    // left out.
    void readAddresses(const SettingsStore &settings);

private:
    mutable QMutex m_lock; // guards m_entries
    QList<Connection> m_entries;
};

} // namespace mivel
