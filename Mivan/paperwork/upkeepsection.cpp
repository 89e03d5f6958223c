#include "paperwork/upkeepsection.h"

#include "app/lifeswitches.h"
#include "app/regions.h"
#include "paperwork/upkeepreminder.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace mivel {

UpkeepSection::UpkeepSection(UpkeepStore &upkeep, DocumentStore &documents, SettingsStore &settings,
                             std::function<QString()> region, QObject *parent)
    : QObject(parent)
    , m_upkeep(upkeep)
    , m_documents(documents)
    , m_settings(settings)
    , m_region(std::move(region))
{
    // An undone "Stop following" shows the job again.
    connect(&m_undo, &UndoBarModel::undone, this, [this] {
        reload();
        Q_EMIT edited();
    });
    reload();
}

void UpkeepSection::reload()
{
    m_on = isLifeFeatureOn(m_settings, LifeFeature::Upkeep);
    const QDateTime now = m_now();
    const QString region = m_region ? m_region() : QString();
    const QList<UpkeepItem> items = m_upkeep.items();
    QList<LifeDocument> documents = m_documents.all();
    sortDocumentsByExpiry(documents);
    const QList<LifeDocument> papers = upkeep::carPapers(documents);
    const QList<upkeep::Template> templates = upkeep::templates(region);

    m_subtitle = upkeep::sectionSubtitle(items, papers, now, region);
    const QDateTime urgentBefore = now.addSecs(1'209'600);
    QVariantList cards;
    for (const LifeDocument &d : papers)
        cards << QVariantMap{{"kind", "paper"},
                             {"id", d.id.toString(QUuid::WithoutBraces)},
                             {"title", d.title},
                             {"line", d.expiryText(now)},
                             {"symbol", LifeDocument::symbol(d.kind)},
                             {"urgent", d.expires && *d.expires < urgentBefore}};
    for (const UpkeepItem &item : items) {
        const std::optional<QDateTime> due = upkeep::nextDue(item, now, region);
        QString symbol = QStringLiteral("wrench.fill");
        for (const upkeep::Template &t : templates)
            if (t.id == item.templateId) {
                symbol = t.symbol;
                break;
            }
        QString line;
        if (due) {
            const int days = calendarDaysBetween(*due, now);
            line = QStringLiteral("Due ")
                   + (days == 0   ? QStringLiteral("today")
                      : days == 1 ? QStringLiteral("tomorrow")
                      : days < 0  ? QStringLiteral("%1 day%2 ago").arg(-days).arg(days == -1 ? "" : "s")
                      : days < 14 ? QStringLiteral("in %1 days").arg(days)
                      : days < 60 ? QStringLiteral("in %1 weeks").arg(days / 7)
                                  : QStringLiteral("in %1 months").arg(days / 30));
        } else if (item.everyMonths) {
            line = QStringLiteral("Every %1 months \u2014 mark when it's done").arg(*item.everyMonths);
        }
        cards << QVariantMap{{"kind", "job"},
                             {"id", item.id.toString(QUuid::WithoutBraces)},
                             {"title", item.title},
                             {"line", line},
                             {"symbol", symbol},
                             {"urgent", due && *due < urgentBefore}};
    }
    m_cards = cards;
    QVariantList offered;
    for (const upkeep::Template &t : templates) {
        const bool followed = std::any_of(items.cbegin(), items.cend(), [&](const UpkeepItem &i) { return i.templateId == t.id; });
        if (!followed)
            offered << QVariantMap{{"id", t.id}, {"title", t.title}, {"symbol", t.symbol}};
    }
    m_offered = offered;
    const auto [inspection, tax] = vehicleCheckNames(region);
    m_emptyText = QStringLiteral("Your car's %1, %2 and insurance come from your mail and documents. Follow the service, "
                                 "tyres, the boiler and more with \u201cFollow\u2026\u201d.")
                      .arg(inspection.toLower(), tax.toLower());
    Q_EMIT changed();
}

void UpkeepSection::follow(const QString &templateId)
{
    for (const upkeep::Template &t : upkeep::templates(m_region ? m_region() : QString()))
        if (t.id == templateId) {
            if (const auto saved = m_upkeep.follow(t); !saved)
                setMessage(saved.error(), false, true);
            break;
        }
    reload();
    Q_EMIT edited();
}

void UpkeepSection::markDone(const QString &id)
{
    if (const auto saved = m_upkeep.markDone(QUuid::fromString(id), m_now()); !saved)
        setMessage(saved.error(), false, true);
    reload();
    Q_EMIT edited();
}

void UpkeepSection::stopFollowing(const QString &id)
{
    const QUuid wanted = QUuid::fromString(id);
    const QList<UpkeepItem> items = m_upkeep.items();
    const auto found = std::find_if(items.cbegin(), items.cend(), [&](const UpkeepItem &i) { return i.id == wanted; });
    if (found == items.cend())
        return;
    const UpkeepItem item = *found;
    const qsizetype at = found - items.cbegin();
    if (const auto saved = m_upkeep.stopFollowing(wanted); !saved) {
        setMessage(saved.error(), false, true);
        reload();
        return;
    }
    UpkeepStore *store = &m_upkeep;
    Undoable offer;
    offer.title = QStringLiteral("Stopped following \u201c%1\u201d").arg(item.title);
    offer.run = [store, item, at]() -> std::expected<void, QString> { return store->restore(item, at); };
    m_undo.offer(std::move(offer));
    reload();
    Q_EMIT edited();
}

void UpkeepSection::remind(const QString &id)
{
    const QUuid wanted = QUuid::fromString(id);
    const QDateTime now = m_now();
    const QString region = m_region ? m_region() : QString();
    QString title;
    std::optional<QDateTime> due;
    for (const UpkeepItem &item : m_upkeep.items())
        if (item.id == wanted) {
            title = item.title;
            due = upkeep::nextDue(item, now, region);
        }
    for (const LifeDocument &d : m_documents.all())
        if (d.id == wanted) {
            title = d.title;
            due = d.expires;
        }
    if (title.isEmpty())
        return;
    setMessage(QStringLiteral("Adding \u201c%1\u201d to your reminders\u2026").arg(title), true);
    SettingsStore *settings = &m_settings;
    auto *watcher = new QFutureWatcher<std::expected<QString, QString>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, title] {
        const std::expected<QString, QString> written = watcher->result();
        watcher->deleteLater();
        if (written)
            setMessage(QStringLiteral("\u201c%1\u201d is in Reminders.").arg(title), false);
        else
            setMessage(written.error(), false, true);
    });
    watcher->setFuture(QtConcurrent::run([settings, title, due] { return addUpkeepReminder(*settings, title, due); }));
}

void UpkeepSection::setMessage(const QString &message, bool busy, bool failed)
{
    m_message = message;
    m_busy = busy;
    m_failed = failed;
    Q_EMIT messageChanged();
}

} // namespace mivel
