#pragma once

// The life page as an area of the root: its dashboard page "life" (the part bar over money,
// payments, subscriptions and bills, with the money watch's cards), its settings tab, the link
// "mivel://money" (the dashboard's life page on its money part), the life sweep (a service step)
// and the life tools. It works on the money area's stores, which the root hands over; it
// includes no other area's headers.

#include "app/area.h"
#include "life/lifedrops.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace mivel {

class Bills;
class FilePicker;
class HouseBillsModel;
class LifeBento;
class LifeModel;
class LifePageActions;
class LifePageParts;
class LifeSettings;
class LifeSweep;
class LockedFiles;
class MoneyStore;
class MoneyWatchActions;
class RateSource;
class SettingsStore;
class Subscriptions;
class UndoJournal;

namespace MoneyWatch {
class Stores;
}

class LifeArea final : public Area
{
public:
    // The money area's parts the life page reads and changes; each outlives the area.
    struct MoneyParts {
        MoneyStore &ledger;
        Bills &bills;
        MoneyWatch::Stores &watch;
        Subscriptions &subscriptions;
        LockedFiles &locked;
        RateSource *rates = nullptr;
    };

    LifeArea(SettingsStore &settings, UndoJournal &journal, MoneyParts money);
    ~LifeArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("life"); }
    void addTools(ToolCatalogue &catalogue) override;
    void useRegistry(const ToolRegistry &registry) override;
    void attach(AreaShell &shell) override;
    [[nodiscard]] QList<AreaStep> steps() override;
    [[nodiscard]] QList<AreaRoute> routes() override;
    [[nodiscard]] QList<AreaSettingsTab> settingsTabs() const override;
    [[nodiscard]] QList<AreaDashboardPage> dashboardPages() const override;
    void shutDown() override;

    // The chat the drops hand files Mivel couldn't read to (the root's side chat).
    void useChat(HandOverChat chat);
    // The mail routing's re-apply of recent readings, for the sweep.
    void useMailReapply(std::function<QCoro::Task<void>(QDateTime now)> reapply);
    // The desktop's file chooser for "Add statement" (none: the page's own dialog).
    void useFilePicker(std::shared_ptr<FilePicker> picker);
    // The Documents part of the page, brought by the area that keeps documents: its view (a root
    // item with a `parts` property), the objects it is given (made with the page's owner), the
    // set-up its engine needs and its share of the page's reload.
    struct RecordsPart {
        QUrl view;
        std::function<QVariantMap(QObject *owner)> properties;
        std::function<void(QQmlEngine &engine)> prepareEngine;
        std::function<void()> reload;
    };
    void useRecordsPart(RecordsPart part);

    [[nodiscard]] LifeModel &model() { return *m_model; }
    [[nodiscard]] LifeSettings &lifeSettings() { return *m_lifeSettings; }
    [[nodiscard]] LifeDrops &drops() { return *m_drops; }
    // The house-bills card's model, for the home page that places the card.
    [[nodiscard]] HouseBillsModel &houseBills();

private:
    void showLife(const QString &focus);
    // The page's bento, money watch actions and house-bills card, made the first time the page
    // or the card asks (on the main thread).
    LifePageParts &parts();

    SettingsStore &m_settings;
    UndoJournal &m_journal;
    MoneyParts m_money;
    AreaShell *m_shell = nullptr;
    RecordsPart m_records;
    std::unique_ptr<LifeSettings> m_lifeSettings;
    std::unique_ptr<LifeModel> m_model;
    std::unique_ptr<LifeDrops> m_drops;
    std::unique_ptr<LifeSweep> m_sweep;
    std::unique_ptr<LifePageParts> m_parts;
    std::shared_ptr<FilePicker> m_picker;
    std::unique_ptr<LifePageActions> m_page;
    std::shared_ptr<LifeDropServices> m_dropServices;
    std::unique_ptr<HandOverChat> m_chat;
};

} // namespace mivel
