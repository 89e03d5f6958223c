#pragma once

// The dashboard window as an area: "Dashboard…" in the status menu, "mivel://dashboard" links,
// the panel footer's button (through the shell's panel services), and the root's one side chat
// over the pages. The window is made on first use from the pages every area brings
// (`dashboardPages()`, collected by the root).

#include "agent/chat/chatports.h"
#include "agent/panel/panelservices.h"
#include "agent/sidechat/dashboardsection.h"
#include "app/area.h"
#include "dashboard/dashboardmodel.h"
#include "dashboard/palette/palettebills.h"

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class ChatPlaces;
class DayClock;
class SessionWatch;
class DashboardWindow;
struct HandOverChat;
class JumpPalette;
class SettingsStore;
class SideChat;
class UndoJournal;

class DashboardArea final : public Area
{
public:
    struct Parts {
        SettingsStore &settings;
        UndoJournal &journal;
        // What the side chat's conversation is made with, and what its answers use.
        ChatPorts chat;
        // The tool socket command-line engines reach the app's tools through.
        QString socketPath;
        std::function<PanelServices()> answers;
        // The chats window and the panel, which a conversation of the side chat can move to.
        std::function<ChatPlaces *()> places;
        // Every area's pages, asked when the window is first made.
        std::function<QList<AreaDashboardPage>()> pages;
        // The bills the palette offers to mark paid (the money area's, through the root); none:
        // no "Mark … paid".
        PaletteBills bills = {};
        // The work commands, after "Plan my day" and before the bills (the work area's, through the
        // root): the focus block and the agent starts. None: no work commands.
        std::function<QList<PaletteAction>()> workCommands = {};
        // Makes the update control (the section bar's button, Ctrl+R, the palette's "Update now"
        // and its footer button) over the dashboard's forced reload; the area keeps it. Its
        // object has `updating`, `label`, `symbol`, `help` and `updateNow()`. None: no update.
        std::function<std::unique_ptr<QObject>(std::function<void()> reloadForced)> makeUpdate = {};
        // The mail reading's one-line status for the section bar's caption (empty: none), and
        // how to hear that it changed (`changed` is called while `receiver` lives). None: no line.
        std::function<QString()> statusLine = {};
        std::function<void(QObject *receiver, std::function<void()> changed)> watchStatus = {};
        // What a load pass waits for (the day's sources, through the root); none: the standard.
        std::function<DashboardSources()> sources = {};
    };

    explicit DashboardArea(Parts parts);
    ~DashboardArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("dashboard"); }
    // open_dashboard, when some area brings a page.
    void addTools(ToolCatalogue &catalogue) override;
    void attach(AreaShell &shell) override;
    [[nodiscard]] QList<AreaRoute> routes() override;
    [[nodiscard]] QList<AreaMenuItem> menuItems() const override;
    // While the window is shown, its pages load again after the minute's life refresh (every
    // 600 s), so what the refreshes stored shows without a click.
    [[nodiscard]] QList<AreaRefresh> refreshes() override;
    void shutDown() override;

    // Opens (or brings forward) the dashboard at a section with a focus key for its page.
    void show(std::optional<DashboardSection> section = std::nullopt, std::optional<QString> focus = std::nullopt);
    // The window and its model; null before the first show.
    [[nodiscard]] DashboardWindow *dashboard() const { return m_window.get(); }
    [[nodiscard]] SideChat *sideChat() const { return m_side.get(); }
    // The jump palette; null before the first show.
    [[nodiscard]] JumpPalette *palette() const { return m_palette.get(); }

private:
    void make();
    // The jump palette over a newly made window (Ctrl+K).
    void placePalette();
    // The palette's commands, in their order.
    [[nodiscard]] QList<PaletteAction> paletteCommands(const QList<DashboardSection> &sections) const;
    // The update control's action; nothing without one.
    void updateNow();
    // Reloads the dashboard while its window is shown (its data changed).
    void reloadIfShown();
    QCoro::Task<void> reloadShown();

    Parts m_parts;
    AreaShell *m_shell = nullptr;
    std::unique_ptr<SideChat> m_side;
    std::unique_ptr<DashboardWindow> m_window;
    std::unique_ptr<JumpPalette> m_palette;
    std::unique_ptr<QObject> m_update;
    // Where open_dashboard's calls from other threads are run: the main thread, while the area lives.
    std::unique_ptr<QObject> m_toolContext;
    // The palette's bill marks on workers: waited for at shut-down, before the bills go.
    std::shared_ptr<PaletteWork> m_paletteWork = std::make_shared<PaletteWork>();
    // A wake from sleep or a new zone: the open dashboard shows the new day.
    std::unique_ptr<SessionWatch> m_session;
    std::unique_ptr<DayClock> m_dayClock;
};

// The hand-over of files a page couldn't read itself to the side chat over that page (the
// dashboard's section): it waits while the chat's last turn runs, and words typed or files
// attached in the drawer stay there (the hand-over waits for them). The page stays where the
// user was: its part and its scroll are kept.
[[nodiscard]] HandOverChat sideChatHandOver(DashboardArea *dashboard, DashboardSection section);

} // namespace mivel
