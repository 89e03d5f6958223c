#pragma once

// The saved sign-ins of the Gmail accounts, one record per account id. The secret parts of a
// record (its tokens, the OAuth client's secret, and a refresh token Google refused) live in the
// secret store, one item per account id, and never in a file. The rest ("imported") is kept in
// "<id>-sign-in.json" in the data folder, 0600.
//
// Records are read from memory at once; load() fills that memory from the secret store, save()
// changes it at once and writes in the background, saves of one account one after another
// (each write takes the record as it is then, so the last save wins).

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace mivel {
class SecretStore;
}

namespace mivel::gmail {

struct SignIn {
    std::optional<QString> tokens;  // the JSON text of the account's tokens
    std::optional<QString> secret;  // the OAuth client's secret; only on the first account
    std::optional<bool> imported;   // kept as it is by every rewrite
    std::optional<QString> refused; // the refresh token Google turned down

    bool operator==(const SignIn &) const = default;
};

class SignInStore : public QObject
{
    Q_OBJECT
public:
    // Items go to `secrets` under the service "Mivel Gmail" and the account id; files to `folder`.
    SignInStore(std::shared_ptr<SecretStore> secrets, QString folder, QObject *parent = nullptr);
    ~SignInStore() override;

    // Reads the records of `ids` (their secret items and files) into memory. A secret store
    // that cannot be read leaves those records without secrets, and says so in the log.
    QCoro::Task<void> load(QStringList ids);

    [[nodiscard]] SignIn record(const QString &id) const;
    // Replaces the record in memory at once and writes it in the background.
    void save(const QString &id, const SignIn &record);
    // Waits until every write started so far has ended; false when one failed.
    QCoro::Task<bool> flush();

    [[nodiscard]] static QString secretService();
    [[nodiscard]] QString fileOf(const QString &id) const;

Q_SIGNALS:
    void written();

private:
    QCoro::Task<void> write(QString id);

    std::shared_ptr<SecretStore> m_secrets;
    QString m_folder;
    QHash<QString, SignIn> m_records;
    QHash<QString, int> m_writing;   // id -> writes still wanted after the running one
    int m_running = 0;
    bool m_failed = false;
};

} // namespace mivel::gmail
