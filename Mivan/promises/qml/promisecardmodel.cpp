#include "promisecardmodel.h"

#include "app/futurewatch.h"
#include "app/log.h"
#include "app/skeletondate.h"
#include "memory/insights/relativedaytime.h"
#include "promises/promisepayload.h"
#include "signals/signalviews.h"

#include <QJsonObject>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace mivel {

namespace {

PromiseCardServices &shared()
{
    static PromiseCardServices services;
    return services;
}

QString upperFirst(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const bool pair = text.at(0).isHighSurrogate() && text.size() > 1;
    return text.left(pair ? 2 : 1).toUpper();
}

} // namespace

PromiseCardModel::PromiseCardModel(QObject *parent)
    : QObject(parent)
{
}

void PromiseCardModel::setServices(PromiseCardServices services)
{
    shared() = std::move(services);
}

const PromiseCardServices &PromiseCardModel::services()
{
    return shared();
}

void PromiseCardModel::setValue(const QVariant &value)
{
    m_value = value;
    // A promise row hands its promise as it is; a chat's card carries the stored value.
    if (value.metaType() == QMetaType::fromType<brief::Promise>())
        m_promise = value.value<brief::Promise>();
    else
        m_promise = promises::promiseFromPayload(QJsonObject::fromVariantMap(value.toMap()));
    emit valueChanged();
}

QString PromiseCardModel::initial() const
{
    if (!m_promise)
        return QString();
    if (!m_promise->to.isEmpty())
        return upperFirst(m_promise->to);
    if (!m_promise->app.isEmpty())
        return upperFirst(m_promise->app);
    return QStringLiteral("•");
}

QString PromiseCardModel::title() const
{
    if (!m_promise)
        return QString();
    return m_promise->to.isEmpty() ? QStringLiteral("Your promise") : m_promise->to;
}

QString PromiseCardModel::subtitle() const
{
    if (!m_promise)
        return QString();
    const LocalClock &clock = services().clock;
    QStringList parts;
    if (!m_promise->app.isEmpty())
        parts << m_promise->app;
    const QString when = relativeDayTime(m_promise->at, clock.current(), clock.locale, clock.zone, clock.hourCycle());
    if (!when.isEmpty())
        parts << when;
    return parts.join(QStringLiteral(" · "));
}

QString PromiseCardModel::said() const
{
    return m_promise ? abbreviatedDateTimeText(m_promise->at, services().clock) : QString();
}

QString PromiseCardModel::where() const
{
    return m_promise ? m_promise->source : QString();
}

QString PromiseCardModel::dueFact() const
{
    if (!m_promise || !m_promise->due || !m_promise->due->isValid())
        return QString();
    const LocalClock &clock = services().clock;
    const QDateTime local = m_promise->due->toTimeZone(clock.zone);
    if (local.time().hour() == 0 && local.time().minute() == 0)
        return mediumDayText(local.date(), clock.locale);
    return abbreviatedDateTimeText(*m_promise->due, clock);
}

QString PromiseCardModel::taskLine() const
{
    return m_promise ? brief::mainText(*m_promise) : QString();
}

QString PromiseCardModel::ownWords() const
{
    if (!m_promise || taskLine() == m_promise->text)
        return QString();
    return QStringLiteral("In your words: \u201C") + m_promise->text + QStringLiteral("\u201D");
}

QString PromiseCardModel::replyLine() const
{
    if (!m_promise || !m_promise->reply)
        return QString();
    return (m_promise->to.isEmpty() ? QStringLiteral("They") : m_promise->to) + QStringLiteral(" replied: ")
           + *m_promise->reply;
}

QString PromiseCardModel::dueLine() const
{
    if (!m_promise)
        return QString();
    const QString tail = m_promise->app.isEmpty() ? QString() : QStringLiteral(" · from ") + m_promise->app;
    if (!m_promise->due || !m_promise->due->isValid())
        return QStringLiteral("No date given") + tail;
    const LocalClock &clock = services().clock;
    const qint64 days = clock.current().toTimeZone(clock.zone).date().daysTo(m_promise->due->toTimeZone(clock.zone).date());
    QString line;
    if (days < 0)
        line = QStringLiteral("Overdue");
    else if (days == 0)
        line = QStringLiteral("Due today");
    else if (days == 1)
        line = QStringLiteral("Due tomorrow");
    else
        line = QStringLiteral("Due in %1 days").arg(days);
    return line + tail;
}

QString PromiseCardModel::excerpt() const
{
    return m_promise ? m_promise->excerpt : QString();
}

QVariantMap PromiseCardModel::evidence() const
{
    if (!m_promise)
        return {};
    return evidenceMap(Evidence{m_promise->source, m_promise->text, m_promise->excerpt, m_promise->author, m_promise->at});
}

QString PromiseCardModel::text() const
{
    return m_promise ? m_promise->text : QString();
}

QString PromiseCardModel::openLabel() const
{
    if (!m_promise)
        return QString();
    return QStringLiteral("Open in ") + (m_promise->app.isEmpty() ? QStringLiteral("the app") : m_promise->app);
}

bool PromiseCardModel::canOpen() const
{
    return m_promise && (m_promise->url || !m_promise->bundleID.isEmpty());
}

QString PromiseCardModel::markKey() const
{
    return m_promise ? brief::promiseKey(m_promise->text, m_promise->to) : QString();
}

QString PromiseCardModel::place() const
{
    return m_promise ? m_promise->app + QLatin1Char('|') + m_promise->source : QString();
}

void PromiseCardModel::open()
{
    if (!m_promise || !canOpen() || !services().open)
        return;
    if (const auto opened = services().open(m_promise->url.value_or(m_promise->bundleID)); !opened)
        fail(opened.error());
}

void PromiseCardModel::remind()
{
    if (!m_promise || acting())
        return;
    const PromiseCardServices &s = services();
    if (!s.remind) {
        fail(QStringLiteral("Reminders can't be made in this build."));
        return;
    }
    m_busy = true;
    emit noteChanged();
    const brief::Promise promise = *m_promise;
    const QDateTime now = s.clock.current();
    const auto remind = s.remind;
    const LocalClock clock = s.clock;
    whenFinished(this, QtConcurrent::run([remind, promise, now] { return remind(promise, now); }),
                 [this, clock](const std::expected<QDateTime, QString> &made) {
                     m_busy = false;
                     if (!made) {
                         fail(made.error());
                         return;
                     }
                     finish(QStringLiteral("Reminder added for ") + abbreviatedDateTimeText(*made, clock)
                                + QStringLiteral("."),
                            false);
                 });
}

void PromiseCardModel::markDone()
{
    if (!m_promise || acting())
        return;
    promises::PromiseMarkBook *marks = services().marks;
    if (!marks) {
        fail(QStringLiteral("Mivel can't keep your marks in this build."));
        return;
    }
    const auto marked = marks->markDone(markKey(), place());
    if (!marked) {
        fail(marked.error());
        return;
    }
    finish(QStringLiteral("Marked done."), true);
}

void PromiseCardModel::markNotRight(const QString &reason)
{
    const std::optional<NotRight> why = fromRawValue<NotRight>(reason);
    if (!m_promise || !why || acting())
        return;
    promises::PromiseMarkBook *marks = services().marks;
    if (!marks) {
        fail(QStringLiteral("Mivel can't keep your marks in this build."));
        return;
    }
    const auto marked = marks->markNotRight(markKey(), place(), *why);
    if (!marked) {
        fail(marked.error());
        return;
    }
    finish(*why == NotRight::DontCare ? QStringLiteral("Got it — fewer like this.")
                                                      : QStringLiteral("Got it — it won't show again."),
           true);
}

void PromiseCardModel::fail(const QString &message)
{
    m_problem = true;
    m_note = message;
    emit noteChanged();
}

void PromiseCardModel::finish(const QString &message, bool settles)
{
    m_problem = false;
    m_note = message;
    emit noteChanged();
    if (!settles)
        return;
    QTimer::singleShot(services().settleDelay, this, [this] { emit settled(); });
}

} // namespace mivel
