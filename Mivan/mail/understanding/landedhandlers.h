#pragma once

// The feature hand-offs of the features that have landed, for MailRouting's table:
//
// - mail files ("lab_report", "statement", "document"): the mail's first attachment of a filed
//   kind is kept in "mail-files" and its reading routed like a file the user dropped
//   (AttachmentFiler, its route being FileReader::routeReading); an old mail's file is filed
//   without telling the user;
// - loose ends (re-apply only): the waiting mail of the last 14 days collected and saved after
//   every pass, or the list cleared while "life.looseEnds" is off.

#include "mail/attachmentfiling.h"
#include "mail/filereading.h"
#include "mail/looseends.h"
#include "mail/understanding/featurehandlers.h"

#include <QDateTime>
#include <functional>
#include <QMutex>

namespace mivel {

class MailFilesHandler : public FeatureHandler
{
public:
    explicit MailFilesHandler(AttachmentFiler &filer);
    QCoro::Task<HandOffResult> takeFromMail(MailItem mail, bool old, QDateTime passTime) override;
    // Attachments aren't in the reading store: nothing to re-apply (a failed filing is tried
    // again with the mail itself).
    QCoro::Task<HandOffResult> applyRecent(QList<StoredReading> readings, QDateTime passTime, bool featureOn) override;

private:
    AttachmentFiler &m_filer;
};

class LooseEndsHandler : public FeatureHandler
{
public:
    LooseEndsHandler(LooseEndFinder &finder, LooseEndStore &store);
    // No kind goes to loose ends directly: they are collected from the store.
    QCoro::Task<HandOffResult> takeFromMail(MailItem mail, bool old, QDateTime passTime) override;
    QCoro::Task<HandOffResult> applyRecent(QList<StoredReading> readings, QDateTime passTime, bool featureOn) override;

    // When loose ends were last collected; invalid before the first time.
    [[nodiscard]] QDateTime lastCollected() const;
    // After a mail pass loose ends are gathered at most every four hours, and not while the
    // screen is locked (none: never locked); switched off, they are cleared at every pass.
    void setScreenLocked(std::function<bool()> locked);
    // Gathers them now, whatever the time since the last (the loose-end tool's own refresh).
    QCoro::Task<HandOffResult> collect(QDateTime now, bool featureOn);

    static constexpr qint64 kGatherEverySeconds = 14400;

private:
    std::function<bool()> m_screenLocked;
    LooseEndFinder &m_finder;
    LooseEndStore &m_store;
    mutable QMutex m_lock;
    QDateTime m_lastCollected;
};

// The attachment filer's route: the file reader's route for a file that came with a mail;
// placed unless no route took it or its outcome is Nothing. The outcome (a FileRouteOutcome)
// travels in `detail`.
[[nodiscard]] std::function<QCoro::Task<std::optional<AttachmentFiler::Outcome>>(MailSense::Reading, QString, QString,
                                                                                   MailItem, QDateTime)>
attachmentRoute(FileReader &reader);

} // namespace mivel
