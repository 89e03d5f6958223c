#include "life/page/qml/lifepageparts.h"

#include "life/cards/comingupmodel.h"
#include "life/cards/lifebento.h"
#include "life/lifefeature.h"
#include "life/lifemodel.h"
#include "life/page/qml/housebillsqml.h"
#include "money/bills.h"
#include "money/moneywatch.h"
#include "money/qml/moneywatchqml.h"

namespace mivel {

LifePageParts::LifePageParts(SettingsStore &settings, LifeModel &model, LifeSettings &life, MoneyStore &ledger,
                             Bills &bills, MoneyWatch::Stores &watch)
{
    m_bento = std::make_unique<LifeBento>(ledger, settings);
    m_watch = std::make_unique<MoneyWatchActions>(watch, [s = &settings] { return homeRegion(*s); });
    m_houseBills = std::make_unique<HouseBillsModel>([b = &bills] { return b->listed(); }, settings);

    // The bento follows the model's cheap summary of the ledger and its payments to come.
    LifeBento *bento = m_bento.get();
    auto feed = [bento, model = &model, life = &life] {
        const LifeData &data = model->data();
        bento->setRecentCount(int(data.recent.size()));
        bento->setNewestId(data.recent.isEmpty() ? QString() : data.recent.first().id.toString(QUuid::WithoutBraces));
        bento->setMonthSpent(data.month.spent);
        bento->setOutgoing(data.outgoing);
        bento->setAlerts(life->isOn(LifeFeature::MoneyAlerts));
    };
    QObject::connect(&model, &LifeModel::reloaded, bento, feed);
    QObject::connect(&life, &LifeSettings::changed, bento, feed);
    // Made after the model's first passes: it starts from what the model holds now.
    feed();

    // The coming-up card reads the same lists after each reload; "Mark paid" marks the row's bill
    // in the bills store and reloads the model, which feeds the card again.
    m_comingUp = std::make_unique<ComingUpModel>();
    m_comingUp->setRegion(homeRegion(settings).region);
    m_comingUp->setBills(&bills, [model = &model] { model->reload(); });
    ComingUpModel *comingUp = m_comingUp.get();
    auto feedComingUp = [comingUp, model = &model] {
        const LifeData &data = model->data();
        comingUp->setFeed(ComingUp::Feed{data.outgoing, data.bills, data.subscriptions});
    };
    QObject::connect(&model, &LifeModel::reloaded, comingUp, feedComingUp);
    feedComingUp();
}

LifePageParts::~LifePageParts() = default;

QObject *LifePageParts::watchObject() const
{
    return m_watch.get();
}

QString LifePageParts::homeCurrency(SettingsStore &settings)
{
    return homeRegion(settings).homeCurrency();
}

} // namespace mivel
