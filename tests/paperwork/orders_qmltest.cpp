// Runs the orders section's Qt Quick tests (qml/tst_orderssection.qml) in a real window over a
// real orders list held in memory and the section's model; `fixture` adds orders, light and
// dark. Screenshots are left in the test's folder.
#include "money/bills.h"
#include "paperwork/billsection.h"
#include "paperwork/ordersection.h"
#include "paperwork/qml/paperworkviews.h"

#include <QDir>
#include <QTemporaryDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

namespace mivel::test {

class Fixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *section READ section CONSTANT)
    Q_PROPERTY(QObject *bills READ bills CONSTANT)
public:
    Fixture()
        : m_model({&m_orders, [this] { return m_now; }, [] { return QStringLiteral("EUR"); },
                   [this](const QUrl &url) { opened << url.toString(QUrl::FullyEncoded); }})
    {
        m_model.reload();
        m_billsModel.reload();
    }
    QObject *section() { return &m_model; }
    QObject *bills() { return &m_billsModel; }
    // An open bill due in two days and one paid last week.
    Q_INVOKABLE void addBills()
    {
        Bill due;
        due.id = QUuid::createUuid();
        due.payee = QStringLiteral("Enel Energia");
        due.amount = 84.2;
        due.currency = QStringLiteral("EUR");
        due.due = m_now.addDays(2);
        due.evidence = QStringLiteral("Enel, 1 Mar 2026 — your bill");
        Bill paid = due;
        paid.id = QUuid::createUuid();
        paid.payee = QStringLiteral("Fastweb");
        paid.status = Bill::Status::Paid;
        paid.paidOn = m_now.addDays(-7);
        m_bills.list().add({{due, 0.9, {}}, {paid, 0.9, {}}});
        m_billsModel.reload();
    }

    Q_INVOKABLE void reset()
    {
        m_orders.list().store().update([](FoundKept<Order> &kept) { kept = {}; });
        m_bills.list().store().update([](FoundKept<Bill> &kept) { kept = {}; });
        opened.clear();
        m_count = 0;
        m_model.reload();
        m_billsModel.reload();
    }
    // kind: "parcel" (a carrier-only parcel on the way), "delivered" (a delivered order with a
    // return window), "maybe" (an unsure order).
    Q_INVOKABLE void add(const QString &kind, const QString &merchant)
    {
        Order o;
        o.merchant = merchant;
        o.number = QStringLiteral("N-") + QString::number(++m_count);
        o.updated = m_now.addSecs(-3600);
        double score = 0.9;
        if (kind == QLatin1String("parcel")) {
            o.carrier = QStringLiteral("gls");
            o.tracking = QStringLiteral("GLS 42");
            o.status = Order::Status::OutForDelivery;
            o.eta = m_now;
            o.liveEvent = QStringLiteral("Out with the driver");
            o.liveAt = m_now.addSecs(-1800);
        } else if (kind == QLatin1String("delivered")) {
            o.status = Order::Status::Delivered;
            o.delivered = m_now.addDays(-2);
            o.returnDays = 14;
            o.items = QStringList{QStringLiteral("Running shoes")};
            o.total = 89.9;
        } else {
            score = 0.6;
            o.evidence = QStringLiteral("Shop, 1 Mar 2026 — Your order");
        }
        m_orders.list().add({{o, score, {}}});
        m_model.reload();
    }
    Q_INVOKABLE QStringList openedPages() const { return opened; }
    Q_INVOKABLE QString statusOf(int index) const
    {
        const std::vector<Order> list = m_orders.confirmed();
        return index < int(list.size()) && list[std::size_t(index)].status ? orderStatusLabel(*list[std::size_t(index)].status)
                                                                          : QString();
    }

private:
    Orders m_orders{std::nullopt};
    QTemporaryDir m_dir;
    Bills m_bills{m_dir.path()};
    BillsSectionModel m_billsModel{{&m_bills, {}, [this] { return m_now; }, [] { return QStringLiteral("EUR"); }, {}}};
    QDateTime m_now = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
    int m_count = 0;
    OrdersSectionModel m_model;
    QStringList opened;
};

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        qputenv("TZ", "Europe/Rome");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_fixture = std::make_unique<Fixture>();
        preparePaperworkViews(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotFolder"), QDir::currentPath());
    }

private:
    std::unique_ptr<Fixture> m_fixture;
};

} // namespace mivel::test

QUICK_TEST_MAIN_WITH_SETUP(orderssection, mivel::test::Setup)

#include "orders_qmltest.moc"
