#pragma once

// The Gmail section of the Mail tab and its setup guide. Two roads to Gmail: through the local
// mail store (a sync program brings Gmail into the Maildir; nothing to do here), and directly
// with the user's own Google OAuth "Desktop app" client: the client ID and secret, connecting the
// first account, further accounts with their Disconnect, connecting another, and one result line
// for the last action. Three layouts: Connected, the direct form, and through the local mail.
// The section keeps no connection logic: it calls the Google sign-in, the connector's accounts
// and the sign-in store.

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace mivel {
class SettingsStore;
}

namespace mivel::gmail {

class Connector;
class GoogleSignIn;
class SignInStore;

// The guide: where the console is and the steps, before and after the client fields.
struct Setup {
    QString service;
    QString site;
    QString field;
    QString callback;
    QStringList before;
    QStringList after;
};
[[nodiscard]] const Setup &gmailSetup();
// "Open " and the site's host, or the whole text when it is no address with a host.
[[nodiscard]] QString openSiteTitle(const QString &site);

class GmailSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool advanced READ advanced NOTIFY changed)
    Q_PROPERTY(QString clientID READ clientID NOTIFY changed)
    Q_PROPERTY(QString secret READ secret NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(bool expired READ expired NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)
    // [{id, label, expired}] in the order the accounts were added.
    Q_PROPERTY(QVariantList others READ others NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    // "connected", "direct" or "local".
    Q_PROPERTY(QString layout READ layout NOTIFY changed)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(QString connectedText READ connectedText NOTIFY changed)
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY changed)
    Q_PROPERTY(QStringList guideSteps READ guideSteps CONSTANT)
    Q_PROPERTY(QString guideButton READ guideButton CONSTANT)
    Q_PROPERTY(QString clientIDPlaceholder READ clientIDPlaceholder CONSTANT)

public:
    // `openSite` opens an address in the user's browser.
    GmailSection(SettingsStore &settings, Connector &connector, GoogleSignIn &signIn, SignInStore &signIns,
                 std::function<void(const QUrl &)> openSite, QObject *parent = nullptr);

    [[nodiscard]] bool advanced() const { return m_advanced; }
    [[nodiscard]] QString clientID() const { return m_clientID; }
    [[nodiscard]] QString secret() const { return m_secret; }
    [[nodiscard]] bool connected() const { return m_connected; }
    [[nodiscard]] bool expired() const { return m_expired; }
    [[nodiscard]] QString address() const { return m_address; }
    [[nodiscard]] QVariantList others() const { return m_others; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString message() const { return m_message.value_or(QString()); }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] QString layout() const;
    [[nodiscard]] QString header() const;
    [[nodiscard]] QString connectedText() const;
    [[nodiscard]] bool canConnect() const;
    [[nodiscard]] QStringList guideSteps() const;
    [[nodiscard]] QString guideButton() const;
    [[nodiscard]] QString clientIDPlaceholder() const;

    // Reads the state again (each time the section comes on screen, and after every action).
    Q_INVOKABLE void reload();
    Q_INVOKABLE void setClientID(const QString &typed);
    Q_INVOKABLE void setSecret(const QString &typed);
    // "Connect Gmail" and "Connect another Gmail account"; nothing while one runs.
    Q_INVOKABLE void connectGmail();
    Q_INVOKABLE void connectAnother();
    Q_INVOKABLE void disconnect();
    Q_INVOKABLE void disconnectOther(const QString &id);
    Q_INVOKABLE void showDirect();
    Q_INVOKABLE void openGuideSite();

    // Waits for the connect operation running now, if any (tests).
    QCoro::Task<void> settled();

Q_SIGNALS:
    void changed();

private:
    enum class Operation { Connect, ConnectAnother };
    QCoro::Task<void> runConnect(Operation operation);

    SettingsStore &m_settings;
    Connector &m_connector;
    GoogleSignIn &m_signIn;
    SignInStore &m_signIns;
    std::function<void(const QUrl &)> m_openSite;
    bool m_advanced = false;
    QString m_clientID;
    QString m_secret;
    bool m_connected = false;
    bool m_expired = false;
    QString m_address;
    QVariantList m_others;
    bool m_busy = false;
    std::optional<QString> m_message;
    bool m_failed = false;
    std::optional<QCoro::Task<void>> m_running;
};

} // namespace mivel::gmail
