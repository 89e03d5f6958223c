#pragma once

// The saved sign-ins of the wearable services ("whoop", "fitbit"), one record per service key.
// The secret parts of a record (the service's tokens, the OAuth client secret the user typed and
// a refresh token the service turned down) are one item of the Secret Service (service
// "Mivel WHOOP" or "Mivel Fitbit", account the key) and never go to a file. "<key>-sign-in.json"
// in the folder (0600 from the start) keeps only what is not secret ("imported"). There is no
// plain-file fallback: a keyring that can't be read leaves the record without its secrets (read
// again before the record is used or written, never written over), and a keyring that refuses a
// write makes the write fail (the caller tells the user).
//
// Records are read from memory at once once loaded; save() changes memory at once and writes in
// the background, the writes of one key one after another, each taking the record as it is then.
// Main thread.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {
class SecretStore;
}

namespace mivel::signin {

struct WearableSignIn {
    std::optional<QString> tokens;  // the JSON text of the service's tokens
    std::optional<QString> secret;  // the OAuth client secret the user typed
    std::optional<bool> imported;   // kept as it is by every rewrite
    std::optional<QString> refused; // the refresh token the service turned down

    bool operator==(const WearableSignIn &) const = default;
};

class WearableSignIns : public QObject
{
    Q_OBJECT
public:
    // Items go to `secrets`; files to `folder`; log lines to "health-sync.log" in `logFolder`
    // (empty: the data folder).
    WearableSignIns(std::shared_ptr<SecretStore> secrets, QString folder, QString logFolder = {},
                    QObject *parent = nullptr);
    ~WearableSignIns() override;

    // Reads the records of `keys` (their secret items and files) into memory.
    QCoro::Task<void> load(QStringList keys);
    // Waits until the first load has ended (at once when it has).
    QCoro::Task<void> ready();
    [[nodiscard]] bool loaded() const { return m_loaded; }

    [[nodiscard]] WearableSignIn record(const QString &key) const;
    // Whether the keyring couldn't be read for `key` (another failure than no item): its record
    // holds no secrets until a read succeeds, and no write replaces the item meanwhile.
    [[nodiscard]] bool unread(const QString &key) const { return m_unread.contains(key); }
    // For a key the keyring couldn't be read for, reads it again; what it holds fills what the
    // record in memory lacks. At once for any other key.
    QCoro::Task<void> readAgain(QString key);
    // Replaces the record in memory at once and writes it in the background.
    void save(const QString &key, const WearableSignIn &record);
    // Waits until every write started so far has ended; the reason of the first that failed
    // since the last flush, or none.
    QCoro::Task<std::optional<QString>> flush();

    // The refresh that `label` ("WHOOP") turned down for `key`: kept as the record's `refused`,
    // logged and told through `notify` (title, body) once per refresh token; nothing when the
    // record holds that token already.
    void markRefused(const QString &key, const QString &label, const QString &refreshToken,
                     const std::function<void(const QString &title, const QString &body)> &notify);

    [[nodiscard]] static QString secretService(const QString &key);
    [[nodiscard]] QString fileOf(const QString &key) const;
    [[nodiscard]] const QString &logFolder() const { return m_logFolder; }

Q_SIGNALS:
    void written();
    void loadedChanged();
    // A record changed (save or load); the views read it again.
    void changed(const QString &key);

private:
    QCoro::Task<void> write(QString key);

    std::shared_ptr<SecretStore> m_secrets;
    QString m_folder;
    QString m_logFolder;
    QHash<QString, WearableSignIn> m_records;
    QHash<QString, int> m_writing; // key -> writes still wanted after the running one
    int m_running = 0;
    bool m_loaded = false;
    std::optional<QString> m_failed;
    QSet<QString> m_unread; // keys whose keyring item couldn't be read
};

// What a service's refusal says to the user: "<service> needs you to connect again — Settings →
// Health → Connect <service>. (It turned down the renewal of your sign-in.)"
[[nodiscard]] QString refusedText(const QString &service);

} // namespace mivel::signin
