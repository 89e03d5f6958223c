#include "shell/paperworkarea.h"

#include "agent/tools/toolcatalogue.h"
#include "app/environment.h"
#include "app/log.h"
#include "app/looseends.h"
#include "app/settingsstore.h"
#include "mail/understanding/mailreadings.h"
#include "paperwork/carriertracking.h"
#include "paperwork/looseendsview.h"
#include "paperwork/ordernotices.h"
#include "paperwork/ordersection.h"
#include "paperwork/ordersmail.h"
#include "paperwork/ordertools.h"
#include "paperwork/parceltracking.h"

#include <QDesktopServices>
#include <QPointer>
#include <QTimer>

namespace mivel {

namespace {

constexpr int kPassSeconds = 600;

} // namespace

PaperworkArea::PaperworkArea(SettingsStore &settings)
    : m_settings(settings)
    , m_orders(std::make_unique<Orders>(dataFolder() + QStringLiteral("/orders.json")))
    , m_transport(std::make_unique<NetworkCarrierTransport>())
{
    ParcelTracking::Services s;
    s.orders = m_orders.get();
    s.transport = m_transport.get();
    s.settings = &m_settings;
    s.homeAddress = [this] { return m_home ? m_home() : QString(); };
    s.classifierAllowed = [this] { return m_allowed && m_allowed(); };
    s.classify = [this](QStringList texts) -> QCoro::Task<std::map<QString, std::map<QString, QString>>> {
        QPointer<TextSense> sense = m_sense;
        if (!sense)
            co_return std::map<QString, std::map<QString, QString>>{};
        std::map<QString, std::map<QString, QString>> answers =
            co_await sense->read(TextSense::Kind::Tracking, std::move(texts), std::chrono::seconds(40));
        co_return answers;
    };
    s.delivered = [this](const Order &order, const LiveTracking::Update &update, const QDateTime &now) {
        post({deliveredNotice(order, update.event)}, now, true);
    };
    s.changed = [this] { ordersChanged(); };
    s.log = [](const QString &line) { logLine(line); };
    m_tracking = std::make_unique<ParcelTracking>(std::move(s), dataFolder() + QStringLiteral("/tracking-checked.json"));

    LooseEndsModel::Services ends;
    ends.settings = &m_settings;
    m_looseEndsView = std::make_unique<LooseEndsModel>(std::move(ends));

    OrdersSectionModel::Services view;
    view.orders = m_orders.get();
    view.looseEnds = m_looseEndsView.get();
    view.homeCurrency = [this] { return m_currency ? m_currency() : QStringLiteral("EUR"); };
    view.openUrl = [](const QUrl &url) {
        if (url.scheme() == QLatin1String("https"))
            QDesktopServices::openUrl(url);
    };
    m_section = std::make_unique<OrdersSectionModel>(std::move(view));
}

PaperworkArea::~PaperworkArea() = default;

void PaperworkArea::addTools(ToolCatalogue &catalogue)
{
    catalogue.addTools([this] {
        OrderToolServices services;
        services.orders = m_orders.get();
        services.homeCurrency = [this] { return m_currency ? m_currency() : QStringLiteral("EUR"); };
        services.changed = [this] { QMetaObject::invokeMethod(m_section.get(), [this] { ordersChanged(); }, Qt::QueuedConnection); };
        LooseEndToolServices ends;
        ends.looseEnds = m_looseEnds;
        ends.orders = m_orders.get();
        ends.billsDueSoon = m_bills;
        return QList<ToolPtr>{std::make_shared<ListOrders>(services), std::make_shared<MarkOrder>(services),
                              std::make_shared<ListLooseEnds>(ends)};
    });
}

void PaperworkArea::useMailReadings(MailReadings &mail)
{
    mail.registerHandler(ReadingFeature::Orders,
                         std::make_shared<OrdersMailHandler>(*m_orders, [this] { ordersChanged(); },
                                                             [](const QString &line) { logLine(line); }));
    m_sense = &mail.textSense();
    MailReadings *readings = &mail;
    m_allowed = [readings] { return readings->readingAllowed(); };
}

QList<AreaStep> PaperworkArea::steps()
{
    return {AreaStep{QStringLiteral("live parcel tracking"), AreaStep::When::Services, [this] {
                         m_timer = std::make_unique<QTimer>();
                         m_timer->setInterval(kPassSeconds * 1000);
                         QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(),
                                          [this] { lifePass(QDateTime::currentDateTime()); });
                         m_timer->start();
                         // The first pass soon after the services start.
                         QTimer::singleShot(5000, m_timer.get(), [this] { lifePass(QDateTime::currentDateTime()); });
                     }}};
}

void PaperworkArea::shutDown()
{
    m_timer.reset();
}

void PaperworkArea::useNotices(std::function<bool(const OrderNotice &, const QDateTime &)> post,
                               std::function<void(const QDateTime &)> deliver)
{
    m_post = std::move(post);
    m_deliver = std::move(deliver);
}

void PaperworkArea::useHomeAddress(std::function<QString()> address)
{
    m_home = std::move(address);
}

void PaperworkArea::useLooseEnds(LooseEndStore &looseEnds, std::function<QCoro::Task<bool>(LooseEnd)> openMail)
{
    m_looseEnds = &looseEnds;
    m_looseEndsView->setOpenMail(std::move(openMail));
    m_looseEndsView->setStore(&looseEnds);
}

void PaperworkArea::useBillsDueSoon(std::function<QList<QJsonObject>(const QDateTime &)> bills)
{
    m_bills = std::move(bills);
}

void PaperworkArea::useHomeCurrency(std::function<QString()> currency)
{
    m_currency = std::move(currency);
}

void PaperworkArea::whenOrdersChange(std::function<void()> changed)
{
    m_changed = std::move(changed);
}

QCoro::Task<void> PaperworkArea::lifePass(QDateTime now)
{
    co_await m_tracking->refresh(now);
    post(orderNotices(*m_orders, m_settings, now), now, false);
}

void PaperworkArea::post(const QList<OrderNotice> &notices, const QDateTime &now, bool deliverNow)
{
    if (!m_post)
        return;
    bool queued = false;
    for (const OrderNotice &n : notices)
        queued = m_post(n, now) || queued;
    if (queued && deliverNow && m_deliver)
        m_deliver(now);
}

void PaperworkArea::ordersChanged()
{
    m_section->reload();
    if (m_changed)
        m_changed();
}

} // namespace mivel
