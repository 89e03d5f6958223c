#include "qmlnetworkguard.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QTimer>

namespace mivel {

namespace {

// A reply that never touches the network: it fails with "access denied" once control is back
// in the event loop, as a real reply's failure would.
class RefusedReply final : public QNetworkReply
{
public:
    RefusedReply(const QNetworkRequest &request, QNetworkAccessManager::Operation operation, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        open(QIODevice::ReadOnly);
        setError(QNetworkReply::ContentAccessDenied, QStringLiteral("This window doesn't reach the network."));
        setFinished(true);
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(QNetworkReply::ContentAccessDenied);
            emit finished();
        });
    }
    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

class LocalOnlyManager final : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data) override
    {
        const QString scheme = request.url().scheme().toLower();
        if (request.url().isValid() && (scheme == QLatin1String("file") || scheme == QLatin1String("qrc")))
            return QNetworkAccessManager::createRequest(operation, request, data);
        return new RefusedReply(request, operation, this);
    }
};

// Called from the engine's loader threads: it holds no state.
class LocalOnlyFactory final : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override { return new LocalOnlyManager(parent); }
};

} // namespace

void guardQmlNetwork(QQmlEngine &engine)
{
    // One factory for every engine, alive until the process ends (an engine keeps a pointer).
    static LocalOnlyFactory factory;
    engine.setNetworkAccessManagerFactory(&factory);
}

std::unique_ptr<QQmlEngine> makeQmlEngine()
{
    auto engine = std::make_unique<QQmlEngine>();
    guardQmlNetwork(*engine);
    return engine;
}

} // namespace mivel
