#include "shell/morningarea.h"

#include "morning/morningbrief.h"
#include "morning/morningmoney.h"
#include "morning/winddownrun.h"
#include "morning/movesuggestion.h"
#include "app/log.h"

#include <QPointer>
#include <QQmlEngine>
#include <QTimeZone>

namespace mivel {

MorningArea::MorningArea(Parts parts)
    : m_parts(std::move(parts))
    , m_window(std::make_unique<morning::MorningWindow>(m_parts.prepare, [this] { return services(); }))
    , m_endOfDay(std::make_unique<morning::EndOfDayWindow>(m_parts.prepare, [this] { return services(); }))
{
    if (m_parts.settings)
        m_yourDay = std::make_unique<morning::YourDayModel>(
            morning::YourDayModel::Parts{m_parts.settings, nullptr, m_parts.dayInput, m_parts.clock, m_parts.days,
                                         m_parts.ledger});
}

QList<AreaSettingsTab> MorningArea::settingsTabs() const
{
    if (!m_yourDay)
        return {};
    AreaSettingsTab tab{QStringLiteral("suggestions"), QStringLiteral("Suggestions"),
                        QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Morning/YourDaySettings.qml")), {}, {}};
    morning::YourDayModel *model = m_yourDay.get();
    tab.properties = [model](QObject *) -> QVariantMap {
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        return {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject *>(model))}};
    };
    tab.prepareEngine = m_parts.prepare;
    return {tab};
}

void MorningArea::useRegistry(const ToolRegistry &registry)
{
    m_registry = registry;
    if (!m_yourDay)
        return;
    const morning::MorningServices services = m_parts.services ? m_parts.services() : morning::MorningServices{};
    if (services.journal)
        m_yourDay->useRunner({registry, services.journal, services.undo});
}

morning::MorningServices MorningArea::services() const
{
    morning::MorningServices services = m_parts.services ? m_parts.services() : morning::MorningServices{};
    services.yourDay = m_yourDay.get();
    if (m_registry && services.journal && !services.windDown)
        services.windDown = [registry = *m_registry, journal = services.journal] {
            return morning::windDownThrough(registry, *journal);
        };
    return services;
}

MorningArea::~MorningArea() = default;

QList<AreaStep> MorningArea::steps()
{
    // "--show-brief-sample": the window on the sample brief, once the services run.
    return {AreaStep{QStringLiteral("brief sample"), AreaStep::When::Services, [this] {
                         if (m_shell && m_shell->arguments().contains(QStringLiteral("--show-brief-sample")))
                             openSample();
                     }}};
}

QList<AreaRoute> MorningArea::routes()
{
    return {AreaRoute{QStringLiteral("today"), [this](const QUrl &) { openToday(false); }}};
}

QList<AreaMenuItem> MorningArea::menuItems() const
{
    auto *self = const_cast<MorningArea *>(this);
    if (!m_parts.today)
        return {};
    AreaMenuItem item{QStringLiteral("Your Day"), [self] { self->openToday(false); }};
    item.place = AreaMenuItem::Place::Day;
    return {item};
}

QList<AreaNoticeRoute> MorningArea::noticeRoutes()
{
    QList<AreaNoticeRoute> routes;
    if (m_parts.today)
        routes << AreaNoticeRoute{QStringLiteral("mivel:plan-my-day"), [this] { openToday(true); }};
    if (m_parts.evening)
        routes << AreaNoticeRoute{QStringLiteral("mivel:recap"), [this] { openEndOfDay(); }};
    return routes;
}

void MorningArea::shutDown()
{
    m_context.reset();
    if (m_yourDay)
        m_yourDay->shutDown();
    if (m_parts.money)
        m_parts.money->shutDown();
    m_window->shutDown();
    m_endOfDay->shutDown();
}

void MorningArea::openToday(bool openPlan)
{
    if (!m_parts.today || !m_context)
        return;
    QCoro::connect(openBuilt(QPointer<QObject>(m_context.get()), this, false, openPlan), m_context.get(), [] {});
}

void MorningArea::openEndOfDay()
{
    if (!m_parts.evening || !m_context)
        return;
    QCoro::connect(openBuilt(QPointer<QObject>(m_context.get()), this, true, false), m_context.get(), [] {});
}

QCoro::Task<void> MorningArea::openBuilt(QPointer<QObject> context, MorningArea *self, bool evening, bool openPlan)
{
    const QDateTime now = self->m_parts.clock();
    QCoro::Task<morning::MorningBrief> building = evening ? self->m_parts.evening(now) : self->m_parts.today(now);
    const morning::MorningBrief day = co_await std::move(building);
    // The area shut down meanwhile: nothing opens.
    if (!context)
        co_return;
    // The recap looks back on the day it was asked on.
    if (evening) {
        if (self->m_context)
            self->m_endOfDay->showRecap(day, now.toTimeZone(TripClock::desktop().userZone()).date());
    } else
        self->show(day, openPlan, false);
}

QCoro::Task<std::optional<MorningArea::Scheduled>> MorningArea::scheduledBrief(MorningArea *area, SettingsStore *settings,
                                                                                QDateTime now, bool evening)
{
    if (!area || !area->m_context)
        co_return std::nullopt;
    const QPointer<QObject> alive(area->m_context.get());
    // Copied before the wait: the area may go meanwhile.
    const std::function<QCoro::Task<morning::MorningBrief>(QDateTime)> build = evening ? area->m_parts.evening : area->m_parts.today;
    if (!build)
        co_return std::nullopt;
    QCoro::Task<morning::MorningBrief> building = build(now);
    morning::MorningBrief day = co_await std::move(building);
    if (!alive)
        co_return std::nullopt;
    // With "coach.auto" on, the morning brief books the day's movement on its own.
    if (!evening && settings && area->m_parts.services) {
        const morning::MorningServices services = area->m_parts.services();
        const auto booked = morning::bookOnItsOwn(day.move, *settings, services.bookMove, services.activity, now,
                                                  TripClock::desktop());
        if (!booked)
            logLine(QStringLiteral("The day's movement wasn't booked on its own: ") + booked.error());
    }
    Scheduled scheduled;
    scheduled.day = day;
    scheduled.show = [alive, area, day](bool speak) {
        if (!alive)
            return;
        if (day.brief.evening)
            area->showEvening(day);
        else
            area->show(day, false, speak);
    };
    co_return scheduled;
}

void MorningArea::showEvening(const morning::MorningBrief &evening)
{
    if (m_context)
        m_endOfDay->show(evening);
}

void MorningArea::openSample()
{
    show(morning::sampleBrief(m_parts.clock(), QTimeZone::systemTimeZone()), false, false);
}

void MorningArea::show(const morning::MorningBrief &day, bool openPlan, bool speak)
{
    if (!m_context)
        return;
    m_window->show(day, openPlan);
    if (speak)
        if (morning::MorningModel *card = m_window->card())
            card->toggleSpeaking();
}

} // namespace mivel
