#include "mail/understanding/landedhandlers.h"

#include <QMutexLocker>

namespace mivel {

MailFilesHandler::MailFilesHandler(AttachmentFiler &filer)
    : m_filer(filer)
{
}

QCoro::Task<HandOffResult> MailFilesHandler::takeFromMail(MailItem mail, bool old, QDateTime passTime)
{
    if (!mail.sense)
        co_return false;
    const MailSense::Reading reading = *mail.sense;
    auto filing = m_filer.fileMailAttachment(reading, std::move(mail), old, passTime);
    const bool filed = co_await std::move(filing);
    co_return filed;
}

QCoro::Task<HandOffResult> MailFilesHandler::applyRecent(QList<StoredReading>, QDateTime, bool)
{
    co_return false;
}

LooseEndsHandler::LooseEndsHandler(LooseEndFinder &finder, LooseEndStore &store)
    : m_finder(finder)
    , m_store(store)
{
}

QCoro::Task<HandOffResult> LooseEndsHandler::takeFromMail(MailItem, bool, QDateTime)
{
    co_return false;
}

QDateTime LooseEndsHandler::lastCollected() const
{
    QMutexLocker locker(&m_lock);
    return m_lastCollected;
}

void LooseEndsHandler::setScreenLocked(std::function<bool()> locked)
{
    m_screenLocked = std::move(locked);
}

QCoro::Task<HandOffResult> LooseEndsHandler::applyRecent(QList<StoredReading>, QDateTime passTime, bool featureOn)
{
    if (featureOn) {
        const QDateTime last = lastCollected();
        if ((last.isValid() && last.secsTo(passTime) <= kGatherEverySeconds) || (m_screenLocked && m_screenLocked()))
            co_return false;
    }
    auto collecting = collect(std::move(passTime), featureOn);
    co_return co_await std::move(collecting);
}

QCoro::Task<HandOffResult> LooseEndsHandler::collect(QDateTime passTime, bool featureOn)
{
    QList<LooseEnd> ends;
    if (featureOn) {
        {
            QMutexLocker locker(&m_lock);
            m_lastCollected = passTime;
        }
        m_store.noteRefreshed(passTime);
        auto collecting = m_finder.looseEndsFromMail(passTime);
        ends = co_await std::move(collecting);
    }
    const bool changed = m_store.open() != ends;
    const auto saved = m_store.saveAll(ends);
    if (!saved)
        co_return std::unexpected(saved.error());
    co_return changed;
}

namespace {

QCoro::Task<std::optional<AttachmentFiler::Outcome>> routeAttachment(FileReader *files, MailSense::Reading reading,
                                                                      QString file, QString text, MailItem mail,
                                                                      QDateTime at)
{
    FileReading fileReading{std::move(reading), std::move(file), std::move(text), std::move(mail), true, at};
    auto routing = files->routeReading(std::move(fileReading));
    const std::optional<FileRouteOutcome> outcome = co_await std::move(routing);
    if (!outcome)
        co_return std::nullopt;
    AttachmentFiler::Outcome result;
    result.placed = !std::holds_alternative<FileOutcome::Nothing>(*outcome);
    result.unsaved = std::holds_alternative<FileOutcome::Unsaved>(*outcome);
    result.detail = *outcome;
    co_return result;
}

} // namespace

std::function<QCoro::Task<std::optional<AttachmentFiler::Outcome>>(MailSense::Reading, QString, QString, MailItem,
                                                                   QDateTime)>
attachmentRoute(FileReader &reader)
{
    FileReader *files = &reader;
    return [files](MailSense::Reading reading, QString file, QString text, MailItem mail, QDateTime at) {
        return routeAttachment(files, std::move(reading), std::move(file), std::move(text), std::move(mail), at);
    };
}

} // namespace mivel
