#include "brief/briefpromiserow.h"

#include <QPointer>

namespace mivel::brief {

BriefPromiseRowModel::BriefPromiseRowModel(Promise promise, BriefPromiseRowServices services, QObject *parent)
    : QObject(parent)
    , m_promise(std::move(promise))
    , m_services(std::move(services))
{
    Q_ASSERT(m_services.marks);
    m_sourceLine = brief::sourceLine(m_promise, m_services.now());
    m_saidLine = brief::saidLine(m_promise, m_services.now());
    m_sampleTimer.setSingleShot(true);
    m_sampleTimer.setInterval(m_services.sampleOpenAfter);
    connect(&m_sampleTimer, &QTimer::timeout, this, [this] {
        if (!m_open) {
            m_open = true;
            Q_EMIT openChanged();
        }
    });
}

QString BriefPromiseRowModel::mainText() const
{
    return brief::mainText(m_promise);
}

QString BriefPromiseRowModel::replyLine() const
{
    return brief::replyLine(m_promise).value_or(QString());
}

QString BriefPromiseRowModel::sourceLine() const
{
    return m_sourceLine;
}

QString BriefPromiseRowModel::saidLine() const
{
    return m_saidLine;
}

void BriefPromiseRowModel::refresh()
{
    const QDateTime now = m_services.now();
    const QString line = brief::sourceLine(m_promise, now);
    const QString said = brief::saidLine(m_promise, now);
    if (line != m_sourceLine || said != m_saidLine) {
        m_sourceLine = line;
        m_saidLine = said;
        Q_EMIT sourceLineChanged();
    }
}

QString BriefPromiseRowModel::undoTitle(const QString &main, bool notNeeded)
{
    return main + QStringLiteral(" — ") + (notNeeded ? QStringLiteral("not needed") : QStringLiteral("done"));
}

void BriefPromiseRowModel::setGone(bool gone, bool animated)
{
    if (m_animateGone != animated) {
        m_animateGone = animated;
        Q_EMIT animateGoneChanged();
    }
    if (m_gone != gone) {
        m_gone = gone;
        Q_EMIT goneChanged();
    }
}

void BriefPromiseRowModel::settle(bool notNeeded)
{
    // A hidden row has nothing to settle (a second click while it leaves).
    if (m_gone || !m_services.marks)
        return;
    std::expected<std::function<void()>, QString> marked = m_services.marks->mark(m_promise, notNeeded);
    if (!marked) {
        // Nothing was kept: the row stays and says so.
        m_problem = marked.error();
        Q_EMIT problemChanged();
        return;
    }
    if (!m_problem.isEmpty()) {
        m_problem.clear();
        Q_EMIT problemChanged();
    }
    std::function<void()> unmark = std::move(*marked);
    setGone(true, true);
    if (m_services.settled) {
        Undoable offer;
        offer.title = undoTitle(mainText(), notNeeded);
        // The offer may outlive the row (the owner keeps it in its bar): it holds the undo and
        // brings back only a row that still exists.
        QPointer<BriefPromiseRowModel> row(this);
        offer.run = [unmark, row]() -> std::expected<void, QString> {
            if (unmark)
                unmark();
            if (row)
                row->setGone(false, false);
            return {};
        };
        m_services.settled(std::move(offer));
    }
    if (m_services.reloadDashboard)
        m_services.reloadDashboard();
}

void BriefPromiseRowModel::cardSettled()
{
    setGone(true, true);
}

void BriefPromiseRowModel::toggleOpen()
{
    m_sampleTimer.stop();
    m_open = !m_open;
    Q_EMIT openChanged();
}

void BriefPromiseRowModel::cameIntoView()
{
    if (m_open || m_sampleTimer.isActive())
        return;
    if (!m_services.arguments.contains(QStringLiteral("--show-brief-sample")))
        return;
    if (!m_promise.source.endsWith(QStringLiteral("(sample)")))
        return;
    m_sampleTimer.start();
}

} // namespace mivel::brief
