#include "shell/workarea.h"

#include "work/agentlog.h"
#include "work/qml/workviews.h"

#include <QUrl>

namespace mivel {
namespace {

const QUrl kPage(QStringLiteral("qrc:/qt/qml/Mivel/Work/WorkPage.qml"));

} // namespace

WorkArea::WorkArea(Parts parts)
    : m_parts(std::move(parts))
{
    if (m_parts.settings && m_parts.agents.list && m_parts.agents.follow) {
        m_recorder = std::make_unique<QObject>();
        m_seen = m_parts.agents.list();
        m_parts.agents.follow(m_recorder.get(), [this] { recordRuns(); });
    }
}

void WorkArea::recordRuns()
{
    const QList<AgentProcess> now = m_parts.agents.list();
    QList<AgentProcess> gone;
    for (const AgentProcess &agent : work::goneAgents(m_seen, now))
        if (agent.kind != QLatin1String("Mivel"))
            gone << agent;
    m_seen = now;
    work::recordRuns(*m_parts.settings, gone, m_parts.clock ? m_parts.clock() : QDateTime::currentDateTimeUtc());
}

WorkArea::~WorkArea()
{
    shutDown();
}

QList<work::WorkPage *> WorkArea::pages() const
{
    QList<work::WorkPage *> alive;
    for (const QPointer<work::WorkPage> &page : std::as_const(m_pages))
        if (page)
            alive << page.data();
    return alive;
}

QList<AreaDashboardPage> WorkArea::dashboardPages() const
{
    auto *self = const_cast<WorkArea *>(this);
    AreaDashboardPage page;
    page.section = QStringLiteral("work");
    page.page = kPage;
    page.properties = [self](QObject *owner) -> QVariantMap {
        auto *model = new work::WorkPage(self->m_parts, owner);
        self->m_pages.removeAll(nullptr);
        self->m_pages << model;
        model->reload();
        return {{QStringLiteral("work"), QVariant::fromValue<QObject *>(model)}};
    };
    page.prepareEngine = [](QQmlEngine &engine) { work::prepareWorkPage(engine); };
    page.reload = [self] {
        if (self->m_shutDown)
            return;
        for (work::WorkPage *model : self->pages())
            model->reload();
    };
    page.reloading = [self] {
        for (work::WorkPage *model : self->pages())
            if (model->reloading())
                return true;
        return false;
    };
    // The coding agents waiting for the user, as the monitor has them now.
    page.badge = [self] {
        if (!self->m_parts.agents.list)
            return 0;
        int waiting = 0;
        for (const AgentProcess &agent : self->m_parts.agents.list())
            if (!agent.isWorking() && agent.kind != QLatin1String("Mivel"))
                ++waiting;
        return waiting;
    };
    return {page};
}

void WorkArea::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_recorder.reset(); // no more recording
    for (work::WorkPage *model : pages())
        model->waitForWork();
}

} // namespace mivel
