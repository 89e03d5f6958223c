#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

// Health.
void RootAreas::wireHealth(const RootParts &p, Building &b)
{
    // Health: the one health store, the wearables' sign-ins (the browser watched through
    // Chromium's debug port, as the screen memory reads it) and Settings › Health; its notices
    // go through the notice queue.
    {
        HealthArea::Parts health{p.settings, p.engines.secretStore(), dataFolder(), isTestRun(),
                                 [](const QUrl &address) { return QDesktopServices::openUrl(address); },
                                 signInBrowserPage(&p.desktop.front, &p.settings)};
        health.trash = &p.desktop.trash;
        health.records = &p.desktop.records;
        health.engines = &p.engines;
        health.journal = &p.journal;
        health.clockHours = [] { return desktopHourCycle(); };
        auto area = std::make_unique<HealthArea>(std::move(health));
        // "Add blood test" asks the desktop's own file chooser.
        area->useFilePicker(std::make_shared<PortalFilePicker>(QDBusConnection::sessionBus()));
        // The jet-lag plans on the trips' preparation rows start from the bedtime and sleep of the
        // user's recorded days (the health area is looked up at each call: it goes before trips).
        if (TripsArea *tripsArea = areaPart<TripsArea>(list()))
            tripsArea->useUsualSleep([this] {
                const HealthArea *healthArea = areaPart<HealthArea>(list());
                const health::HealthInsights *insights = healthArea ? healthArea->insights() : nullptr;
                return insights ? JetLag::usualSleep(insights->days()) : JetLag::UsualSleep{};
            });
        // A supplement the health tools noted or stopped is put back on undo.
        p.desktop.records.add(QString::fromLatin1(health::kSupplementUndoStore),
                              [healthArea = area.get()](const UndoJournal::Record &record) {
                                  return health::restoreSupplement(healthArea->store(), record);
                              });
        // A sample log_habit noted is taken out on undo.
        p.desktop.records.add(QString::fromLatin1(health::kHabitUndoStore),
                              [healthArea = area.get()](const UndoJournal::Record &record) {
                                  return health::restoreHabitLog(healthArea->store(), record);
                              });
        if (ProactiveArea *proactive = areaPart<ProactiveArea>(list()))
            area->useNotices([queue = &proactive->notices()](const HealthNotice &n, const QDateTime &now) {
                Notice notice;
                notice.key = n.key;
                notice.kind = Notice::Kind::Health;
                notice.title = n.title;
                notice.body = n.body;
                notice.urgent = n.urgent;
                notice.anyHour = n.anyHour;
                if (n.validUntil.isValid())
                    notice.validUntil = n.validUntil;
                const bool queued = queue->post(std::move(notice), now);
                if (queued)
                    queue->deliver(now);
                return queued;
            });
        // The health insights and nudges: whether the queue told a key, the health findings'
        // signal marks, and the screen memory's sessions with the screen lock for the break
        // reminders.
        if (ProactiveArea *proactive = areaPart<ProactiveArea>(list())) {
            area->useNoticeTold([queue = &proactive->notices()](const QString &key) { return queue->told(key); });
            if (MemoryArea *memory = areaPart<MemoryArea>(list()))
                area->useScreen(
                    [memory](QDateTime from, QDateTime to) -> QCoro::Task<std::optional<QList<std::pair<QDateTime, QDateTime>>>> {
                        const auto sessions = co_await recentScreenSessions(memory, std::move(from), std::move(to));
                        if (!sessions)
                            co_return std::nullopt;
                        QList<std::pair<QDateTime, QDateTime>> spans;
                        for (const Proactive::ScreenSession &s : *sessions)
                            spans.append({s.start, s.end});
                        co_return spans;
                    },
                    [presence = &proactive->presence()] { return presence->screenIsLocked(); });
        }
        area->useFindingMarks({[marks = m_signalMarks.get()](const QDateTime &now) {
                                   return marks->confidenceBar(SignalKind::Health, now);
                               },
                               [marks = m_signalMarks.get()](const QStringList &ids, const QDateTime &now) {
                                   marks->markShown(SignalKind::Health, ids, now);
                               },
                               [marks = m_signalMarks.get()](const QString &id) {
                                   return marks->isSettled(SignalKind::Health, id);
                               },
                               [marks = m_signalMarks.get()](const QString &id) {
                                   const auto mark = marks->latestMark(SignalKind::Health, id);
                                   return mark && mark->confirmed;
                               },
                               [marks = m_signalMarks.get()](const QString &id, const QString &reason) {
                                   if (reason.isEmpty()) {
                                       marks->markConfirmed(SignalKind::Health, id, QString());
                                       return;
                                   }
                                   if (const std::optional<NotRight> why = fromRawValue<NotRight>(reason))
                                       marks->record(SignalMarks::Mark{SignalKind::Health, id,
                                                                       QDateTime::currentDateTimeUtc(), false, false,
                                                                       *why, QString()});
                               }});
        measured(std::move(area));
    }
}

} // namespace mivel
