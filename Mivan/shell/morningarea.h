#pragma once

// The morning window as an area of the root: "Your Day" in the status menu and mivel://today
// open it on today's brief, the clash notices' "mivel:plan-my-day" with the plan open, the recap
// notice's "mivel:recap" the end-of-day panel on the evening brief as that day's recap, and "--show-brief-sample"
// opens it on a sample brief at the start. The briefs, the card's services and the views'
// set-up come from the root; the proactive scheduler shows the briefs it builds through `show`.

#include "agent/tools/toolregistry.h"
#include "app/area.h"
#include "morning/endofdaywindow.h"
#include "morning/morningwindow.h"
#include "morning/yourday.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class MorningArea final : public Area
{
public:
    struct Parts {
        std::function<void(QQmlEngine &)> prepare;
        std::function<morning::MorningServices()> services;
        // Today's brief, and the evening brief (the next day's, with tonight's bedtime).
        std::function<QCoro::Task<morning::MorningBrief>(QDateTime)> today;
        std::function<QCoro::Task<morning::MorningBrief>(QDateTime)> evening;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
        // Your day: the settings its learning period and switch live in, the answers, and the
        // day's sources. Without settings there is no your-day box and no settings section.
        SettingsStore *settings = nullptr;
        std::function<morning::DayInput(QDateTime)> dayInput;
        // The health insights' recorded days, which each refresh learns the answers' effects from.
        std::function<QList<LifeDay>()> days;
        // The ledger's part of the day's input, on a worker.
        std::function<QFuture<morning::LedgerPart>(QDateTime)> ledger;
        // The money part's reader (its worker), which the briefs above read through; stopped
        // and waited for at the shut-down.
        std::shared_ptr<morning::MoneyReader> money;
    };

    explicit MorningArea(Parts parts);
    ~MorningArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("morning"); }
    void attach(AreaShell &shell) override { m_shell = &shell; }
    // The window's Wind down runs the registry's wind_down; your day's picks run their steps
    // through it, into the services' journal.
    void useRegistry(const ToolRegistry &registry) override;
    [[nodiscard]] QList<AreaStep> steps() override;
    [[nodiscard]] QList<AreaRoute> routes() override;
    [[nodiscard]] QList<AreaMenuItem> menuItems() const override;
    [[nodiscard]] QList<AreaNoticeRoute> noticeRoutes() override;
    // "Your day" in Settings › Suggestions.
    [[nodiscard]] QList<AreaSettingsTab> settingsTabs() const override;
    // Closes both windows at once; a brief still being built opens nothing.
    void shutDown() override;

    // Builds today's brief and opens the window on it (the plan open when asked).
    void openToday(bool openPlan);
    // Builds the evening brief and opens the end-of-day panel on it as the recap of the day the
    // clock reads (headed by that day).
    void openEndOfDay();
    void openSample();
    // Opens the window on a brief already built, reading it aloud when asked; the end-of-day
    // panel on an evening brief. Neither after the shut-down.
    void show(const morning::MorningBrief &day, bool openPlan, bool speak);
    void showEvening(const morning::MorningBrief &evening);

    // The scheduler's brief as of `now` (the evening's when asked): built through the parts, the
    // day's movement then booked on its own while "coach.auto" is on in `settings`, and the way to
    // open it. None when the area shut down or went while the brief was built: nothing is booked
    // then, and an opening asked after the area went opens nothing.
    struct Scheduled {
        morning::MorningBrief day;
        std::function<void(bool speak)> show;
    };
    [[nodiscard]] static QCoro::Task<std::optional<Scheduled>> scheduledBrief(MorningArea *area, SettingsStore *settings,
                                                                             QDateTime now, bool evening);

    [[nodiscard]] morning::MorningWindow &window() { return *m_window; }
    [[nodiscard]] morning::EndOfDayWindow &endOfDay() { return *m_endOfDay; }
    [[nodiscard]] const Parts &parts() const { return m_parts; }
    [[nodiscard]] morning::YourDayModel *yourDay() const { return m_yourDay.get(); }
    // The answers your day records and is picked by (the proactive area's, made later).
    void useOutcomes(Outcomes *outcomes)
    {
        if (m_yourDay)
            m_yourDay->useOutcomes(outcomes);
    }

    // The root's services with Wind down through the registry (once it is given and a journal is).
    [[nodiscard]] morning::MorningServices services() const;

private:
    static QCoro::Task<void> openBuilt(QPointer<QObject> context, MorningArea *self, bool evening, bool openPlan);

    Parts m_parts;
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>(); // the builds end with it
    std::unique_ptr<morning::YourDayModel> m_yourDay;
    std::unique_ptr<morning::MorningWindow> m_window;
    std::unique_ptr<morning::EndOfDayWindow> m_endOfDay;
    AreaShell *m_shell = nullptr;
    std::optional<ToolRegistry> m_registry;
};

} // namespace mivel
