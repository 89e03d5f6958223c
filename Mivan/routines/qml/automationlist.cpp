#include "automationlist.h"

#include "agent/panel/panelstate.h"
#include "app/undojournal.h"
#include "routines/automationtools.h"
#include "routines/mode.h"
#include "routines/modestore.h"
#include "routines/routineexecution.h"
#include "routines/routines.h"

#include <QSet>

#include <memory>

namespace mivel {

namespace {

AutomationListServices &shared()
{
    static AutomationListServices services;
    return services;
}

// The lists alive, told when the services come.
QSet<AutomationList *> &alive()
{
    static QSet<AutomationList *> lists;
    return lists;
}

QString quoted(const QString &text)
{
    return QChar(0x201C) + text + QChar(0x201D);
}

} // namespace

AutomationList::AutomationList(QObject *parent)
    : QObject(parent)
{
    alive().insert(this);
    reload();
}

AutomationList::~AutomationList()
{
    alive().remove(this);
    for (const QMetaObject::Connection &c : std::as_const(m_heard))
        disconnect(c);
}

void AutomationList::use(AutomationListServices services)
{
    shared() = std::move(services);
    for (AutomationList *list : std::as_const(alive()))
        list->reload();
}

bool AutomationList::available() const
{
    return shared().routines != nullptr;
}

QString AutomationList::ranText(const std::optional<QDateTime> &lastRun, const QDateTime &now, const QTimeZone &zone,
                                const QLocale &locale)
{
    if (!lastRun || !lastRun->isValid())
        return QStringLiteral("Never run");
    const qint64 seconds = lastRun->secsTo(now);
    if (seconds < 60)
        return QStringLiteral("Ran just now");
    if (seconds < 3600) {
        const qint64 minutes = seconds / 60;
        return minutes == 1 ? QStringLiteral("Ran a minute ago") : QStringLiteral("Ran %1 minutes ago").arg(minutes);
    }
    const QDate day = lastRun->toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    const qint64 days = day.daysTo(today);
    if (days == 0) {
        const qint64 hours = seconds / 3600;
        return hours == 1 ? QStringLiteral("Ran an hour ago") : QStringLiteral("Ran %1 hours ago").arg(hours);
    }
    if (days == 1)
        return QStringLiteral("Ran yesterday");
    if (days < 7)
        return QStringLiteral("Ran %1 days ago").arg(days);
    return QStringLiteral("Ran on ") + locale.toString(day, QLocale::ShortFormat);
}

void AutomationList::reload()
{
    const AutomationListServices &s = shared();
    // Heard once: the runs starting and ending change what the rows say.
    for (const QMetaObject::Connection &c : std::as_const(m_heard))
        disconnect(c);
    m_heard.clear();
    if (RoutineRunner *runner = s.runner.data()) {
        m_heard << connect(runner, &RoutineRunner::runStarted, this, &AutomationList::reload, Qt::QueuedConnection);
        m_heard << connect(runner, &RoutineRunner::runFinished, this, &AutomationList::reload, Qt::QueuedConnection);
    }
    if (ModeStore *modes = s.modes.data())
        m_heard << connect(modes, &ModeStore::changed, this, &AutomationList::reload, Qt::QueuedConnection);

    QVariantList automations;
    if (s.routines) {
        const QDateTime now = s.clock();
        const std::optional<QUuid> running = s.runner ? s.runner->current() : std::nullopt;
        // The last kept run of each routine.
        QHash<QUuid, RoutineRun> last;
        for (const RoutineRun &run : s.routines->runs())
            last.insert(run.routineID, run);
        for (const Routine &r : s.routines->routines()) {
            const auto ran = last.constFind(r.id);
            automations << QVariantMap{
                {QStringLiteral("id"), r.id.toString(QUuid::WithoutBraces)},
                {QStringLiteral("name"), r.name},
                {QStringLiteral("when"), whenText(r.trigger, now, Calendar{s.zone, QLocale()})},
                {QStringLiteral("symbol"), triggerSymbol(r.trigger.kind)},
                {QStringLiteral("enabled"), r.enabled},
                {QStringLiteral("builtIn"), r.builtIn.has_value()},
                {QStringLiteral("running"), running == r.id},
                {QStringLiteral("ran"), ranText(r.lastRun, now, s.zone)},
                {QStringLiteral("failed"), ran != last.constEnd() && ran->status == QLatin1String("failed")},
            };
        }
    }
    QVariantList modes;
    if (ModeStore *store = s.modes.data())
        for (const Mode &mode : store->list()) {
            QStringList steps;
            for (const ModeStep &step : mode.steps)
                steps << stepText(step.tool, step.argsJSON);
            modes << QVariantMap{{QStringLiteral("id"), mode.id.toString(QUuid::WithoutBraces)},
                                 {QStringLiteral("name"), mode.name},
                                 {QStringLiteral("symbol"), mode.symbol},
                                 {QStringLiteral("steps"), steps.join(QStringLiteral(" \u00B7 "))}};
        }
    if (automations != m_automations || modes != m_modes) {
        m_automations = automations;
        m_modes = modes;
        Q_EMIT changed();
    }
}

std::optional<Routine> AutomationList::routine(const QString &id) const
{
    const QUuid uuid = QUuid::fromString(id);
    if (!shared().routines || uuid.isNull())
        return std::nullopt;
    for (const Routine &r : shared().routines->routines())
        if (r.id == uuid)
            return r;
    return std::nullopt;
}

void AutomationList::say(const QString &text, std::optional<QUuid> undo, bool failed)
{
    if (text == m_message && undo == m_undo && failed == m_failed)
        return;
    m_message = text;
    m_undo = undo;
    m_failed = failed;
    Q_EMIT messageChanged();
}

void AutomationList::dismissMessage()
{
    say(QString());
}

void AutomationList::setEnabled(const QString &id, bool enabled)
{
    std::optional<Routine> r = routine(id);
    if (!r || r->enabled == enabled)
        return;
    r->enabled = enabled;
    const std::expected<void, QString> saved = shared().routines->upsert(*r);
    if (!saved)
        fail(saved.error());
    reload();
}

void AutomationList::runNow(const QString &id, QObject *panelState)
{
    const std::optional<Routine> r = routine(id);
    RoutineRunner *runner = shared().runner.data();
    if (!r)
        return;
    if (!runner) {
        fail(QStringLiteral("Automations can't run in this build."));
        return;
    }
    if (!runner->enqueue(*r, QStringLiteral("Run by hand"))) {
        fail(QStringLiteral("%1 is already running or waiting to run.").arg(quoted(r->name)));
        return;
    }
    say(QString());
    reload();
    // The panel shows this run as it goes, and what the agent said when it ends.
    auto *state = qobject_cast<PanelState *>(panelState);
    if (!state)
        return;
    state->startRun(r->name);
    auto heard = std::make_shared<QMetaObject::Connection>();
    *heard = connect(runner, &RoutineRunner::runFinished, state,
                     [heard, state = QPointer<PanelState>(state), ticket = state->runTicket(), routine = r->id](
                         const RoutineRun &run) {
                         if (run.routineID != routine)
                             return;
                         QObject::disconnect(*heard);
                         if (state)
                             state->setRunNews(ticket, true, run.status != QLatin1String("done"), run.summary);
                     });
}

void AutomationList::remove(const QString &id)
{
    const std::optional<Routine> r = routine(id);
    if (!r || r->builtIn)
        return;
    const std::expected<void, QString> removed = shared().routines->remove(r->id);
    if (!removed) {
        fail(removed.error());
        return;
    }
    std::optional<QUuid> entry;
    const auto bytes = json::encode(*r);
    if (UndoJournal *journal = shared().journal; journal && bytes) {
        const UndoJournal::Record record{QString::fromLatin1(kAutomationUndoStore), r->id.toString(QUuid::WithoutBraces),
                                         QString::fromUtf8(*bytes)};
        entry = journal->recordRecords(QStringLiteral("Deleted the automation ") + r->name, {record});
    }
    say(QStringLiteral("Deleted %1.").arg(quoted(r->name)), shared().undo && entry ? entry : std::nullopt);
    reload();
}

void AutomationList::undo()
{
    if (!m_undo)
        return;
    const QUuid entry = *m_undo;
    say(QString());
    QCoro::connect(undoEntry(entry), this, [] {});
}

QCoro::Task<void> AutomationList::undoEntry(QUuid entry)
{
    QPointer<AutomationList> self(this);
    auto undo = shared().undo;
    QCoro::Task<std::optional<QString>> undoing = undo(entry);
    const std::optional<QString> problem = co_await std::move(undoing);
    if (!self)
        co_return;
    if (problem)
        fail(*problem);
    reload();
}

void AutomationList::runMode(const QString &id)
{
    const QUuid uuid = QUuid::fromString(id);
    if (!uuid.isNull() && shared().runMode)
        shared().runMode(uuid);
}

} // namespace mivel
