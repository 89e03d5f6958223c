#include "money/billsmail.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace mivel {

BillsMailHandler::BillsMailHandler(Bills &bills, std::function<void(const std::vector<Bill> &)> listed)
    : m_bills(bills)
    , m_listed(std::move(listed))
{
}

QCoro::Task<HandOffResult> BillsMailHandler::takeFromMail(MailItem mail, bool old, QDateTime passTime)
{
    Bills *bills = &m_bills;
    struct Taken {
        int count = 0;
        std::vector<Bill> added;
        bool changed = false;
    };
    // Named before it is awaited (coroutine rules).
    QFuture<Taken> work = QtConcurrent::run([bills, mail = std::move(mail), passTime] {
        Taken t;
        const FoundKept<Bill> before = bills->list().store().value();
        const std::vector<PaidNote> notesBefore = bills->paidNotes().value();
        t.count = bills->fromMail(mail, passTime, &t.added);
        t.changed = !(bills->list().store().value() == before) || bills->paidNotes().value() != notesBefore;
        return t;
    });
    const Taken taken = co_await work;
    if (!old && m_listed && !taken.added.empty())
        m_listed(taken.added);
    co_return taken.changed;
}

QCoro::Task<HandOffResult> BillsMailHandler::applyRecent(QList<StoredReading> readings, QDateTime, bool featureOn)
{
    if (!featureOn)
        co_return false;
    Bills *bills = &m_bills;
    std::vector<MailSense::Reading> list;
    list.reserve(std::size_t(readings.size()));
    for (StoredReading &r : readings)
        list.push_back(std::move(r.reading));
    QFuture<bool> work = QtConcurrent::run([bills, list = std::move(list)] {
        const FoundKept<Bill> before = bills->list().store().value();
        bills->apply(list);
        return !(bills->list().store().value() == before);
    });
    const bool changed = co_await work;
    co_return changed;
}

} // namespace mivel
