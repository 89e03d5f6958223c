// Runs the orders section's Qt Quick tests (qml/tst_orderssection.qml) in a real window over a
// real orders list held in memory and the section's model; `fixture` adds orders, light and
// dark. Screenshots are left in the test's folder.
#include "app/settingsstore.h"
#include "money/bills.h"
#include "paperwork/billsection.h"
#include "paperwork/looseendsview.h"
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
    // The open loose ends as stored.
    Q_PROPERTY(int openLooseEndsCount READ openLooseEndsCount NOTIFY looseEndsChanged)
public:
    Fixture()
        : m_model({&m_orders, [this] { return m_now; }, [] { return QStringLiteral("EUR"); },
                   [this](const QUrl &url) { opened << url.toString(QUrl::FullyEncoded); }, &m_endsModel})
    {
        m_model.reload();
        m_billsModel.reload();
        connect(&m_endsModel, &LooseEndsModel::changed, this, &Fixture::looseEndsChanged);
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

    // Two mails waiting for a reply.
    Q_INVOKABLE void addLooseEnds()
    {
        LooseEnd anna;
        anna.id = QStringLiteral("a1@example.org");
        anna.person = QStringLiteral("Anna Rossi");
        anna.subject = QStringLiteral("Dinner on Friday?");
        anna.question = QStringLiteral("Can you make it on Friday at eight?");
        anna.received = m_now.addDays(-3);
        anna.source = QStringLiteral("mail");
        LooseEnd bo = anna;
        bo.id = QStringLiteral("b2@example.org");
        bo.person = QStringLiteral("Bo Lind");
        bo.subject = QStringLiteral("The flat's keys");
        bo.received = m_now.addDays(-4);
        (void)m_ends.saveAll({anna, bo});
        m_endsModel.reload();
    }
    int openLooseEndsCount() const { return int(m_ends.open().size()); }
    // Three subscriptions; the two utilities look like bills.
    Q_INVOKABLE void addSubscriptions()
    {
        const QDateTime next = m_now.addDays(12);
        m_subscriptions = {{QStringLiteral("Enel Energia"), 80.0, QStringLiteral("EUR"), next, BillSubscription::Period::Monthly, {}, {}},
                           {QStringLiteral("Fastweb"), 29.9, QStringLiteral("EUR"), next, BillSubscription::Period::Monthly, {}, {}},
                           {QStringLiteral("Acme Stream"), 9.0, QStringLiteral("EUR"), next, BillSubscription::Period::Monthly, {}, {}}};
        m_billsModel.reload();
    }
    // The next saves of the orders and of the subscriptions fail, as on a full or read-only disk:
    // a folder stands where the orders file goes, and a subscription can't be removed for good.
    Q_INVOKABLE void breakSaving()
    {
        QFile::remove(ordersFile());
        QDir().mkpath(ordersFile());
        m_subscriptionsLocked = true;
    }
    Q_INVOKABLE void unbreakSaving()
    {
        QDir(ordersFile()).removeRecursively();
        m_subscriptionsLocked = false;
    }
    Q_INVOKABLE QStringList subscriptionNames() const
    {
        QStringList names;
        for (const BillSubscription &s : m_subscriptions)
            names << s.name;
        return names;
    }

    Q_INVOKABLE void reset()
    {
        m_subscriptions.clear();
        unbreakSaving();
        m_settings.remove(QLatin1String(kBillsMoveAsked));
        (void)m_ends.saveAll({});
        m_endsModel.undo().dismiss();
        m_endsModel.reload();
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

Q_SIGNALS:
    void looseEndsChanged();

private:
    QString ordersFile() const { return m_dir.filePath(QStringLiteral("orders-kept.json")); }

    QTemporaryDir m_dir;
    Orders m_orders{ordersFile()};
    bool m_subscriptionsLocked = false;
    Bills m_bills{m_dir.path()};
    SettingsStore m_settings{m_dir.path(), QStringLiteral("views")};
    std::vector<BillSubscription> m_subscriptions;
    BillsSectionModel m_billsModel{{&m_bills, {}, [this] { return m_now; }, [] { return QStringLiteral("EUR"); }, {},
                                    [this] { return m_subscriptions; },
                                    [](const QString &name) { return !name.contains(QStringLiteral("Stream")); },
                                    [this](const QString &name) {
                                        if (m_subscriptionsLocked)
                                            return false;
                                        std::erase_if(m_subscriptions, [&](const BillSubscription &s) { return s.name == name; });
                                        return true;
                                    },
                                    &m_settings}};
    LooseEndStore m_ends{m_dir.path()};
    LooseEndsModel m_endsModel{{&m_ends, {}, {}, QLocale(QLocale::English)}};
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
