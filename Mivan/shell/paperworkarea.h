#pragma once

// Orders, parcels and loose ends as an area of the root: the orders list ("orders.json"), the
// orders' hand-off from the mail readings, the order and loose-end tools, the live tracking
// pass with the order notices every 600 seconds, and the orders section's model for the life
// page. It includes only the paperwork and life libraries' headers and the mail readings' own.

#include "app/area.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <memory>

class QTimer;

namespace mivel {

class CarrierTransport;
struct LooseEnd;
class LooseEndStore;
class LooseEndsModel;
struct OrderNotice;
class Orders;
class OrdersSectionModel;
class ParcelTracking;
class SettingsStore;
class TextSense;

class PaperworkArea final : public Area
{
public:
    explicit PaperworkArea(SettingsStore &settings);
    ~PaperworkArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("paperwork"); }
    void addTools(ToolCatalogue &catalogue) override;
    void useMailReadings(MailReadings &mail) override;
    [[nodiscard]] QList<AreaStep> steps() override;
    void shutDown() override;

    // The proactive notice queue every order notice goes through: `post` queues one (false:
    // told before or queued already), `deliver` sends what is queued.
    void useNotices(std::function<bool(const OrderNotice &, const QDateTime &)> post,
                    std::function<void(const QDateTime &)> deliver);
    // The user's home address (live tracking reads its postcode).
    void useHomeAddress(std::function<QString()> address);
    // The open loose ends (the mail area's store) and how the mail behind one is opened
    // (false: nothing could open it).
    void useLooseEnds(LooseEndStore &looseEnds, std::function<QCoro::Task<bool>(LooseEnd end)> openMail = {});
    // Unpaid bills due soon for the loose-end tool: payee, amount and due texts.
    void useBillsDueSoon(std::function<QList<QJsonObject>(const QDateTime &now)> bills);
    // The home currency for money texts.
    void useHomeCurrency(std::function<QString()> currency);
    // Told when orders changed (the life page reloads while on screen).
    void whenOrdersChange(std::function<void()> changed);

    [[nodiscard]] Orders &orders() { return *m_orders; }
    [[nodiscard]] OrdersSectionModel &section() { return *m_section; }
    // The loose ends the orders part shows above the orders.
    [[nodiscard]] LooseEndsModel &looseEndsView() { return *m_looseEndsView; }
    // One life pass: live tracking, then the order notices.
    QCoro::Task<void> lifePass(QDateTime now);

private:
    void ordersChanged();
    void post(const QList<OrderNotice> &notices, const QDateTime &now, bool deliverNow);

    SettingsStore &m_settings;
    std::unique_ptr<Orders> m_orders;
    std::function<QString()> m_home;
    std::unique_ptr<CarrierTransport> m_transport;
    std::unique_ptr<ParcelTracking> m_tracking;
    std::unique_ptr<LooseEndsModel> m_looseEndsView;
    std::unique_ptr<OrdersSectionModel> m_section;
    std::unique_ptr<QTimer> m_timer;
    std::function<bool(const OrderNotice &, const QDateTime &)> m_post;
    std::function<void(const QDateTime &)> m_deliver;
    LooseEndStore *m_looseEnds = nullptr;
    TextSense *m_sense = nullptr;
    bool m_readingAllowed = false;
    std::function<bool()> m_allowed;
    std::function<QList<QJsonObject>(const QDateTime &)> m_bills;
    std::function<QString()> m_currency;
    std::function<void()> m_changed;
};

} // namespace mivel
