#pragma once

// The life page's objects over the money area's stores, made once by the life area when the
// page is first shown: the money
// bento's model (fed with the life model's summary of the ledger after every reload), the money
// watch's actions (a typed balance, a flag waved through), the house-bills card's model, the
// coming-up card's model (the life model's payments, bills and subscriptions after every reload;
// its "Mark paid" marks the bill and reloads the life model), and the home currency the sweep
// settles bills in.

#include <QString>

#include <memory>

class QObject;

namespace mivel {

class Bills;
class ComingUpModel;
class HouseBillsModel;
class LifeBento;
class LifeModel;
class LifeSettings;
class MoneyStore;
class MoneyWatchActions;
class SettingsStore;

namespace MoneyWatch {
class Stores;
}

class LifePageParts
{
public:
    // Everything given outlives the parts.
    LifePageParts(SettingsStore &settings, LifeModel &model, LifeSettings &life, MoneyStore &ledger, Bills &bills,
                  MoneyWatch::Stores &watch);
    ~LifePageParts();

    [[nodiscard]] LifeBento &bento() { return *m_bento; }
    [[nodiscard]] MoneyWatchActions &watchActions() { return *m_watch; }
    // The same, as the object the page's cards take.
    [[nodiscard]] QObject *watchObject() const;
    [[nodiscard]] HouseBillsModel &houseBills() { return *m_houseBills; }
    [[nodiscard]] ComingUpModel &comingUp() { return *m_comingUp; }
    // The currency of the user's home region ("EUR").
    [[nodiscard]] static QString homeCurrency(SettingsStore &settings);

private:
    std::unique_ptr<LifeBento> m_bento;
    std::unique_ptr<MoneyWatchActions> m_watch;
    std::unique_ptr<HouseBillsModel> m_houseBills;
    std::unique_ptr<ComingUpModel> m_comingUp;
};

} // namespace mivel
