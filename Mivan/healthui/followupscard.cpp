#include "healthui/followupscard.h"

#include "app/skeletondate.h"

#include "app/clocktext.h"
#include "app/lifeswitches.h"
#include "app/settingsstore.h"

#include "healthstore/healthstore.h"
#include "money/subscriptioncard.h"

#include <QPointer>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace mivel::health {

namespace {
constexpr int kAppointmentRows = 4;
} // namespace

FollowUpsCardModel::FollowUpsCardModel(Services services, QObject *parent)
    : QObject(parent)
    , m_s(std::move(services))
{
    if (m_s.settings)
        connect(m_s.settings, &SettingsStore::changed, this, [this](const QString &key) {
            if (key == lifeFeatureKey(LifeFeature::FollowUps))
                Q_EMIT onChanged();
        });
    reload();
}

bool FollowUpsCardModel::on() const
{
    return !m_s.settings || isLifeFeatureOn(*m_s.settings, LifeFeature::FollowUps);
}

FollowUpsCardModel::~FollowUpsCardModel()
{
    waitForWork();
}

void FollowUpsCardModel::waitForWork()
{
    for (QFuture<void> &f : m_work)
        f.waitForFinished();
    m_work.clear();
}

void FollowUpsCardModel::reload()
{
    const QDateTime now = m_s.now();
    QVariantList appointments;
    if (m_s.appointments) {
        const std::vector<Appointment> ahead = m_s.appointments->upcoming(now, m_s.zone);
        for (std::size_t i = 0; i < ahead.size() && int(i) < kAppointmentRows; ++i) {
            const Appointment &a = ahead[i];
            const QDateTime local = a.when.toTimeZone(m_s.zone);
            QString subtitle = formattedDay(local.date(), DayForm::LongWeekdayDayMonth, m_s.locale);
            if (a.isTimed())
                subtitle += QStringLiteral(" at ") + clockText(local.time(), m_s.locale);
            appointments << QVariantMap{{QStringLiteral("id"), a.id.toString(QUuid::WithoutBraces)},
                                        {QStringLiteral("title"), a.title},
                                        {QStringLiteral("subtitle"), subtitle},
                                        {QStringLiteral("symbol"), QStringLiteral("calendar")}};
        }
    }
    QVariantList checkups;
    if (m_s.checkups) {
        for (const Checkup &c : m_s.checkups->checkups()) {
            const CheckupKind *table = checkupKind(c.kind);
            QString subtitle;
            if (!c.on)
                subtitle = QStringLiteral("Not followed");
            else if (const std::optional<QDateTime> due = c.nextDue(m_s.zone))
                subtitle = QStringLiteral("Next around ") + monthYear(*due, m_s.zone, m_s.locale);
            else
                subtitle = QStringLiteral("Mark your last visit");
            checkups << QVariantMap{{QStringLiteral("kind"), c.kind},
                                    {QStringLiteral("title"), table ? QString::fromLatin1(table->title) : c.kind},
                                    {QStringLiteral("subtitle"), subtitle},
                                    {QStringLiteral("symbol"), table ? QString::fromLatin1(table->symbol) : QString()},
                                    {QStringLiteral("on"), c.on}};
        }
    }
    QVariantList packs;
    if (m_s.store) {
        const HealthData data = m_s.store().data();
        for (const Supplement &s : data.supplements) {
            if (!s.packSize || s.stopped)
                continue;
            const std::optional<QDateTime> out = packRunsOut(s, data.supplements, data.logs, now);
            packs << QVariantMap{
                {QStringLiteral("id"), s.id.toString(QUuid::WithoutBraces)},
                {QStringLiteral("title"), s.name},
                {QStringLiteral("subtitle"), out ? QStringLiteral("Runs out ") + relativeDaysText(*out, now, m_s.zone)
                                                 : QStringLiteral("Pack size set")},
                {QStringLiteral("symbol"), s.medicine.value_or(false) ? QStringLiteral("pills.fill")
                                                                      : QStringLiteral("capsule.fill")}};
        }
    }
    const bool differs = appointments != m_appointments || checkups != m_checkups || packs != m_packs;
    m_appointments = std::move(appointments);
    m_checkups = std::move(checkups);
    m_packs = std::move(packs);
    if (differs)
        Q_EMIT changed();
}

void FollowUpsCardModel::setMessage(const QString &message, bool failed)
{
    if (message == m_message && failed == m_failed)
        return;
    m_message = message;
    m_failed = failed;
    Q_EMIT messageChanged();
}

void FollowUpsCardModel::changedStores()
{
    ++m_changes;
    const QVariantList before = m_appointments + m_checkups + m_packs;
    reload();
    if (before == m_appointments + m_checkups + m_packs)
        Q_EMIT changed(); // `changes` moved even when the rows read the same
}

template<class Work, class Done>
void FollowUpsCardModel::runOffMain(Work work, Done done)
{
    m_work.removeIf([](const QFuture<void> &f) { return f.isFinished(); });
    ++m_working;
    Q_EMIT workingChanged();
    QPointer<FollowUpsCardModel> self(this);
    auto result = std::make_shared<decltype(work())>();
    QFuture<void> running = QtConcurrent::run([work = std::move(work), result] { *result = work(); });
    // The worker's own future is the one waited for: its continuation runs on this thread.
    m_work << running;
    (void)running.then(this, [self, result, done = std::move(done)] {
        if (!self)
            return;
        --self->m_working;
        Q_EMIT self->workingChanged();
        done(*result);
    });
}

void FollowUpsCardModel::addToCalendar(const QString &id)
{
    if (!m_s.appointments || !m_s.settings)
        return;
    const QUuid wanted = QUuid::fromString(id);
    std::optional<Appointment> found;
    for (const Appointment &a : m_s.appointments->list())
        if (a.id == wanted)
            found = a;
    if (!found) {
        setMessage(QStringLiteral("That appointment is no longer kept."), true);
        return;
    }
    Appointments *appointments = m_s.appointments;
    const SettingsStore *settings = m_s.settings;
    const QTimeZone zone = m_s.zone;
    const Appointment a = *found;
    runOffMain([appointments, settings, zone, a] { return addAppointmentToCalendar(*appointments, a, *settings, zone); },
               [this, title = a.title](const std::expected<CalendarAdd, QString> &added) {
                   if (!added)
                       setMessage(added.error(), true);
                   else if (added->already)
                       setMessage(title + QStringLiteral(" is already in your calendar."));
                   else
                       setMessage(title + QStringLiteral(" is in your calendar."));
               });
}

void FollowUpsCardModel::markVisit(const QString &kind)
{
    if (!m_s.checkups)
        return;
    const std::expected<bool, QString> marked = m_s.checkups->markVisit(kind, m_s.now());
    if (!marked)
        setMessage(QStringLiteral("Couldn't save the visit: %1").arg(marked.error()), true);
    changedStores();
}

void FollowUpsCardModel::setFollowing(const QString &kind, bool on)
{
    if (!m_s.checkups)
        return;
    const std::expected<void, QString> set = m_s.checkups->setFollowing(kind, on);
    if (!set)
        setMessage(QStringLiteral("Couldn't save the check-up: %1").arg(set.error()), true);
    changedStores();
}

void FollowUpsCardModel::newPack(const QString &id)
{
    if (!m_s.store)
        return;
    const QUuid wanted = QUuid::fromString(id);
    const QDateTime now = m_s.now();
    std::function<HealthStore &()> store = m_s.store;
    runOffMain([store, wanted, now] { return startNewPack(store(), wanted, now); },
               [this](const std::expected<void, QString> &started) {
                   if (!started)
                       setMessage(started.error(), true);
                   changedStores();
               });
}

} // namespace mivel::health
