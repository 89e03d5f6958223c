#pragma once

// The dashboard's state for the life of the process: the pages the areas brought (P[0..n-1],
// in the sections' order, fixed when the model is made), which of them is shown, which are
// built, the pager's position between pages, the tabs' badges, and the load pass that keeps
// the pages fresh. Every index here is a position in P, from 0 to n-1; a section without a page
// is treated as none, and asking for it leaves the page shown as it is.
//
//   DashboardModel model({{DashboardSection::Life, reloadLife, lifeBadge}});
//   model.select(DashboardSection::Life, false);
//   model.reload();     // one pass; calls during a pass make exactly one more
//
// Main thread only. The model outlives the window: closing the window only clears
// `windowVisible`.

#include "agent/sidechat/dashboardsection.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace mivel {

// The pager's continuous position: its horizontal offset over its page width (0 the first
// page, 1.5 half-way between the second and third). Apart from the model so that only what
// follows the slide (the aura, the section bar's pill) wakes on every scroll frame.
class SlideState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY positionChanged)
public:
    using QObject::QObject;
    [[nodiscard]] double position() const { return m_position; }
    // Stores and tells only a different value (a NaN always counts as different).
    void setPosition(double position);
Q_SIGNALS:
    void positionChanged();

private:
    double m_position = 0;
};

// One page of the window: its section, its share of the load pass (main thread, short) and the
// count its tab shows (0: none). Either may be empty.
struct DashboardPageEntry {
    DashboardSection section;
    std::function<void()> reload;
    std::function<int()> badge;
    // True while the page's reload still reads its data; none: the reload is done when it returns.
    std::function<bool()> reloading = {};
};

// What a load pass waits for besides the pages' own reloads. The root makes the dashboard's
// sources from the day area's (`day::TodaySources`: today's brief, the trips of the next 60 days,
// the promises within six seconds, this week's and last week's work days, the week on a
// worker): `load` runs their pass and `today` is that object, which the pages read and whose
// `reloadWanted` (a late promise search with another list) asks for one more pass while the
// window is visible. The dashboard library is built before the brief, trips and promises, so
// it carries them as that object rather than as typed members. `standard()` waits for nothing
// (the model's tests and a dashboard without the day area).
struct DashboardSources {
    // Awaited once per pass, after the pages' reloads; none: nothing to wait for.
    std::function<QCoro::Task<void>()> load;
    // The object holding what `load` loaded; may be null. Outlives the model.
    QPointer<QObject> today = {};
    // The pull of the latest health from the connected wearables (`LatestHealth`, through the
    // root): started at the top of every pass with the pass's force flag (only an explicit update
    // forces it past the two-minute rule) and awaited beside `load`, at most for its budget
    // (6 s). None: nothing is pulled.
    std::function<QCoro::Task<void>(bool force)> pull = {};
    [[nodiscard]] static DashboardSources standard() { return {}; }
};

class DashboardModel : public QObject
{
    Q_OBJECT
    // The pages: [{"section", "title", "subtitle", "tint", "key"}] in order; "key" is the
    // Ctrl+number of the section (1 today ... 7 home).
    Q_PROPERTY(QVariantList pages READ pageRows CONSTANT)
    Q_PROPERTY(int count READ count CONSTANT)
    // The position in the pages of the one shown; -1 while there are none.
    Q_PROPERTY(int index READ index NOTIFY sectionChanged)
    // The section shown ("today" ...); empty while there are no pages.
    Q_PROPERTY(QString section READ sectionName NOTIFY sectionChanged)
    Q_PROPERTY(QString title READ title NOTIFY sectionChanged)
    Q_PROPERTY(QObject *slide READ slideObject CONSTANT)
    Q_PROPERTY(int builtLow READ builtLow NOTIFY builtChanged)
    Q_PROPERTY(int builtHigh READ builtHigh NOTIFY builtChanged)
    Q_PROPERTY(int jump READ jump NOTIFY jumpChanged)
    Q_PROPERTY(bool jumpAnimated READ jumpAnimated NOTIFY jumpAnimatedChanged)
    Q_PROPERTY(bool jumpOpen READ jumpOpen WRITE setJumpOpen NOTIFY jumpOpenChanged)
    Q_PROPERTY(bool windowVisible READ windowVisible WRITE setWindowVisible NOTIFY windowVisibleChanged)
    Q_PROPERTY(bool lively READ lively NOTIFY livelyChanged)
    Q_PROPERTY(QDateTime updated READ updated NOTIFY updatedChanged)
    Q_PROPERTY(int loads READ loads NOTIFY loadsChanged)
    // {section: {"count", "alert"}} for the tabs that have a badge.
    Q_PROPERTY(QVariantMap badges READ badges NOTIFY badgesChanged)
    // Said over the pages when a link asked for a page this build doesn't have ("The Health page
    // isn't in Mivel yet."); empty otherwise. Cleared by the next page chosen or after a while.
    Q_PROPERTY(QString missing READ missing NOTIFY missingChanged)
    // The day's sources (`DashboardSources::today`); null without them.
    Q_PROPERTY(QObject *today READ today CONSTANT)
public:
    // How long after the last move only the shown page and its neighbours stay built, and how
    // long after the last activity the backdrop calms down.
    static constexpr int kNarrowAfterMs = 1200;
    static constexpr int kCalmAfterMs = 12000;

    explicit DashboardModel(QList<DashboardPageEntry> pages, DashboardSources sources = DashboardSources::standard(),
                            QObject *parent = nullptr);
    ~DashboardModel() override;

    [[nodiscard]] int count() const { return int(m_pages.size()); }
    [[nodiscard]] const QList<DashboardPageEntry> &pages() const { return m_pages; }
    [[nodiscard]] QVariantList pageRows() const;
    // The position of the section's page; none when no area brought one.
    [[nodiscard]] std::optional<int> indexOf(DashboardSection section) const;
    [[nodiscard]] bool hasPage(DashboardSection section) const { return indexOf(section).has_value(); }

    [[nodiscard]] int index() const { return m_index; }
    // The section shown; none while there are no pages.
    [[nodiscard]] std::optional<DashboardSection> section() const;
    [[nodiscard]] QString sectionName() const;
    // "Mivel" on today (and with no pages), the section's title elsewhere.
    [[nodiscard]] QString title() const;
    [[nodiscard]] SlideState &slide() { return m_slide; }
    [[nodiscard]] QObject *slideObject() { return &m_slide; }
    [[nodiscard]] int builtLow() const { return m_builtLow; }
    [[nodiscard]] int builtHigh() const { return m_builtHigh; }
    Q_INVOKABLE bool isBuilt(int index) const { return index >= m_builtLow && index <= m_builtHigh; }
    [[nodiscard]] int jump() const { return m_jump; }
    [[nodiscard]] bool jumpAnimated() const { return m_jumpAnimated; }
    [[nodiscard]] bool jumpOpen() const { return m_jumpOpen; }
    void setJumpOpen(bool open);
    [[nodiscard]] bool windowVisible() const { return m_windowVisible; }
    void setWindowVisible(bool visible);
    [[nodiscard]] bool lively() const { return m_lively; }
    [[nodiscard]] QDateTime updated() const { return m_updated; }
    [[nodiscard]] int loads() const { return m_loads; }
    [[nodiscard]] QVariantMap badges() const { return m_badges; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] QObject *today() const { return m_sources.today.data(); }

    // Shows the section's page (a section without one: nothing changes). Choosing the page
    // shown already bumps `jump`, which scrolls it back into place.
    void select(DashboardSection section, bool animated);
    // A link to a section without a page: the pages stay as they are and `missing` says so.
    void tellMissing(DashboardSection section);
    // A link whose page word names no page: Today is shown and `missing` says why.
    void tellUnknownPage(const QString &word);
    [[nodiscard]] QString missing() const { return m_missing; }
    Q_INVOKABLE void clearMissing();
    // The same by name ("life"); a name of no page changes nothing.
    Q_INVOKABLE void select(const QString &section, bool animated = true);
    Q_INVOKABLE void selectIndex(int index, bool animated = true);
    // Ctrl+n: the section numbered n (1 today ... 7 home); a number without a page does nothing.
    Q_INVOKABLE void selectKey(int number);
    // Moves by `offset` pages, clamped to the first and last page.
    Q_INVOKABLE void step(int offset);
    // The pager settled on a page (a swipe): the model follows without a jump.
    Q_INVOKABLE void settle(int index);
    // Builds every page between a and b and one beyond each end; 1.2 s after the last call only
    // the page shown and its neighbours stay built.
    Q_INVOKABLE void widenBuilt(int a, int b);
    // Lively for the next 12 s.
    Q_INVOKABLE void wake();
    // Asks for a load pass: one runs at a time, and any number of calls during a pass make
    // exactly one more. `force` is for an explicit refresh: the pass's pull of the latest health
    // skips its two-minute rule (a forced call during a pass forces the one more).
    Q_INVOKABLE void reload(bool force = false);

    // For tests: the two delays above.
    void setDelays(int narrowMs, int calmMs);

Q_SIGNALS:
    void sectionChanged();
    void builtChanged();
    void jumpChanged();
    void jumpAnimatedChanged();
    void jumpOpenChanged();
    void windowVisibleChanged();
    void livelyChanged();
    void updatedChanged();
    void loadsChanged();
    void badgesChanged();
    void missingChanged();

private Q_SLOTS:
    // The day's sources found something late: one more pass while the window is visible.
    void sourcesLate();

private:
    void showMissing(const QString &text);
    void setIndex(int index);
    void setBuilt(int low, int high);
    void narrow();
    void computeBadges();
    [[nodiscard]] int last() const { return count() - 1; }
    // The passes, while `again` is set. Holds the model through a QPointer across each wait:
    // a model gone meanwhile ends the run without writing.
    static QCoro::Task<void> runPasses(QPointer<DashboardModel> self);

    QList<DashboardPageEntry> m_pages;
    DashboardSources m_sources;
    SlideState m_slide;
    int m_index = -1;
    int m_builtLow = 0;
    int m_builtHigh = 0;
    int m_jump = 0;
    bool m_jumpAnimated = true;
    bool m_jumpOpen = false;
    bool m_windowVisible = true;
    bool m_lively = true;
    QDateTime m_updated;
    int m_loads = 0;
    QVariantMap m_badges;
    bool m_loading = false;
    bool m_again = false;
    bool m_force = false; // the next pass pulls the latest health forced
    bool m_inPageReload = false;
    QTimer m_narrowing;
    QTimer m_calming;
    QString m_missing;
    QTimer m_missingShown;
};

} // namespace mivel
