#pragma once

// The paired TVs ("home-tvs.json") and the three operations the home hub needs of them:
// list them with their state read afresh, send a change to one, forget one. A TV that doesn't
// answer is looked for at a new address by its hardware address in the kernel's neighbour
// table before it is listed as not answering.

#include "app/privatestore.h"
#include "home/tv/tvdriver.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <array>
#include <functional>

namespace mivel::tv {

// One TV as the home shows it. `state` is absent, and `unreachable` true, when the TV did not
// answer: its power is then unknown, not off.
struct TVDevice {
    QString id;
    QString name;
    QString room;
    TVBrand brand = TVBrand::lg;
    std::optional<TVState> state;
    std::optional<QDateTime> lastSeen;
    bool unreachable = false;
};

// What the home store keeps of a device the user named.
struct SavedDevice {
    QString name;
    QString room;
    std::optional<QDateTime> lastSeen;
};
using SavedDevices = std::function<std::optional<SavedDevice>(const QString &id)>;

using TVList = QList<TVConnection>;

class TVBackend
{
public:
    static constexpr auto kFileName = "home-tvs.json";
    static constexpr auto kID = "tv";

    // `file` is normally dataFolder() + "/home-tvs.json"; `neighbours` the kernel's table.
    TVBackend(std::optional<QString> file, TVContext context, SavedDevices saved,
              QString neighbours = QStringLiteral("/proc/net/arp"));

    [[nodiscard]] PrivateStore<TVList> &store() { return m_store; }
    [[nodiscard]] const TVContext &context() const { return m_context; }

    // Every stored TV, read at once in parallel, in the order the reads end.
    [[nodiscard]] QCoro::Task<QList<TVDevice>> devices();
    // pairAgain for an id that isn't stored; the driver's errors unchanged.
    [[nodiscard]] QCoro::Task<TVResult<TVDone>> send(QString id, TVChange change);
    // Removes the TV (nothing is sent to it) and saves, also when nothing was stored, then
    // removes its secrets from the keyring. A failed save keeps the TV and its secrets and says
    // why; a keyring that keeps them says so too.
    [[nodiscard]] QCoro::Task<std::expected<void, QString>> forget(QString id);
    // A newly paired TV: replaces any stored TV with the same id or address, then saves. Its key
    // is never stored here: keep() puts it in the keyring first.
    [[nodiscard]] std::expected<void, QString> add(const TVConnection &tv);
    // The pairing sheet's Done: the TV's key to the keyring, then add(); the secrets of a TV it
    // replaces at the same address are removed.
    [[nodiscard]] QCoro::Task<std::expected<void, QString>> keep(TVConnection tv);
    // Keys an older "home-tvs.json" held in clear go to the keyring, and the file is written
    // without them once they are there. devices() and send() do this first.
    [[nodiscard]] QCoro::Task<void> settleKeys();

    // The TV of `tv` at a new address found by its hardware address, not yet stored (devices()
    // keeps it once the TV answers there); none otherwise.
    [[nodiscard]] QCoro::Task<std::optional<TVConnection>> relocate(TVConnection tv);

    // The IPv4 address the neighbour table lists for `mac`; none when it lists none.
    [[nodiscard]] static std::optional<QString> addressForMAC(const QByteArray &table, const QString &mac);

    // Which brand answers at `host`: the four control ports checked at once for one second,
    // lg before samsung before Android TV before Roku. `ports` stands in for the brands' own
    // ports in tests.
    [[nodiscard]] static QCoro::Task<std::optional<TVBrand>> probeBrand(QString host, LocalPolicy policy,
                                                                        std::array<quint16, 4> ports = {3001, 8002, 6467, 8060});

private:
    [[nodiscard]] QCoro::Task<TVDevice> device(TVConnection tv);
    // The connection with its key from the keyring (or from the file still unsettled).
    [[nodiscard]] QCoro::Task<TVConnection> withKey(TVConnection tv);
    // The TV's new address, kept.
    void moveTo(const QString &id, const QString &host);
    // Saves the list; keys not yet in the keyring stay in the file until they are.
    [[nodiscard]] std::expected<void, QString> save();

    TVContext m_context;
    SavedDevices m_saved;
    QString m_neighbours;
    PrivateStore<TVList> m_store;
    QHash<QString, QString> m_unsettled; // id -> key read in clear, not yet in the keyring
};

} // namespace mivel::tv
