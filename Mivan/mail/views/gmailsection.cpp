#include "mail/views/gmailsection.h"

#include "app/settingsstore.h"
#include "mail/gmail/gmailconnector.h"
#include "mail/gmail/gmailkeys.h"
#include "mail/gmail/gmailsignin.h"
#include "mail/gmail/gmailsignins.h"

#include <QPointer>

namespace mivel::gmail {

namespace {

QString first()
{
    return QString::fromLatin1(kFirstAccount);
}

// Trimmed of spaces and tabs only.
bool blank(const QString &text)
{
    for (QChar c : text)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

} // namespace

const Setup &gmailSetup()
{
    static const Setup setup = [] {
        Setup s;
        const QString host = QString::fromLatin1(kConsoleAddress);
        s.service = QStringLiteral("Gmail");
        s.site = QStringLiteral("https://") + host + u'/';
        s.field = QStringLiteral("Application type");
        s.callback = QStringLiteral("http://127.0.0.1:8789/gmail");
        s.before = {
            QStringLiteral("Sign in at **") + host
                + QStringLiteral("** with your Gmail account and create a new project (the project menu at the top → "
                                 "**New project**), named e.g. Mivel."),
            QStringLiteral("Open **APIs & Services → Library**, search for **Gmail API** and click **Enable**."),
            QStringLiteral("Open **APIs & Services → OAuth consent screen** (Google may call it Google Auth Platform) and "
                           "click **Get started**: app name Mivel, your address for both emails, Audience **External**, "
                           "then **Create**."),
            QStringLiteral("Under **Audience → Test users**, click **Add users** and add your own Gmail address."),
            QStringLiteral("In Testing mode Google ends the sign-in after 7 days. To stop that, click **Publish app** under "
                           "Audience so it's **In production**: it stays unverified — only you use it — and nothing else "
                           "changes."),
            QStringLiteral("Open **APIs & Services → Credentials → Create credentials → OAuth client ID**, choose "
                           "Application type **Desktop app**, name it Mivel and click **Create**. There's no redirect "
                           "address to enter: Desktop app clients accept Mivel's address on this computer by themselves."),
        };
        s.after = {
            QStringLiteral("Paste the **Client ID** and **Client Secret** below (copy the secret now: Google may not show it "
                           "again — **Download JSON** keeps both), then click **Connect Gmail**."),
            QStringLiteral("On Google's page, pick your account. When it says Google hasn't verified the app, click "
                           "**Advanced → Go to Mivel** (it's your own app), then allow Mivel to read your email."),
        };
        return s;
    }();
    return setup;
}

QString openSiteTitle(const QString &site)
{
    const QUrl url(site, QUrl::StrictMode);
    const QString host = url.isValid() ? url.host() : QString();
    return QStringLiteral("Open ") + (host.isEmpty() ? site : host);
}

GmailSection::GmailSection(SettingsStore &settings, Connector &connector, GoogleSignIn &signIn, SignInStore &signIns,
                           std::function<void(const QUrl &)> openSite, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_connector(connector)
    , m_signIn(signIn)
    , m_signIns(signIns)
    , m_openSite(std::move(openSite))
    , m_clientID(settings.stringValue(QString::fromLatin1(kClientIDKey)))
    , m_secret(signIns.record(first()).secret.value_or(QString()))
{
    reload();
    // The sign-ins are read from the secret store after launch: the state follows them.
    connect(&signIns, &SignInStore::written, this, &GmailSection::reload);
}

QString GmailSection::layout() const
{
    if (m_connected && !m_expired)
        return QStringLiteral("connected");
    if (m_connected || m_advanced)
        return QStringLiteral("direct");
    return QStringLiteral("local");
}

QString GmailSection::header() const
{
    return m_connected ? QStringLiteral("Gmail") : QStringLiteral("Gmail, directly (advanced)");
}

QString GmailSection::connectedText() const
{
    return m_address.isEmpty() ? QStringLiteral("Connected") : QStringLiteral("Connected as ") + m_address;
}

bool GmailSection::canConnect() const
{
    return !blank(m_clientID) && !blank(m_secret) && !m_busy;
}

QStringList GmailSection::guideSteps() const
{
    return gmailSetup().before + gmailSetup().after;
}

QString GmailSection::guideButton() const
{
    return openSiteTitle(gmailSetup().site);
}

QString GmailSection::clientIDPlaceholder() const
{
    return QStringLiteral("…") + QString::fromLatin1(kClientIDSuffix).mid(1);
}

void GmailSection::reload()
{
    const SignIn record = m_signIns.record(first());
    m_connected = record.tokens.has_value();
    m_expired = m_connector.signInRefused(first());
    m_address = m_settings.stringValue(settingsKey(first(), QStringLiteral("address")));
    m_others.clear();
    for (const QString &id : m_connector.accountIDs()) {
        if (id == first())
            continue;
        const SignIn other = m_signIns.record(id);
        const QString address = m_settings.stringValue(settingsKey(id, QStringLiteral("address")));
        bool expired = false;
        if (other.refused && other.tokens) {
            const std::optional<Tokens> tokens = decodeTokens(*other.tokens);
            expired = tokens && tokens->refresh && *tokens->refresh == *other.refused;
        }
        QString label;
        if (expired)
            label = (address.isEmpty() ? QStringLiteral("Gmail") : address) + QStringLiteral(" — sign-in expired");
        else
            label = address.isEmpty() ? QStringLiteral("Another Gmail") : address;
        m_others << QVariantMap{{QStringLiteral("id"), id},
                                {QStringLiteral("label"), label},
                                {QStringLiteral("expired"), expired}};
    }
    Q_EMIT changed();
}

void GmailSection::setClientID(const QString &typed)
{
    if (typed == m_clientID)
        return;
    m_clientID = typed;
    saveClientID(m_settings, typed);
    Q_EMIT changed();
}

void GmailSection::setSecret(const QString &typed)
{
    if (typed == m_secret)
        return;
    m_secret = typed;
    m_connector.saveClientSecret(typed);
    Q_EMIT changed();
}

void GmailSection::connectGmail()
{
    if (m_busy)
        return;
    m_running.emplace(runConnect(Operation::Connect));
}

void GmailSection::connectAnother()
{
    if (m_busy)
        return;
    m_running.emplace(runConnect(Operation::ConnectAnother));
}

QCoro::Task<void> GmailSection::runConnect(Operation operation)
{
    m_busy = true;
    Q_EMIT changed();
    QPointer<GmailSection> self(this);
    std::optional<Failure> failure;
    if (operation == Operation::Connect) {
        const QString account = first();
        const Result<void> done = co_await m_signIn.connect(account, false);
        if (!done)
            failure = done.error();
    } else {
        const Result<QString> done = co_await m_signIn.connectAnother();
        if (!done)
            failure = done.error();
    }
    if (!self)
        co_return;
    if (failure) {
        m_message = failure->message;
        m_failed = true;
    } else if (operation == Operation::Connect) {
        const QString address = m_settings.stringValue(settingsKey(first(), QStringLiteral("address")));
        m_message = QStringLiteral("Gmail is connected") + (address.isEmpty() ? QString() : QStringLiteral(" as ") + address)
                    + QStringLiteral(". Mivel reads it from now on.");
        m_failed = false;
    } else {
        const QStringList addresses = m_connector.connectedAddresses();
        m_message = (addresses.isEmpty() ? QStringLiteral("it") : addresses.last())
                    + QStringLiteral(" is connected too. Mivel reads every Gmail account connected here.");
        m_failed = false;
    }
    m_busy = false;
    reload();
}

QCoro::Task<void> GmailSection::settled()
{
    if (m_running) {
        QCoro::Task<void> running = std::move(*m_running);
        m_running.reset();
        co_await running;
    }
}

void GmailSection::disconnect()
{
    m_signIn.disconnect(first());
    m_message.reset();
    m_failed = false;
    reload();
}

void GmailSection::disconnectOther(const QString &id)
{
    if (!isAccountID(id) || id == first())
        return;
    m_signIn.disconnect(id);
    m_message.reset();
    m_failed = false;
    reload();
}

void GmailSection::showDirect()
{
    if (m_advanced)
        return;
    m_advanced = true;
    Q_EMIT changed();
}

void GmailSection::openGuideSite()
{
    if (m_openSite)
        m_openSite(QUrl(gmailSetup().site));
}

} // namespace mivel::gmail
