#pragma once

// The saved sign-ins of the remote MCP services, one entry per connection id, kept in
// "connections.json" in the data folder. The secret parts of each entry (its tokens and its
// client's secret) live in the secret store, one item per connection id, and never in the
// file: every save writes the items first and then the file without them. Loading reads the
// file at once and the items when loadSecrets() is awaited; until then entries have no tokens.
// A file written by an older build may still hold an entry's secrets: they move to the secret
// store at the first save, and leave the file only once the secret store has taken them (a
// keyring that is missing or refuses keeps them where they were, never lost).
//
// A file that cannot be read is set aside as "locked", one that is not a JSON object as
// "unreadable"; an entry that does not decode is set aside alone (into a file of its own, tag
// "unreadable") and the good entries are kept.
//
// The entries are read and changed under the store's lock, from any thread; saving and loading
// the secrets are coroutines on the store's thread.

#include "mcp/signinrecords.h"

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace mivel {
class SecretStore;
}

namespace mivel::MCPSignIn {

using SavedEntries = std::map<QString, Saved>;

class Store : public QObject
{
    Q_OBJECT
public:
    // `file` is "connections.json" in the data folder; the items are kept in `secrets` (not
    // null) under `secretService` with the account "connection." + the connection id.
    Store(QString file, std::shared_ptr<SecretStore> secrets, QString secretService, QObject *parent = nullptr);
    ~Store() override;

    [[nodiscard]] const QString &file() const { return m_file; }

    // The entry of `id`, or none.
    [[nodiscard]] std::optional<Saved> entry(const QString &id) const;
    [[nodiscard]] SavedEntries entries() const;
    // Has an entry with tokens that is not marked expired.
    [[nodiscard]] bool isConnected(const QString &id) const;
    // The last save couldn't put the secrets of `id` into the secret store: what the store
    // said, and whether they are still in the file (the older form) rather than only in memory.
    struct Unkept {
        QString why;
        bool inFile = false;
    };
    [[nodiscard]] std::optional<Unkept> unkept(const QString &id) const;

    // Runs `change` on the entries under the lock; keep it short. Call save() afterwards.
    void modify(const std::function<void(SavedEntries &)> &change);

    // Reads the secret items of the entries once; later calls wait for that one reading.
    QCoro::Task<void> loadSecrets();

    // Writes the secret items that changed (or removes them), then the file without secrets.
    // Saves run one after another; each writes the entries as they are when it starts or
    // later. A secret that cannot be stored is logged and stays in memory only: it is never
    // written into the file, unless the file already held that entry's secrets (the older
    // form), which then stay in it until the secret store takes them. A failed file write is
    // logged.
    QCoro::Task<void> save();

    // The account of a connection's item.
    [[nodiscard]] static QString secretAccount(const QString &id);
    // The file's JSON: entries without tokens and without client secrets, but for the ids in
    // `keepSecrets`, written whole.
    [[nodiscard]] static QByteArray fileBytes(const SavedEntries &entries, const QSet<QString> &keepSecrets = {});

Q_SIGNALS:
    // After any change was saved (and once the secrets were loaded).
    void changed();

private:
    void loadFile();
    QCoro::Task<void> saveOnce();

    const QString m_file;
    const std::shared_ptr<SecretStore> m_secrets;
    const QString m_secretService;

    mutable QMutex m_lock; // guards m_entries, m_version and m_unkept
    SavedEntries m_entries;
    std::map<QString, Unkept> m_unkept;
    std::uint64_t m_version = 0;

    // Store thread only.
    enum class Secrets { NotLoaded, Loading, Loaded };
    Secrets m_secretsState = Secrets::NotLoaded;
    bool m_fileHeldSecrets = false;
    QSet<QString> m_secretsInFile; // ids whose secrets the file still holds (an older form)
    std::map<QString, QByteArray> m_written; // id -> the item as last read or written
    bool m_saving = false;
    std::uint64_t m_savedVersion = 0;
    std::uint64_t m_wantedVersion = 0;
};

} // namespace mivel::MCPSignIn
