// Runs the subscription card's Qt Quick tests (qml/tst_subscriptioncard.qml) in a real window
// over a real store, with the clock fixed, and checks afterwards what the removal did to the
// store: the entry gone, its key dismissed once. A screenshot is kept in the output folder.
#include "money/qml/moneyviews.h"
#include "money/qml/subscriptioncardsqml.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtQuickTest>

#include <cstdlib>

namespace {

QTemporaryDir g_dir;
std::unique_ptr<mivel::Subscriptions> g_store;

} // namespace

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        qputenv("TZ", "Europe/Rome");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1773565200, Qt::UTC);
        g_store = std::make_unique<mivel::Subscriptions>(g_dir.filePath("subscriptions.json"), nullptr,
                                                         [now] { return now; });
        mivel::Subscription gym;
        gym.name = "GYM ROMA";
        gym.currency = "€";
        gym.next = now.addDays(5);
        g_store->upsert(gym);
        mivel::Subscription maybe = gym;
        maybe.id = QUuid::createUuid();
        maybe.name = "Gym Roma";
        g_store->store().modify([&](mivel::SubscriptionsKept &k) { k.maybes.push_back(maybe); });
        mivel::SubscriptionCardsQml::setStore(g_store.get());
        mivel::SubscriptionCardsQml::setClock([now] { return now; });
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        mivel::prepareMoneyViews(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotFolder"), QDir::currentPath());
    }
    void cleanupTestCase()
    {
        const mivel::SubscriptionsKept kept = g_store->store().value();
        if (!kept.list.empty() || !kept.maybes.empty() || kept.dismissed != QStringList{"gym roma"}) {
            qCritical("the removal did not reach the store");
            std::exit(1);
        }
    }
};

QUICK_TEST_MAIN_WITH_SETUP(subscriptioncard, Setup)

#include "subscriptioncard_qmltest.moc"
