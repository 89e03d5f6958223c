// Runs the connections page's Qt Quick tests (qml/tst_connectionspage.qml) against a real
// ConnectionsSettings model over a throw-away folder and an in-memory secret store: Linear and
// Cloudflare connected, Sentry's sign-in expired, Notion's address a loopback port where
// nothing listens (so Connect fails at once), GitHub not offered yet.
#include "mcp/connectionsactions.h"
#include "mcp/connectionscatalogue.h"
#include "mcp/connectionssettings.h"
#include "mcp/remotetools.h"
#include "mcp/signinbrowser.h"
#include "mcp/signinstore.h"
#include "mcp/signintokens.h"
#include "platform/memorysecretstore.h"
#include "ui/uikit.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <QCoro/QCoroTask>

using namespace mivel;

namespace {

struct NoBrowser : MCPSignIn::SignInBrowser {
    bool open(const QUrl &) override { return false; }
};

quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

RemoteMCP::Tool tool(const QString &name)
{
    return RemoteMCP::Tool{name, std::nullopt, QString(), R"({"type":"object"})", true, std::nullopt};
}

} // namespace

class Setup : public QObject
{
    Q_OBJECT
public:
    Setup()
    {
        // Before the application exists: HOME and the XDG folders inside a throw-away folder,
        // so nothing (the QML disk cache included) touches the user's own.
        const QByteArray root = m_root.path().toLocal8Bit();
        for (const auto &[variable, sub] : {std::pair{"HOME", "/home"}, std::pair{"XDG_DATA_HOME", "/data"},
                                           std::pair{"XDG_CONFIG_HOME", "/config"}, std::pair{"XDG_CACHE_HOME", "/cache"},
                                           std::pair{"XDG_RUNTIME_DIR", "/runtime"}}) {
            QDir().mkpath(m_root.path() + QLatin1String(sub));
            qputenv(variable, root + sub);
        }
        QFile::setPermissions(m_root.path() + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_network = std::make_unique<QNetworkAccessManager>();
        const QString folder = m_root.path();
        const RemoteTools::Cache cache{
            {QStringLiteral("linear"), {tool(QStringLiteral("list_issues")), tool(QStringLiteral("get_issue")), tool(QStringLiteral("search"))}}};
        QFile file(QDir(folder).filePath(QStringLiteral("connections-tools.json")));
        file.open(QIODevice::WriteOnly);
        file.write(json::encode(cache).value());
        file.close();

        auto secrets = std::make_shared<MemorySecretStore>();
        auto store = std::make_shared<MCPSignIn::Store>(QDir(folder).filePath(QStringLiteral("connections.json")), secrets,
                                                        QStringLiteral("mivel-test"));
        MCPSignIn::Saved connected;
        connected.client = MCPSignIn::Client{QStringLiteral("c"), std::nullopt};
        connected.tokens = MCPSignIn::Tokens{QStringLiteral("a"), std::nullopt, std::nullopt, std::nullopt};
        connected.connected = QDateTime(QDate(2026, 3, 5), QTime(12, 0));
        MCPSignIn::Saved expired = connected;
        expired.expired = true;
        store->modify([&](MCPSignIn::SavedEntries &entries) {
            entries[QStringLiteral("linear")] = connected;
            entries[QStringLiteral("cloudflare")] = connected;
            entries[QStringLiteral("sentry")] = expired;
        });

        auto catalogue = std::make_shared<ConnectionCatalogue>();
        catalogue->setAddress(QStringLiteral("notion"), QUrl(QStringLiteral("http://127.0.0.1:%1/mcp").arg(closedPort())));
        auto tokens = std::make_shared<MCPTokens>(store, m_network.get());
        auto tools = std::make_shared<RemoteTools>(catalogue, store, tokens, m_network.get(),
                                                   QDir(folder).filePath(QStringLiteral("connections-tools.json")));
        auto browser = std::make_shared<MCPSignIn::BrowserSignIn>(m_network.get(), std::make_shared<NoBrowser>(), closedPort());
        auto actions = std::make_shared<ConnectionsActions>(store, tools, browser, m_network.get(), nullptr);
        m_model = std::make_unique<ConnectionsSettings>(catalogue, store, tools, actions, QLocale(QLocale::English, QLocale::UnitedStates));

        // What a settings window does to show the page.
        engine->addImportPath(QStringLiteral("qrc:/mivel/qml"));
        prepareUiKit(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("connectionsModel"), m_model.get());
    }

private:
    QTemporaryDir m_root;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<ConnectionsSettings> m_model;
};

QUICK_TEST_MAIN_WITH_SETUP(connectionspage, Setup)

#include "connectionspage_qmltest.moc"
