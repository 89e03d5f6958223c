#include "mail/gmail/gmailsignin.h"

#include "app/settingsstore.h"
#include "mail/gmail/gmailconnector.h"
#include "mail/gmail/gmaillog.h"
#include "mail/gmail/gmailsignins.h"
#include "mcp/oauthform.h"

#include <QUuid>

namespace mivel::gmail {

namespace {

QString consoleHint()
{
    return QStringLiteral("Check that the OAuth client is a Desktop app (") + QString::fromLatin1(kConsoleAddress)
        + QStringLiteral(" → APIs & Services → Credentials) and that your address is a test user or the app is In "
                         "production, then connect again.");
}

} // namespace

CodeWait::CodeWait(quint16 port, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_wait(new signin::CodeWait(port, timeout, signin::kBrowserCheckEvery, this))
{
    QObject::connect(m_wait, &signin::CodeWait::ended, this, &CodeWait::ended);
}

CodeWait::~CodeWait() = default;

void CodeWait::end(Failure failure)
{
    m_wait->end(std::move(failure.message));
}

QCoro::Task<Result<QString>> CodeWait::code(QUrl address, QString path, QString state, QString service,
                                            std::function<bool(const QUrl &)> openBrowser)
{
    signin::WaitFor what{std::move(address), std::move(path), std::move(state), service,
                         service + QStringLiteral(" didn't send you back to Mivel. ") + consoleHint(), {}};
    signin::WaitHooks hooks{std::move(openBrowser), {}};
    QCoro::Task<signin::CodeResult> waiting = m_wait->code(std::move(what), std::move(hooks));
    const signin::CodeResult code = co_await std::move(waiting);
    if (!code)
        co_return std::unexpected(Failure::problem(code.error()));
    const QString value = *code;
    co_return value;
}

GoogleSignIn::GoogleSignIn(Connector *connector, std::function<bool(const QUrl &)> openBrowser, quint16 port,
               std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_connector(connector)
    , m_openBrowser(std::move(openBrowser))
    , m_port(port)
    , m_timeout(timeout)
{
}

GoogleSignIn::~GoogleSignIn() = default;

QString GoogleSignIn::redirect() const
{
    return QStringLiteral("http://127.0.0.1:%1/gmail").arg(m_port);
}

QUrl GoogleSignIn::authorizationAddress(const QString &clientID, const QString &challenge, const QString &state,
                                  const QString &loginHint, bool pickAccount) const
{
    QList<std::pair<QString, QString>> pairs{
        {QStringLiteral("client_id"), clientID},
        {QStringLiteral("redirect_uri"), redirect()},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), QString::fromLatin1(kReadOnlyScope)},
        {QStringLiteral("access_type"), QStringLiteral("offline")},
        {QStringLiteral("prompt"), pickAccount ? QStringLiteral("select_account consent") : QStringLiteral("consent")},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("state"), state},
    };
    if (!loginHint.isEmpty())
        pairs.push_back({QStringLiteral("login_hint"), loginHint});
    QUrl address = m_connector->hosts().auth;
    address.setPath(QStringLiteral("/o/oauth2/v2/auth"));
    address.setQuery(formEncoded(pairs), QUrl::StrictMode);
    return address;
}

QCoro::Task<Result<void>> GoogleSignIn::connect(QString account, bool pickAccount)
{
    SettingsStore &settings = *m_connector->services().settings;
    SignInStore &store = *m_connector->services().signIns;
    const QString clientID = settings.stringValue(QString::fromLatin1(kClientIDKey));
    const auto secret = store.record(QString::fromLatin1(kFirstAccount)).secret;
    if (clientID.isEmpty() || !secret || secret->isEmpty())
        co_return std::unexpected(Failure::problem(QStringLiteral("Add your Google Client ID and Client Secret first.")));
    if (!clientID.endsWith(QLatin1String(kClientIDSuffix)))
        co_return std::unexpected(Failure::problem(QStringLiteral("That isn't a Google Client ID — it ends in ")
                                                   + QString::fromLatin1(kClientIDSuffix)
                                                   + QStringLiteral(". Copy it from your Desktop app client (APIs & "
                                                                    "Services → Credentials).")));
    const auto pair = MCPSignIn::pkce(48);
    if (!pair)
        co_return std::unexpected(Failure::problem(QStringLiteral("Mivel couldn't make a secure sign-in just now.")));
    const QString state = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().remove(u'-');
    const QString hint = settings.stringValue(settingsKey(account, QStringLiteral("address")));
    const QUrl address = authorizationAddress(clientID, pair->challenge, state, hint, pickAccount);

    if (m_wait)
        m_wait->end(Failure::problem(QStringLiteral("A newer sign-in took over from this one.")));
    auto *wait = new CodeWait(m_port, m_timeout, this);
    m_wait = wait;
    const QString path = QStringLiteral("/gmail");
    const QString service = QStringLiteral("Gmail");
    auto code = co_await wait->code(address, path, state, service, m_openBrowser);
    wait->deleteLater();
    if (!code) {
        if (code.error().message.contains(u"didn't send you back"))
            co_return std::unexpected(Failure::problem(QStringLiteral("Google didn't send you back to Mivel. ") + consoleHint()));
        co_return std::unexpected(code.error());
    }

    QList<std::pair<QString, QString>> fields{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                              {QStringLiteral("code"), *code},
                                              {QStringLiteral("code_verifier"), pair->verifier},
                                              {QStringLiteral("redirect_uri"), redirect()}};
    auto tokens = co_await m_connector->requestTokens(std::move(fields));
    if (!tokens)
        co_return std::unexpected(tokens.error());
    m_connector->saveTokens(account, *tokens);
    gmail::SignIn record = store.record(account);
    record.refused.reset();
    store.save(account, record);

    auto profile = co_await readProfile(account);
    if (!profile) {
        // Google keeps one grant per user and client: when another connected account may be
        // the same user, revoking would end its grant too, so this sign-in is only forgotten.
        if (grantIsOnlyOf(account))
            disconnect(account);
        else
            forget(account);
        co_return std::unexpected(profile.error());
    }
    settings.setValue(settingsKey(account, QStringLiteral("historyID")), profile->second);
    gmail::log(QStringLiteral("connected: a new sign-in") + accountSuffix(account));
    co_return Result<void>();
}

QCoro::Task<Result<QString>> GoogleSignIn::connectAnother()
{
    SettingsStore &settings = *m_connector->services().settings;
    SignInStore &store = *m_connector->services().signIns;
    const QString first = QString::fromLatin1(kFirstAccount);
    if (!store.record(first).tokens) {
        auto connected = co_await connect(first, false);
        if (!connected)
            co_return std::unexpected(connected.error());
        co_return first;
    }
    const QStringList stored = listedAccounts(settings);
    QString id;
    for (int n = 2; n <= kMaxAccountNumber && id.isEmpty(); ++n)
        if (!stored.contains(QStringLiteral("gmail-%1").arg(n)))
            id = QStringLiteral("gmail-%1").arg(n);
    if (id.isEmpty())
        co_return std::unexpected(Failure::problem(QStringLiteral("Mivel reads at most %1 Gmail accounts.").arg(kMaxAccountNumber)));

    auto connected = co_await connect(id, true);
    if (!connected)
        co_return std::unexpected(connected.error());
    const QString address = settings.stringValue(settingsKey(id, QStringLiteral("address")));
    if (!address.isEmpty()) {
        for (const QString &other : m_connector->accountIDs()) {
            if (other == id)
                continue;
            if (settings.stringValue(settingsKey(other, QStringLiteral("address"))).toLower() == address.toLower()) {
                // The same Google user and client: revoking would end the connected account's
                // grant too, so the new sign-in is only forgotten here.
                forget(id);
                co_return std::unexpected(Failure::problem(
                    address + QStringLiteral(" is already connected. To add another, pick a different account on Google's page.")));
            }
        }
    }
    QVariantList list;
    for (const QString &s : stored)
        list.push_back(s);
    list.push_back(id);
    settings.setValue(QString::fromLatin1(kAccountsKey), list);
    co_return id;
}

bool GoogleSignIn::grantIsOnlyOf(const QString &account) const
{
    const SettingsStore &settings = *m_connector->services().settings;
    const std::optional<Tokens> mine = m_connector->savedTokens(account);
    const QString address = settings.stringValue(settingsKey(account, QStringLiteral("address")));
    for (const QString &other : m_connector->accountIDs()) {
        if (other == account)
            continue;
        // Without this sign-in's address there is no telling that the other is someone else.
        if (address.isEmpty())
            return false;
        if (settings.stringValue(settingsKey(other, QStringLiteral("address"))).compare(address, Qt::CaseInsensitive) == 0)
            return false;
        const std::optional<Tokens> theirs = m_connector->savedTokens(other);
        if (mine && theirs && mine->refresh && mine->refresh == theirs->refresh)
            return false;
    }
    return true;
}

void GoogleSignIn::forget(const QString &account)
{
    SettingsStore &settings = *m_connector->services().settings;
    SignInStore &store = *m_connector->services().signIns;
    gmail::SignIn record = store.record(account);
    record.refused.reset();
    record.tokens.reset();
    store.save(account, record);
    setAddress(settings, account, {});
    settings.remove(settingsKey(account, QStringLiteral("historyID")));
    if (account != QLatin1String(kFirstAccount)) {
        QVariantList rest;
        for (const QString &id : listedAccounts(settings))
            if (id != account)
                rest.push_back(id);
        if (rest.isEmpty())
            settings.remove(QString::fromLatin1(kAccountsKey));
        else
            settings.setValue(QString::fromLatin1(kAccountsKey), rest);
    }
    gmail::log(QStringLiteral("disconnected") + accountSuffix(account));
}

namespace {

QCoro::Task<void> revoke(Connector *connector, HttpRequest request)
{
    auto answer = co_await connector->send(std::move(request)); // answer and failure ignored
    (void)answer;
}

} // namespace

void GoogleSignIn::disconnect(const QString &account)
{
    if (const auto tokens = m_connector->savedTokens(account)) {
        HttpRequest request;
        QUrl url = m_connector->hosts().token;
        url.setPath(QStringLiteral("/revoke"));
        request.url = url;
        request.verb = "POST";
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        request.body = formEncoded({{QStringLiteral("token"), tokens->refresh.value_or(tokens->access)}}).toUtf8();
        request.deadline = std::chrono::seconds(60);
        (void)revoke(m_connector, std::move(request));
    }
    forget(account);
}

QCoro::Task<Result<std::pair<QString, QString>>> GoogleSignIn::readProfile(QString account)
{
    auto profile = co_await m_connector->readProfile(account);
    if (!profile)
        co_return std::unexpected(profile.error());
    const QString address = profile->emailAddress.value_or(QString());
    if (!address.isEmpty())
        setAddress(*m_connector->services().settings, account, address);
    const QString history = profile->historyId.value_or(QString());
    if (history.isEmpty())
        co_return std::unexpected(
            Failure::problem(QStringLiteral("Gmail didn't say where your mailbox is now. Try again in a minute.")));
    co_return std::pair{address, history};
}

} // namespace mivel::gmail
