// Runs the Qt Quick tests of the subscription card, the subscriptions section and the locked
// files card (qml-subscriptions/) in a real window
// over a real store, with the clock fixed, and checks afterwards what the removal did to the
// store: the entry gone, its key dismissed once. A screenshot is kept in the output folder.
#include "money/qml/moneyviews.h"
#include "money/qml/subscriptioncardsqml.h"
#include "money/qml/lockedfilesqml.h"
#include "money/lockedfiles.h"

#include <QProcess>
#include "money/subscriptionfinder.h"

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
std::unique_ptr<mivel::SubscriptionFinder> g_finder;
std::unique_ptr<mivel::LockedFiles> g_locked;

// A one-page PDF locked by qpdf with the password "s3cret".
QString lockedPdf(const QString &name)
{
    const QString raw = g_dir.filePath(name + ".raw.pdf");
    QFile f(raw);
    f.open(QIODevice::WriteOnly);
    f.write("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
            "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]>>endobj\ntrailer<</Size 4/Root 1 0 R>>\n%%EOF\n");
    f.close();
    const QString plain = g_dir.filePath(name + ".plain.pdf");
    const QString locked = g_dir.filePath(name + ".pdf");
    QProcess::execute("qpdf", {raw, plain});
    QProcess::execute("qpdf", {"--encrypt", "s3cret", "owner", "256", "--", plain, locked});
    return locked;
}

// Lets a test make the subscriptions file unwritable (a folder in its place) and writable again.
class StoreHooks : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE bool block() const
    {
        const QString file = g_dir.filePath("subscriptions.json");
        return QFile::remove(file) && QDir().mkpath(file + "/held");
    }
    Q_INVOKABLE bool unblock() const { return QDir(g_dir.filePath("subscriptions.json")).removeRecursively(); }
};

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
        // The ledger behind the find button: three steady charges of a known service.
        QList<mivel::Expense> ledger;
        for (int i = 1; i <= 3; ++i) {
            mivel::Expense e;
            e.merchant = "NETFLIX.COM";
            e.amount = -15.99;
            e.currency = "€";
            e.category = mivel::ExpenseCategory::Subscriptions;
            e.date = now.addMonths(-i);
            ledger << e;
        }
        g_finder = std::make_unique<mivel::SubscriptionFinder>(mivel::SubscriptionFinder::Services{
            g_store.get(), [ledger] { return ledger; }, [](const QString &) {}, {}});
        mivel::SubscriptionCardsQml::setFinder(g_finder.get(), [] { return true; });
        g_locked = std::make_unique<mivel::LockedFiles>(g_dir.filePath("locked-files.json"), g_dir.filePath("unlocked"),
                                                        nullptr, mivel::LockedFiles::Router{});
        g_locked->store().modify([&](mivel::LockedFilesKept &k) {
            for (const char *name : {"estratto-marzo", "not-mine", "moved-away"}) {
                mivel::LockedFileItem item;
                item.path = lockedPdf(name);
                item.name = QString::fromLatin1(name) + ".pdf";
                item.from = "Banca Rossi";
                item.added = now;
                k.items.push_back(item);
            }
            // The third was moved away after it was listed.
            QFile::remove(k.items.back().path);
        });
        mivel::LockedFilesQml::setLockedFiles(g_locked.get());
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        mivel::prepareMoneyViews(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotFolder"), QDir::currentPath());
        engine->rootContext()->setContextProperty(QStringLiteral("storeHooks"), &m_hooks);
    }
    void cleanupTestCase()
    {
        const mivel::SubscriptionsKept kept = g_store->store().value();
        // The card removed Gym Roma and dismissed its key; the section's yes kept Gym Roma's
        // maybe (a JSON form the store did not hold: it is added) and the finder added Netflix.
        QStringList names;
        for (const mivel::Subscription &s : kept.list)
            names << s.name;
        names.sort();
        if (names != QStringList{"Gym Roma", "Netflix"} || !kept.maybes.empty() || kept.dismissed != QStringList{"gym roma"}) {
            qCritical("%s", qPrintable(names.join(',')));
            qCritical("the removal did not reach the store");
            std::exit(1);
        }
    }

private:
    StoreHooks m_hooks;
};

QUICK_TEST_MAIN_WITH_SETUP(subscriptioncard, Setup)

#include "subscriptioncard_qmltest.moc"
