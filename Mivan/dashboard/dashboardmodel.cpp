#include "dashboard/dashboardmodel.h"

#include "platform/signalwait.h"

#include <algorithm>
#include <utility>
#include <cmath>

namespace mivel {

namespace {
using namespace std::chrono_literals;
constexpr auto kPageWaitTick = 50ms;
constexpr int kPageWaitTicks = 1200; // a minute
} // namespace

void SlideState::setPosition(double position)
{
    if (!std::isnan(position) && !std::isnan(m_position) && position == m_position)
        return;
    m_position = position;
    Q_EMIT positionChanged();
}

DashboardModel::DashboardModel(QList<DashboardPageEntry> pages, DashboardSources sources, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources))
{
    // One page per section, in the sections' order; the first area to bring one keeps it.
    for (DashboardSection section : allDashboardSections()) {
        for (const DashboardPageEntry &page : pages) {
            if (page.section == section) {
                m_pages.append(page);
                break;
            }
        }
    }
    m_index = m_pages.isEmpty() ? -1 : 0;
    m_builtLow = 0;
    m_builtHigh = std::min(1, last());
    if (QObject *today = m_sources.today.data(); today && today->metaObject()->indexOfSignal("reloadWanted()") >= 0)
        connect(today, SIGNAL(reloadWanted()), this, SLOT(sourcesLate()));
    m_missingShown.setSingleShot(true);
    m_missingShown.setInterval(8000);
    connect(&m_missingShown, &QTimer::timeout, this, &DashboardModel::clearMissing);
    m_narrowing.setSingleShot(true);
    m_narrowing.setInterval(kNarrowAfterMs);
    connect(&m_narrowing, &QTimer::timeout, this, &DashboardModel::narrow);
    m_calming.setSingleShot(true);
    m_calming.setInterval(kCalmAfterMs);
    connect(&m_calming, &QTimer::timeout, this, [this] {
        if (m_lively) {
            m_lively = false;
            Q_EMIT livelyChanged();
        }
    });
}

DashboardModel::~DashboardModel() = default;

void DashboardModel::sourcesLate()
{
    if (m_windowVisible)
        reload();
}

QVariantList DashboardModel::pageRows() const
{
    QVariantList rows;
    for (const DashboardPageEntry &page : m_pages) {
        rows.append(QVariantMap{
            {QStringLiteral("section"), dashboardSectionName(page.section)},
            {QStringLiteral("title"), dashboardSectionTitle(page.section)},
            {QStringLiteral("subtitle"), dashboardSectionSubtitle(page.section)},
            {QStringLiteral("tint"), dashboardSectionTint(page.section)},
            {QStringLiteral("key"), int(allDashboardSections().indexOf(page.section)) + 1},
        });
    }
    return rows;
}

std::optional<int> DashboardModel::indexOf(DashboardSection section) const
{
    for (int i = 0; i < count(); ++i)
        if (m_pages[i].section == section)
            return i;
    return std::nullopt;
}

std::optional<DashboardSection> DashboardModel::section() const
{
    if (m_index < 0 || m_index >= count())
        return std::nullopt;
    return m_pages[m_index].section;
}

QString DashboardModel::sectionName() const
{
    const std::optional<DashboardSection> shown = section();
    return shown ? dashboardSectionName(*shown) : QString();
}

QString DashboardModel::title() const
{
    const std::optional<DashboardSection> shown = section();
    if (!shown || *shown == DashboardSection::Today)
        return QStringLiteral("Mivel");
    return dashboardSectionTitle(*shown);
}

void DashboardModel::setJumpOpen(bool open)
{
    if (open == m_jumpOpen)
        return;
    m_jumpOpen = open;
    Q_EMIT jumpOpenChanged();
}

void DashboardModel::setWindowVisible(bool visible)
{
    if (visible == m_windowVisible)
        return;
    m_windowVisible = visible;
    Q_EMIT windowVisibleChanged();
}

void DashboardModel::select(DashboardSection section, bool animated)
{
    if (const std::optional<int> at = indexOf(section)) {
        clearMissing();
        selectIndex(*at, animated);
    }
}

void DashboardModel::tellMissing(DashboardSection section)
{
    showMissing(QStringLiteral("The %1 page isn't in Mivel yet.").arg(dashboardSectionTitle(section)));
}

void DashboardModel::tellUnknownPage(const QString &word)
{
    showMissing(QStringLiteral("Mivel has no page called \u201C%1\u201D, so here is Today.").arg(word.left(60)));
}

void DashboardModel::showMissing(const QString &text)
{
    m_missingShown.start();
    if (text == m_missing)
        return;
    m_missing = text;
    Q_EMIT missingChanged();
}

void DashboardModel::clearMissing()
{
    m_missingShown.stop();
    if (m_missing.isEmpty())
        return;
    m_missing.clear();
    Q_EMIT missingChanged();
}

void DashboardModel::select(const QString &section, bool animated)
{
    if (const std::optional<DashboardSection> named = dashboardSectionNamed(section))
        select(*named, animated);
}

void DashboardModel::selectIndex(int index, bool animated)
{
    if (index < 0 || index > last())
        return;
    const int from = std::max(m_index, 0);
    widenBuilt(from, index);
    wake();
    if (animated != m_jumpAnimated) {
        m_jumpAnimated = animated;
        Q_EMIT jumpAnimatedChanged();
    }
    const bool same = index == m_index;
    setIndex(index);
    if (same) {
        ++m_jump;
        Q_EMIT jumpChanged();
    }
}

void DashboardModel::selectKey(int number)
{
    const QList<DashboardSection> &all = allDashboardSections();
    if (number < 1 || number > all.size())
        return;
    select(all[number - 1], true);
}

void DashboardModel::step(int offset)
{
    if (count() == 0)
        return;
    const int at = std::clamp(std::max(m_index, 0) + offset, 0, last());
    selectIndex(at, true);
}

void DashboardModel::settle(int index)
{
    if (index < 0 || index > last() || index == m_index)
        return;
    setIndex(index);
    widenBuilt(index, index);
    wake();
}

void DashboardModel::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    Q_EMIT sectionChanged();
}

void DashboardModel::widenBuilt(int a, int b)
{
    if (count() == 0)
        return;
    const int low = std::max(std::min(a, b) - 1, 0);
    const int high = std::min(std::max(a, b) + 1, last());
    setBuilt(std::min(m_builtLow, low), std::max(m_builtHigh, high));
    // A newer move replaces the pending narrowing.
    m_narrowing.start();
}

void DashboardModel::narrow()
{
    const int at = std::max(m_index, 0);
    setBuilt(std::max(at - 1, 0), std::min(at + 1, last()));
}

void DashboardModel::setBuilt(int low, int high)
{
    if (low == m_builtLow && high == m_builtHigh)
        return;
    m_builtLow = low;
    m_builtHigh = high;
    Q_EMIT builtChanged();
}

void DashboardModel::wake()
{
    if (!m_lively) {
        m_lively = true;
        Q_EMIT livelyChanged();
    }
    m_calming.start();
}

void DashboardModel::setDelays(int narrowMs, int calmMs)
{
    m_narrowing.setInterval(narrowMs);
    m_calming.setInterval(calmMs);
}

void DashboardModel::reload(bool force)
{
    // The pages' own reloads run inside the pass, so requests that coalesce skip them too.
    // A request made by a page's own reload is the pass's own doing: it makes no other pass.
    if (m_inPageReload)
        return;
    m_force = m_force || force;
    if (m_loading) {
        m_again = true;
        return;
    }
    m_loading = true;
    runPasses(QPointer<DashboardModel>(this));
}

QCoro::Task<void> DashboardModel::runPasses(QPointer<DashboardModel> self)
{
    do {
        self->m_again = false;
        self->m_inPageReload = true;
        for (const DashboardPageEntry &page : self->m_pages)
            if (page.reload)
                page.reload();
        self->m_inPageReload = false;
        // The health pull and the day's load run side by side (each task starts as it is made).
        const bool force = std::exchange(self->m_force, false);
        std::optional<QCoro::Task<void>> pulling;
        if (self->m_sources.pull) {
            std::function<QCoro::Task<void>(bool)> pull = self->m_sources.pull;
            pulling.emplace(pull(force));
        }
        if (self->m_sources.load) {
            std::function<QCoro::Task<void>()> load = self->m_sources.load;
            QCoro::Task<void> loading = load();
            co_await loading;
            // The window (and the model with it) went while the loaders ran: write nothing.
            if (!self)
                co_return;
        }
        if (pulling) {
            co_await std::move(*pulling);
            if (!self)
                co_return;
        }
        // A page reads its data after its reload returns: "Updated" waits until it has (at most
        // a minute, so a page that never says doesn't hold the footer for good).
        for (int waited = 0; waited < kPageWaitTicks; ++waited) {
            bool reading = false;
            for (const DashboardPageEntry &page : self->m_pages)
                if (page.reloading && page.reloading())
                    reading = true;
            if (!reading)
                break;
            co_await sleepFor(kPageWaitTick);
            if (!self)
                co_return;
        }
        self->m_updated = QDateTime::currentDateTime();
        Q_EMIT self->updatedChanged();
        self->computeBadges();
        ++self->m_loads;
        Q_EMIT self->loadsChanged();
    } while (self && self->m_again);
    if (self)
        self->m_loading = false;
}

void DashboardModel::computeBadges()
{
    QVariantMap badges;
    for (const DashboardPageEntry &page : m_pages) {
        if (!page.badge)
            continue;
        const int n = page.badge();
        if (n <= 0)
            continue;
        // Travel warnings are alerts; the other counts are plain.
        badges.insert(dashboardSectionName(page.section),
                      QVariantMap{{QStringLiteral("count"), n},
                                  {QStringLiteral("alert"), page.section == DashboardSection::Trips}});
    }
    if (badges == m_badges)
        return;
    m_badges = badges;
    Q_EMIT badgesChanged();
}

} // namespace mivel
