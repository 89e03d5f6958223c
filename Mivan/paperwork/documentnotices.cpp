#include "paperwork/documentnotices.h"

#include "app/settingsstore.h"

#include <algorithm>

namespace mivel {

QList<int> renewalThresholds(LifeDocument::Kind kind)
{
    QList<int> t{0, 7, 30, LifeDocument::renewalWindow(kind)};
    std::sort(t.begin(), t.end());
    return t;
}

void postRenewalNotices(const DocumentStore &store, SettingsStore &settings, const NoticeQueue &queue,
                        const QDateTime &now)
{
    QStringList told;
    if (const auto stored = settings.object(QLatin1String(kDocsToldKey)))
        told = stored->toStringList();
    QList<LifeDocument> documents = store.all();
    sortDocumentsByExpiry(documents);
    for (const LifeDocument &d : std::as_const(documents)) {
        if (!d.expires)
            continue;
        const int days = calendarDaysBetween(*d.expires, now);
        if (days < 0)
            continue;
        const QList<int> thresholds = renewalThresholds(d.kind);
        const auto step = std::find_if(thresholds.cbegin(), thresholds.cend(), [&](int t) { return t >= days; });
        if (step == thresholds.cend())
            continue;
        // A step is told once per document: a renewed document keeps its id, so the steps told
        // for its old date aren't told again for the new one.
        const QString id = d.id.toString(QUuid::WithoutBraces).toUpper();
        const QString tag = id + QLatin1Char(':') + QString::number(*step);
        if (told.contains(tag))
            continue;
        PaperworkNotice notice;
        notice.key = QStringLiteral("docs:") + tag;
        notice.title = d.title + QLatin1Char(' ') + d.expiryText(now);
        if (days == 0)
            notice.body = QStringLiteral("It runs out today.");
        else if (days > 30 && LifeDocument::renewalWindow(d.kind) >= 60)
            notice.body = QStringLiteral("Renewals take weeks \u2014 a good time to start.");
        else
            notice.body = QStringLiteral("Worth sorting out this week.");
        notice.prompt = PaperworkNotice::Prompt::RenewDocument;
        notice.kind = d.kind;
        notice.expiry = d.expiryText(now);
        if (queue.post)
            (void)queue.post(notice, now);
        if (queue.told && queue.told(notice.key))
            told << tag;
    }
    if (told.size() > kMostDocsTold)
        told = told.mid(told.size() - kMostDocsTold);
    settings.setValue(QLatin1String(kDocsToldKey), told);
}

void postUpkeepNotices(const QList<UpkeepItem> &items, const QString &region, const NoticeQueue &queue,
                       const QDateTime &now)
{
    const QDateTime todayStart = now.toLocalTime().date().startOfDay();
    for (const UpkeepItem &item : items) {
        const std::optional<QDateTime> due = upkeep::nextDue(item, now, region);
        if (!due || *due < todayStart || *due > now.addSecs(1'209'600))
            continue;
        const bool car = item.area == QLatin1String("car");
        PaperworkNotice notice;
        notice.key = QStringLiteral("upkeep|") + item.templateId + QLatin1Char('|')
                     + QString::number(due->toSecsSinceEpoch() / 86400);
        const int days = calendarDaysBetween(*due, now);
        const QString when = days == 0   ? QStringLiteral("today")
                             : days == 1 ? QStringLiteral("tomorrow")
                             : days < 14 ? QStringLiteral("in %1 days").arg(days)
                                         : QStringLiteral("in %1 weeks").arg(days / 7);
        notice.title = item.title + QLatin1Char(' ') + when;
        notice.body = car ? QStringLiteral("Worth booking now.") : QStringLiteral("A good week to get it done.");
        notice.prompt = car ? PaperworkNotice::Prompt::BookCarUpkeep : PaperworkNotice::Prompt::BookHomeUpkeep;
        notice.validUntil = todayStart.addSecs(86400);
        if (queue.post)
            (void)queue.post(notice, now);
    }
}

} // namespace mivel
