#include "settings/enginesection.h"

#include "agent/engines/claudecommandline.h"
#include "agent/engines/enginesettings.h"
#include "agent/engines/keychain.h"
#include "agent/engines/ollama.h"
#include "app/log.h"
#include "platform/signalwait.h"

#include <QTimer>
#include <QUrl>

namespace mivel {

namespace {

using Kind = EngineSettings::Kind;

QString label(Kind kind)
{
    switch (kind) {
    case Kind::ClaudeCode:
        return QStringLiteral("Claude Code (your subscription)");
    case Kind::Codex:
        return QStringLiteral("Codex CLI (your ChatGPT subscription)");
    case Kind::Anthropic:
        return QStringLiteral("Anthropic API key");
    case Kind::OpenAI:
        return QStringLiteral("OpenAI API key");
    case Kind::Gemini:
        return QStringLiteral("Google Gemini API key");
    case Kind::Ollama:
        return QStringLiteral("Ollama (on this computer)");
    }
    return {};
}

} // namespace

EngineSection::EngineSection(EngineSettings &engines, QObject *parent)
    : QObject(parent)
    , m_engines(engines)
{
    for (const QString &account : kAccounts)
        m_keys.insert(account, Field{});
    connect(&m_engines, &EngineSettings::changed, this, &EngineSection::enginesChanged);
    // Any change of the engine settings (a corrected address, another model) checks the health
    // line again; a burst of changes, an address typed key by key, makes one check.
    m_recheck.setSingleShot(true);
    m_recheck.setInterval(std::chrono::milliseconds(300));
    connect(&m_engines, &EngineSettings::changed, &m_recheck, qOverload<>(&QTimer::start));
    connect(&m_recheck, &QTimer::timeout, this, [this] { (void)checkHealth(QPointer<EngineSection>(this)); });
    (void)readKeys(QPointer<EngineSection>(this));
}

EngineSection::~EngineSection()
{
    // No running check's or read's answer is wanted any more; cancelling ends each one here (the
    // network session may go next), and each sees its handle cancelled and leaves the section alone.
    ++m_healthTicket;
    ++m_modelsTicket;
    for (const auto &request : std::exchange(m_requests, {}))
        request->cancel();
}

std::shared_ptr<RunHandle> EngineSection::startRequest()
{
    auto handle = RunHandle::inPlace();
    m_requests.push_back(handle);
    return handle;
}

void EngineSection::endRequest(const std::shared_ptr<RunHandle> &handle)
{
    std::erase(m_requests, handle);
}

QStringList EngineSection::kindLabels()
{
    QStringList labels;
    for (Kind kind : EngineSettings::allKinds())
        labels << label(kind);
    return labels;
}

int EngineSection::selectedIndex() const
{
    return int(EngineSettings::allKinds().indexOf(m_engines.selected()));
}

QString EngineSection::selectedRaw() const
{
    return EngineSettings::rawValue(m_engines.selected());
}

QString EngineSection::openAIModel() const { return m_engines.openAIModel(); }
QString EngineSection::geminiModel() const { return m_engines.geminiModel(); }
QString EngineSection::ollamaURL() const { return m_engines.ollamaURL(); }
QString EngineSection::ollamaModel() const { return m_engines.ollamaModel(); }
bool EngineSection::smartRouting() const { return m_engines.smartRouting(); }
bool EngineSection::userMCP() const { return m_engines.userMCP(); }

QStringList EngineSection::ollamaChoices() const
{
    return QStringList{QString()} + m_ollamaModels;
}

QString EngineSection::mcpNote() const
{
    const QStringList names = userMCPServers();
    if (names.isEmpty())
        return QStringLiteral("Their tools act without Mivel's confirm cards. You have no Claude Code MCP servers yet.");
    return QStringLiteral("Their tools act without Mivel's confirm cards: ") + names.join(QStringLiteral(", "))
           + QLatin1Char('.');
}

QString EngineSection::healthText() const
{
    if (!m_health)
        return {};
    if (!m_health->ready && m_health->fix)
        return *m_health->fix;
    return m_health->summary;
}

QString EngineSection::header()
{
    return QStringLiteral("Engines");
}

QString EngineSection::footer()
{
    return QStringLiteral("Keys are kept in your desktop's keyring. Press Return after pasting a key.");
}

QString EngineSection::key(const QString &account) const
{
    return m_keys.value(account).text;
}

void EngineSection::editKey(const QString &account, const QString &text)
{
    if (!m_keys.contains(account))
        return;
    Field &field = m_keys[account];
    if (field.text == text)
        return;
    field.text = text;
    field.edited = true;
}

void EngineSection::saveKey(const QString &account)
{
    if (!m_keys.contains(account))
        return;
    writeEdited({account});
    (void)checkHealth(QPointer<EngineSection>(this));
}

void EngineSection::writeEdited(const QStringList &accounts)
{
    QList<std::pair<QString, QString>> writes;
    for (const QString &account : accounts) {
        Field &field = m_keys[account];
        if (!field.edited)
            continue; // never typed in: what the keyring holds stays as it is
        writes.append({account, field.text});
        field.edited = false;
    }
    if (!writes.isEmpty())
        (void)writeKeys(QPointer<EngineSection>(this), std::move(writes));
}

void EngineSection::selectIndex(int index)
{
    const QList<Kind> kinds = EngineSettings::allKinds();
    if (index < 0 || index >= kinds.size())
        return;
    if (kinds[index] == m_engines.selected())
        return;
    m_engines.setSelected(kinds[index]);
    // A key typed without Return is kept when the user moves on to another engine.
    writeEdited(kAccounts);
    (void)checkHealth(QPointer<EngineSection>(this));
}

void EngineSection::setOpenAIModel(const QString &model)
{
    if (model.size() > kLongestModel) // the field takes no more
        return;
    if (model != m_engines.openAIModel())
        m_engines.setOpenAIModel(model);
}

void EngineSection::setGeminiModel(const QString &model)
{
    if (model.size() > kLongestModel) // the field takes no more
        return;
    if (model != m_engines.geminiModel())
        m_engines.setGeminiModel(model);
}

std::optional<QString> EngineSection::addressProblem(const QString &text)
{
    const QString shown = text.size() > 60 ? text.left(57) + QStringLiteral("\u2026") : text;
    if (text.size() > kLongestAddress)
        return QStringLiteral("That address is longer than %1 characters, so it wasn\u2019t kept.").arg(kLongestAddress);
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (text.trimmed().isEmpty() || text.trimmed().contains(QLatin1Char(' ')) || !url.isValid() || !web
        || url.host().isEmpty())
        return QStringLiteral("\u201c%1\u201d isn\u2019t an address Mivel can reach Ollama at, so it wasn\u2019t kept. "
                              "Write it as http://host:port, like http://localhost:11434.")
            .arg(shown);
    return std::nullopt;
}

void EngineSection::setOllamaURL(const QString &url)
{
    const std::optional<QString> problem = addressProblem(url);
    if (problem.value_or(QString()) != m_ollamaProblem) {
        m_ollamaProblem = problem.value_or(QString());
        Q_EMIT ollamaProblemChanged();
    }
    const QString address = url.trimmed();
    if (problem || address == m_engines.ollamaURL())
        return;
    m_engines.setOllamaURL(address);
    (void)loadModels(QPointer<EngineSection>(this), address);
}

void EngineSection::setOllamaModel(const QString &model)
{
    if (model.size() > kLongestModel)
        return;
    if (model != m_engines.ollamaModel())
        m_engines.setOllamaModel(model);
}

void EngineSection::setSmartRouting(bool on)
{
    if (on != m_engines.smartRouting())
        m_engines.setSmartRouting(on);
}

void EngineSection::setUserMCP(bool on)
{
    if (on != m_engines.userMCP())
        m_engines.setUserMCP(on);
}

void EngineSection::shown()
{
    (void)readKeys(QPointer<EngineSection>(this));
    (void)checkHealth(QPointer<EngineSection>(this));
    (void)loadModels(QPointer<EngineSection>(this), m_engines.ollamaURL());
}

QCoro::Task<void> EngineSection::readKeys(QPointer<EngineSection> self)
{
    if (!self)
        co_return;
    ++self->m_reading;
    const std::shared_ptr<SecretStore> store = self->m_engines.secretStore();
    QStringList unreadable;
    for (const QString &account : kAccounts) {
        auto value = co_await keychainValue(store, account);
        if (!self)
            co_return;
        Field &field = self->m_keys[account];
        if (field.edited)
            continue; // the user's typing wins over what was read meanwhile
        if (value)
            field.text = *value;
        else if (value.error().kind == SecretFailure::Kind::NotFound)
            field.text.clear();
        else
            unreadable << account; // the field shows empty, and empty is never written back
    }
    self->m_keyringNote = unreadable.isEmpty()
                              ? QString()
                              : QStringLiteral("Your keyring isn't answering or is locked, so Mivel can't show your keys. "
                                               "Keys already stored are kept; a key you type here replaces its own.");
    --self->m_reading;
    Q_EMIT self->keysChanged();
    Q_EMIT self->keysRead();
}

QCoro::Task<void> EngineSection::writeKeys(QPointer<EngineSection> self, QList<std::pair<QString, QString>> writes)
{
    if (!self)
        co_return;
    ++self->m_writing;
    const std::shared_ptr<SecretStore> store = self->m_engines.secretStore();
    for (const auto &[account, text] : writes) {
        std::optional<QString> value;
        if (!text.isEmpty())
            value = text;
        auto written = co_await setKeychainValue(store, account, value);
        if (written && value) {
            // An item stored by another program under the same service and account (as
            // secret-tool does, without the app's schema) is not replaced by the write and
            // would still be what is read: when the read-back differs, every item of the
            // account goes and the key is written once more.
            auto back = co_await keychainValue(store, account);
            if (back && *back != *value) {
                const QString held = *back;
                auto removed = co_await store->remove(keychainServiceName(), account);
                if (removed) {
                    written = co_await setKeychainValue(store, account, value);
                    // The rewrite failed with the account emptied: what the keyring held goes
                    // back, so the engine keeps a key.
                    if (!written)
                        (void)co_await setKeychainValue(store, account, held);
                } else {
                    written = std::unexpected(removed.error());
                }
            }
        }
        if (!written)
            logLine(QStringLiteral("Couldn't store the %1 key in the keyring: %2").arg(account, written.error().message));
        if (!self)
            co_return;
    }
    --self->m_writing;
    Q_EMIT self->writesFinished();
}

QCoro::Task<void> EngineSection::checkHealth(QPointer<EngineSection> self)
{
    if (!self)
        co_return;
    // Waits for the key writes, so the check reads the keyring as the user left it.
    if (self->m_writing > 0)
        co_await self->writesDone();
    if (!self)
        co_return;
    const int ticket = ++self->m_healthTicket;
    const EnginePtr engine = self->m_engines.makeEngine(self->m_engines.selected());
    if (!engine)
        co_return;
    const auto handle = self->startRequest();
    const EngineHealth health = co_await engine->health(handle);
    if (handle->isCancelled() || !self)
        co_return; // the section is going (or gone)
    self->endRequest(handle);
    if (ticket != self->m_healthTicket)
        co_return; // a newer check decides
    self->m_health = health;
    Q_EMIT self->healthChanged();
}

QCoro::Task<void> EngineSection::loadModels(QPointer<EngineSection> self, QString url)
{
    if (!self)
        co_return;
    const int ticket = ++self->m_modelsTicket;
    QNetworkAccessManager *session = self->m_engines.networkSession();
    const auto handle = self->startRequest();
    const QStringList models = co_await ollamaModels(session, url, std::chrono::seconds(5), handle);
    if (handle->isCancelled() || !self)
        co_return; // the section is going (or gone)
    self->endRequest(handle);
    if (ticket != self->m_modelsTicket)
        co_return;
    self->m_ollamaModels = models;
    Q_EMIT self->ollamaModelsChanged();
    // The model kept must be one this server has: the only one it has is taken, and with several
    // the user picks (none until then), so the status line never names a model from elsewhere.
    const QString chosen = self->m_engines.ollamaModel();
    if (!models.isEmpty() && !models.contains(chosen))
        self->setOllamaModel(models.size() == 1 ? models.first() : QString());
}

QCoro::Task<void> EngineSection::keysLoaded()
{
    while (m_reading > 0) {
        SignalWait wait(std::chrono::seconds(30));
        wait.on(this, &EngineSection::keysRead);
        co_await wait;
    }
}

QCoro::Task<void> EngineSection::writesDone()
{
    while (m_writing > 0) {
        SignalWait wait(std::chrono::seconds(30));
        wait.on(this, &EngineSection::writesFinished);
        co_await wait;
    }
}

} // namespace mivel
