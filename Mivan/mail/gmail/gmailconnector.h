#pragma once

// The Gmail connector: the tokens of each connected account (the code exchange, renewals
// shared by concurrent callers, an account whose renewal Google turned down marked expired and
// the user told once) and the read-only Gmail REST client on top of them (one request
// operation that authorises, renews a refused token once, backs off when Google asks and turns
// Google's errors into the user's texts; search, message, attachment and header reads).
//
// Every operation names its account explicitly ("gmail", "gmail-2", ...). Everything runs on
// the thread of the QNetworkAccessManager (the main thread in the app).

#include "app/httpexchange.h"
#include "mail/gmail/gmailconcurrent.h"
#include "mail/gmail/gmailkeys.h"
#include "mail/gmail/gmailmessage.h"
#include "mail/gmail/gmailparts.h"
#include "mail/mailheader.h"
#include "platform/signalwait.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace mivel {
class SettingsStore;
}

namespace mivel::gmail {

class SignInStore;

// The scope the sign-in asks for.
inline constexpr auto kReadOnlyScope = "https://www.googleapis.com/auth/gmail.readonly";

struct Tokens {
    QString access;
    std::optional<QString> refresh;
    QDateTime expires; // already 60 s before Google's stated end

    bool operator==(const Tokens &) const = default;
};

// {"access", "refresh" (left out when none), "expires" (seconds since 2001-01-01 UTC)}.
[[nodiscard]] QString encodeTokens(const Tokens &tokens);
[[nodiscard]] std::optional<Tokens> decodeTokens(const QString &json);

// The body of a 200 answer of the Gmail API.
struct Reply {
    QByteArray body;
};

class Connector : public QObject
{
    Q_OBJECT
public:
    struct Services {
        QNetworkAccessManager *network = nullptr;
        SettingsStore *settings = nullptr;
        SignInStore *signIns = nullptr;
        // Posts a desktop notice (title, body), no action.
        std::function<void(const QString &, const QString &)> notify;
    };

    // How long a temporary renewal failure keeps further renewals from being asked (doubles up
    // to the longest), and Google's slow-down waits.
    struct Timing {
        std::chrono::milliseconds renewalRest{std::chrono::seconds(30)};
        std::chrono::milliseconds longestRenewalRest{std::chrono::minutes(15)};
        std::chrono::milliseconds firstRepeat{500};
        std::chrono::milliseconds secondRepeat{1500};
    };

    explicit Connector(Services services, QObject *parent = nullptr);
    ~Connector() override;

    void setTiming(Timing timing) { m_timing = timing; }
    [[nodiscard]] const Services &services() const { return m_services; }
    [[nodiscard]] Hosts hosts() const;

    // ---- tokens and accounts

    QCoro::Task<Result<QString>> accessToken(QString account);
    [[nodiscard]] bool signInRefused(const QString &account) const;
    [[nodiscard]] std::optional<Tokens> savedTokens(const QString &account) const;
    void saveTokens(const QString &account, const std::optional<Tokens> &tokens);
    // One request to Google's token endpoint with `fields` plus the client's id and secret.
    QCoro::Task<Result<Tokens>> requestTokens(QList<std::pair<QString, QString>> fields);
    QCoro::Task<Result<Tokens>> renew(QString refreshToken);
    // One request through the connector's network; failures without an HTTP answer fail as
    // Network.
    QCoro::Task<Result<HttpAnswer>> send(HttpRequest request);
    [[nodiscard]] QStringList accountIDs() const;
    [[nodiscard]] QStringList readableAccounts() const;
    [[nodiscard]] QStringList connectedAddresses() const;
    void noteRenewalRefused(const QString &account, const QString &refreshToken);

    // The typed client secret, kept in the first account's sign-in.
    void saveClientSecret(const QString &typed);

    // ---- the REST client

    // GET of the API base + `path` ("/messages?..."); the body of a 200 answer.
    QCoro::Task<Result<Reply>> request(QString account, QString path, std::chrono::seconds timeout);
    QCoro::Task<Result<QList<MailHeader>>> search(QString account, QString query, int limit);
    QCoro::Task<Result<Message>> fetchMessage(QString account, QString id);
    QCoro::Task<Result<QString>> fetchAttachment(QString account, QString messageID, QString attachmentID);
    QCoro::Task<Result<MailHeader>> fetchHeader(QString account, QString id);
    // No header for a message that is gone.
    QCoro::Task<Result<std::optional<MailHeader>>> headerOrNothing(QString account, QString id);
    QCoro::Task<Result<QString>> authenticationResults(QString account, QString id);
    QCoro::Task<Result<Profile>> readProfile(QString account);
    // The plain text of a message, its detached text bodies (at most 3) fetched first; without
    // `whole`, the first 20,000 characters.
    QCoro::Task<Result<QString>> readMessage(QString account, QString id, bool whole);

    // The threads that reached the inbox in the last `days` days (one listing page of 100, at
    // most `limit` threads, 6 fetched at once), each oldest message first.
    QCoro::Task<Result<QList<QList<ThreadMessage>>>> recentThreads(QString account, int days, int limit);
    // One thread's messages, oldest first; none when it can't be fetched or read.
    QCoro::Task<Result<std::optional<QList<ThreadMessage>>>> fetchThread(QString account, QString threadID);

    // The attachments of a message of the wanted kinds ("pdf", ".CSV "...) of at most `limit`
    // bytes each: the first 6 candidates, 3 downloaded at once, in the message's order; names
    // made safe and types sniffed.
    QCoro::Task<Result<QList<File>>> fetchFiles(QString account, QString messageID, QStringList kinds, qint64 limit);
    QCoro::Task<Result<std::optional<File>>> fetchFile(QString account, Part part, QString messageID, qint64 limit);

    // The most header fetches one search had in flight at once (for measurements).
    [[nodiscard]] int mostHeaderFetchesInFlight() const { return m_mostInFlight; }

private:
    struct Renewal;
    struct RenewalRest {
        QDateTime until;
        std::chrono::milliseconds length{0};
        Failure failure;
    };

    QCoro::Task<Result<QString>> renewFor(QString account, QString refreshToken);

    Services m_services;
    Timing m_timing;
    QHash<QString, std::shared_ptr<Renewal>> m_renewals;
    QHash<QString, RenewalRest> m_rests;
    int m_mostInFlight = 0;
};

} // namespace mivel::gmail
