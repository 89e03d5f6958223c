// Runs the life page's Qt Quick tests (qml/tst_lifepage.qml) in a real window over a real life
// model, money stores and settings in a temporary folder, with `fixture` to add payments, land a
// statement, switch features and make house bills; screenshots are left in the test's folder.
#include "app/settingsstore.h"
#include "brief/promiselist.h"
#include "life/homeaddress.h"
#include "life/cards/lifebento.h"
#include "life/lifedrops.h"
#include "life/lifefeature.h"
#include "life/lifemodel.h"
#include "life/page/qml/housebillsqml.h"
#include "life/page/qml/lifepageqml.h"
#include "life/page/qml/lifepageviews.h"
#include "money/bills.h"
#include "money/lockedfiles.h"
#include "money/moneystore.h"
#include "money/moneywatch.h"
#include "money/qml/moneywatchqml.h"
#include "money/subscription.h"
#include "platform/fakefilepicker.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uiservices.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtQuickTest>

#include <memory>

namespace mivel::test {

class Fixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *life READ life NOTIFY madeAgain)
    Q_PROPERTY(QObject *page READ page NOTIFY madeAgain)
    Q_PROPERTY(QObject *bento READ bento NOTIFY madeAgain)
    Q_PROPERTY(QObject *watch READ watch NOTIFY madeAgain)
    Q_PROPERTY(QObject *houseBills READ houseBills NOTIFY madeAgain)
    Q_PROPERTY(QObject *settings READ settings NOTIFY madeAgain)
    Q_PROPERTY(QObject *promises READ promises CONSTANT)
public:
    Fixture() { reset(); }

    Q_INVOKABLE void reset()
    {
        // Reload passes read the stores on a worker thread: they end before the stores go.
        for (int i = 0; i < 400 && m_model && m_model->reloading(); ++i)
            QTest::qWait(25);
        QThreadPool::globalInstance()->waitForDone();
        m_page.reset();
        m_drops.reset();
        m_house.reset();
        m_actions.reset();
        m_bento.reset();
        m_model.reset();
        m_life.reset();
        m_home.reset();
        m_locked.reset();
        m_subscriptions.reset();
        m_watch.reset();
        m_bills.reset();
        m_ledger.reset();
        m_settings.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_unused = std::make_shared<QHash<QString, int>>();
        m_settings = std::make_unique<SettingsStore>(m_dir->path(), QStringLiteral("test"));
        m_ledger = std::make_unique<MoneyStore>(m_dir->filePath("money.json"));
        m_bills = std::make_unique<Bills>(m_dir->filePath("bills"));
        m_watch = std::make_unique<MoneyWatch::Stores>(m_dir->path());
        m_subscriptions = std::make_unique<Subscriptions>(m_dir->filePath("subscriptions.json"));
        m_locked = std::make_unique<LockedFiles>(m_dir->filePath("locked-files.json"), m_dir->filePath("unlocked"),
                                                 nullptr, LockedFiles::Router{});
        m_life = std::make_unique<LifeSettings>(*m_settings);
        m_home = std::make_unique<HomeAddressStore>(homeFolder());
        m_life->useHomeAddress(m_home.get());
        m_model = std::make_unique<LifeModel>(
            LifeSources{*m_ledger, *m_bills, *m_watch, *m_subscriptions, *m_locked, *m_life, nullptr, {}, {},
                        [unused = m_unused](const std::vector<Subscription> &kept, const QDateTime &) {
                            QHash<QUuid, int> days;
                            for (const Subscription &s : kept)
                                if (unused->contains(s.name))
                                    days.insert(s.id, unused->value(s.name));
                            return days;
                        }});
        m_bento = std::make_unique<LifeBento>(*m_ledger, *m_settings);
        m_actions = std::make_unique<MoneyWatchActions>(*m_watch, [] { return HomeRegion{"IT", QStringLiteral("EUR")}; });
        m_house = std::make_unique<HouseBillsModel>([this] { return m_houseBills; }, *m_settings);
        LifeDropServices services;
        services.runTool = [](QString, QJsonObject) -> QCoro::Task<QuietRun> { co_return QuietRun{{}, true}; };
        m_drops = std::make_unique<LifeDrops>(*m_model, *m_ledger, services);
        m_page = std::make_unique<LifePageActions>(*m_model, *m_drops, *m_life, *m_ledger, &m_picker);
        for (QObject *o : {static_cast<QObject *>(m_model.get()), static_cast<QObject *>(m_page.get()),
                           static_cast<QObject *>(m_bento.get()), static_cast<QObject *>(m_actions.get()),
                           static_cast<QObject *>(m_house.get()), static_cast<QObject *>(m_life.get())})
            QQmlEngine::setObjectOwnership(o, QQmlEngine::CppOwnership);
        m_houseBills.clear();
        Q_EMIT madeAgain();
    }

    QObject *life() const { return m_model.get(); }
    QObject *page() const { return m_page.get(); }
    QObject *bento() const { return m_bento.get(); }
    QObject *watch() const { return m_actions.get(); }
    QObject *houseBills() const { return m_house.get(); }
    QObject *settings() const { return m_life.get(); }

    // A payment `days` ago from a statement file.
    Q_INVOKABLE bool spend(const QString &merchant, double amount, int days, const QString &source)
    {
        Expense e;
        e.merchant = merchant;
        e.amount = amount;
        e.currency = QStringLiteral("€");
        e.date = QDateTime::currentDateTime().addDays(-days);
        if (!source.isEmpty())
            e.source = source;
        return m_ledger->add({e}).has_value();
    }
    // A tracked monthly subscription whose service the screen memory hasn't seen in `days` days
    // (0: seen lately).
    Q_INVOKABLE bool subscribeUnused(const QString &name, int days)
    {
        Subscription s;
        s.name = name;
        s.amount = 9.99;
        s.currency = QStringLiteral("€");
        s.next = QDateTime::currentDateTime().addDays(10);
        s.period = Subscription::Period::Monthly;
        s.source = Subscription::Source::Statement;
        if (days > 0)
            m_unused->insert(name, days);
        return m_subscriptions->upsert(s).has_value();
    }
    Q_INVOKABLE int ledgerCount() const { return int(m_ledger->sources().size()); }
    Q_INVOKABLE int sourceCount(const QString &source) const
    {
        for (const MoneyStore::Source &s : m_ledger->sources())
            if (s.source == source)
                return s.count;
        return 0;
    }
    Q_INVOKABLE void land() { m_model->noteMoneyLanded(); }
    // A document kept from a drop or a mail, as the documents' area tells the model.
    Q_INVOKABLE void landDocument() { m_model->noteDocumentLanded(); }
    // The home address as "home.json" holds it, read by a fresh store.
    Q_INVOKABLE QString savedHomeAddress() const { return HomeAddressStore(homeFolder()).address(); }
    // A file in the home address's folder's place (saves fail), or the folder back.
    Q_INVOKABLE bool blockHomeSaves(bool blocked)
    {
        const QString folder = homeFolder();
        if (!blocked)
            return QFile::remove(folder) && QDir().mkpath(folder);
        QFile blocker(folder);
        return QDir(folder).removeRecursively() && blocker.open(QIODevice::WriteOnly);
    }
    Q_INVOKABLE void setFeature(const QString &raw, bool on) { m_life->setFeatureOn(raw, on); }
    // A house bill `months` ago.
    Q_INVOKABLE void houseBill(const QString &payee, double amount, int months)
    {
        Bill b;
        b.id = QUuid::createUuid();
        b.payee = payee;
        b.amount = amount;
        b.currency = QStringLiteral("EUR");
        b.issued = QDateTime(QDate::currentDate().addMonths(-months), QTime(12, 0));
        m_houseBills.push_back(b);
    }
    Q_INVOKABLE QStringList fineKeys() const
    {
        const std::optional<QVariant> v = m_settings->object(QStringLiteral("houseBills.fine"));
        return v ? v->toStringList() : QStringList{};
    }
    // The dashboard's promises the Money part lists the life ones of: a chat one without an area
    // for each text, then a work one (never listed here).
    Q_INVOKABLE void setPromises(const QStringList &texts)
    {
        m_found.clear();
        const QDateTime at(QDate(2026, 3, 2), QTime(9, 0), QTimeZone("Europe/Rome"));
        for (const QString &text : texts) {
            brief::Promise promise;
            promise.id = QUuid::createUuid();
            promise.text = text;
            promise.to = QStringLiteral("Marco");
            promise.app = QStringLiteral("WhatsApp");
            promise.bundleID = QStringLiteral("desktop.WhatsApp");
            promise.at = at;
            m_found << promise;
        }
        brief::Promise work;
        work.id = QUuid::createUuid();
        work.text = QStringLiteral("I'll send the deck");
        work.area = brief::PromiseArea::Work;
        work.at = at;
        m_found << work;
        m_promises->update();
    }
    QObject *promises()
    {
        if (!m_promises) {
            brief::PromiseFeed feed;
            feed.promises = [this] { return m_found; };
            feed.marks = std::make_shared<NoMarks>();
            feed.now = [] { return QDateTime(QDate(2026, 3, 2), QTime(12, 0), QTimeZone("Europe/Rome")); };
            m_promises = std::make_unique<brief::PromiseListModel>(brief::PromiseArea::Life, feed);
        }
        return m_promises.get();
    }

    Q_INVOKABLE void setDark(bool dark)
    {
        m_appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark
                                         : AppearanceSettings::ColorScheme::PreferLight);
    }
    AppearanceSettings &appearance() { return m_appearance; }

Q_SIGNALS:
    void madeAgain();

private:
    QString homeFolder() const { return m_dir->filePath(QStringLiteral("data")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<QHash<QString, int>> m_unused; // subscription name → days unused
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<MoneyStore> m_ledger;
    std::unique_ptr<Bills> m_bills;
    std::unique_ptr<MoneyWatch::Stores> m_watch;
    std::unique_ptr<Subscriptions> m_subscriptions;
    std::unique_ptr<LockedFiles> m_locked;
    std::unique_ptr<HomeAddressStore> m_home;
    std::unique_ptr<LifeSettings> m_life;
    std::unique_ptr<LifeModel> m_model;
    std::unique_ptr<LifeBento> m_bento;
    std::unique_ptr<MoneyWatchActions> m_actions;
    std::unique_ptr<HouseBillsModel> m_house;
    std::unique_ptr<LifeDrops> m_drops;
    std::unique_ptr<LifePageActions> m_page;
    std::vector<Bill> m_houseBills;
    FakeFilePicker m_picker;
    FakeAppearanceSettings m_appearance;
    struct NoMarks final : brief::PromiseMarks {
        std::function<void()> setMarked(const brief::Promise &, bool) override { return [] {}; }
    };
    QList<brief::Promise> m_found;
    std::unique_ptr<brief::PromiseListModel> m_promises;
};

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        qputenv("TZ", "Europe/Rome");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_fixture = std::make_unique<Fixture>();
        m_fixture->setDark(true);
        UiServices::instance().setAppearance(&m_fixture->appearance());
        prepareLifePage(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotFolder"), QDir::currentPath());
    }
    void cleanupTestCase() { UiServices::instance().setAppearance(nullptr); }

private:
    std::unique_ptr<Fixture> m_fixture;
};

} // namespace mivel::test

QUICK_TEST_MAIN_WITH_SETUP(lifepage, mivel::test::Setup)

#include "lifepage_qmltest.moc"
