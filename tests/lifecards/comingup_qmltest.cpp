// Runs the coming-up card's Qt Quick test (qml/tst_comingup.qml) in a real window over a real
// bills store in a temporary folder. `payments` makes the card's model, adds bills the way the
// bill tools do and subscriptions the way the life model hands them on, feeds the card as the
// life model's reload does, reads the bills back and switches the desktop between light and dark;
// screenshots are left in the test's output folder.
#include "life/cards/comingupmodel.h"
#include "life/cards/lifecardsviews.h"
#include "money/bills.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uiservices.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtQuickTest>

#include <ctime>
#include <memory>

namespace mivel::test {

class PaymentFixtures : public QObject
{
    Q_OBJECT
public:
    // Sunday 20 December 2026, 15:00 in Rome.
    static QDateTime now() { return QDateTime(QDate(2026, 12, 20), QTime(15, 0), QTimeZone::systemTimeZone()); }

    // A fresh bills store and card model; nothing due.
    Q_INVOKABLE QObject *reset()
    {
        m_model.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_bills = std::make_unique<Bills>(m_dir->path());
        m_subscriptions.clear();
        m_model = std::make_unique<ComingUpModel>();
        m_model->setClock(&PaymentFixtures::now);
        m_model->setLocale(QLocale(QStringLiteral("en_US")));
        m_model->setRegion(QStringLiteral("IT"));
        m_model->setBills(m_bills.get(), [this] { reload(); });
        QQmlEngine::setObjectOwnership(m_model.get(), QQmlEngine::CppOwnership);
        return m_model.get();
    }

    // A bill due `hours` hours from now; its id.
    Q_INVOKABLE QString addBill(const QString &payee, const QString &ref, double hours, double amount)
    {
        Bill b;
        b.id = QUuid::createUuid();
        b.payee = payee;
        if (!ref.isEmpty())
            b.ref = ref;
        b.due = now().addSecs(qint64(hours * 3600));
        b.amount = amount;
        b.currency = QStringLiteral("EUR");
        b.status = Bill::Status::Due;
        if (!m_bills->upsert(b))
            qFatal("the bills store didn't take the bill");
        reload();
        return b.id.toString(QUuid::WithoutBraces);
    }

    // A tracked subscription charged `days` days from now.
    Q_INVOKABLE void addSubscription(const QString &name, double amount, double previous, int days)
    {
        Subscription s;
        s.name = name;
        s.amount = amount;
        if (previous > 0)
            s.previousAmount = previous;
        s.currency = QStringLiteral("€");
        s.next = now().addDays(days);
        m_subscriptions.push_back(s);
        reload();
    }

    Q_INVOKABLE bool paid(const QString &id) const
    {
        for (const Bill &b : m_bills->listed())
            if (b.id == QUuid::fromString(id))
                return b.isPaid();
        return false;
    }

    Q_INVOKABLE void setDark(bool dark)
    {
        m_appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark
                                         : AppearanceSettings::ColorScheme::PreferLight);
    }
    [[nodiscard]] AppearanceSettings &appearance() { return m_appearance; }

private:
    // What the life model's reload hands the card.
    void reload()
    {
        QList<MoneyWatch::SubscriptionDue> due;
        for (const Subscription &s : m_subscriptions)
            due << MoneyWatch::SubscriptionDue{s.id, s.name, s.amount, s.currency, s.next, s.brand};
        const std::vector<Bill> listed = m_bills->listed();
        m_model->setFeed({MoneyWatch::outgoing(30, now(), {}, due, listed, HomeRegion{QStringLiteral("IT"), std::nullopt}),
                          listed, m_subscriptions});
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Bills> m_bills;
    std::vector<Subscription> m_subscriptions;
    std::unique_ptr<ComingUpModel> m_model;
    FakeAppearanceSettings m_appearance;
};

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        qputenv("TZ", "Europe/Rome");
        ::tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_fixtures.setDark(true);
        UiServices::instance().setAppearance(&m_fixtures.appearance());
        prepareLifeCards(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("payments"), &m_fixtures);
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotFolder"), QDir::currentPath());
    }
    void cleanupTestCase() { UiServices::instance().setAppearance(nullptr); }

private:
    PaymentFixtures m_fixtures;
};

} // namespace mivel::test

QUICK_TEST_MAIN_WITH_SETUP(comingup, mivel::test::Setup)

#include "comingup_qmltest.moc"
