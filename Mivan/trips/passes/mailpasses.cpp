#include "trips/passes/mailpasses.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mivel {

QList<FoundPass> readBoardingPasses(const QList<MailItem::File> &files, const QDateTime &now,
                                    const BarcodeScanner &scan)
{
    QList<FoundPass> found;
    QList<const MailItem::File *> others;
    for (const MailItem::File &file : files) {
        if (file.name.toLower().endsWith(QLatin1String(".pkpass")) || file.data.startsWith("PK")) {
            if (std::optional<BoardingPass> pass = BoardingPass::fromWalletPass(file.data, now))
                found << FoundPass{std::move(*pass), file.data};
        } else {
            others << &file;
        }
    }
    for (const MailItem::File *file : std::as_const(others)) {
        const std::expected<BarcodeScan, QString> scanned = scan(file->data);
        if (!scanned)
            continue;
        for (const ScannedBarcode &barcode : scanned->barcodes) {
            std::optional<BoardingPass> pass = BoardingPass::fromBarcode(barcode.payload, barcode.format, now, now);
            if (!pass)
                continue;
            const bool known = std::any_of(found.cbegin(), found.cend(),
                                           [&](const FoundPass &f) { return f.pass.id == pass->id; });
            if (!known)
                found << FoundPass{std::move(*pass), std::nullopt};
        }
    }
    return found;
}

BoardingNotice boardingNotice(const BoardingPass &pass, const std::optional<QString> &walletFolder, bool phonePaired)
{
    BoardingNotice notice;
    notice.key = QStringLiteral("boarding.") + pass.id;
    notice.title = QStringLiteral("Boarding pass ready");
    QString body = pass.title();
    if (pass.seat)
        body += QStringLiteral(", seat ") + *pass.seat;
    if (phonePaired) {
        body += QStringLiteral(" — on your iPhone");
        if (walletFolder)
            body += QStringLiteral(", ready for Wallet");
    } else {
        body += QStringLiteral(" — kept by Mivel");
        if (walletFolder)
            body += QStringLiteral(", its wallet file in ") + QDir::toNativeSeparators(*walletFolder);
    }
    body += u'.';
    notice.body = body;
    if (pass.departs)
        notice.validUntil = pass.departs->addSecs(BoardingPassStore::kUpcomingSeconds);
    return notice;
}

bool announceBoardingPass(const BoardingPass &pass, const std::optional<QString> &walletFolder, const QDateTime &now,
                          const BoardingNoticeQueue &queue, bool phonePaired)
{
    return queue && queue(boardingNotice(pass, walletFolder, phonePaired), now);
}

QCoro::Task<int> takeFromMail(std::shared_ptr<BoardingPassStore> store, MailItem mail, bool quiet, QDateTime now,
                              BoardingNoticeQueue queue, BarcodeScanner scan, QThreadPool *pool, PhonePaired phonePaired)
{
    const std::shared_ptr<BoardingPassStore> kept = store;
    const QList<MailItem::File> files = mail.files;
    // Reading (unzipping, drawing PDF pages, barcode detection) and the file writes of the
    // store run on a worker; only the notices go out on the calling thread. The work and its
    // future are named before the wait (temporaries inside co_await are not safe on g++ 12).
    auto work = [kept, files, now, scan]() {
        QList<FoundPass> fresh;
        for (FoundPass &found : readBoardingPasses(files, now, scan)) {
            const QDateTime date = found.pass.departs ? *found.pass.departs : now;
            if (!(date > now.addSecs(-BoardingPassStore::kUpcomingSeconds)))
                continue;
            if (!kept->add(found.pass, found.wallet, now))
                continue;
            // the notice speaks of a wallet file only when one was kept (the phone is handed
            // the kept file, and a write that failed leaves none)
            if (found.wallet) {
                const QList<BoardingPass> list = kept->passes();
                const auto stored = std::find_if(list.cbegin(), list.cend(),
                                                 [&](const BoardingPass &p) { return p.id == found.pass.id; });
                if (stored == list.cend() || !kept->walletPath(*stored))
                    found.wallet.reset();
            }
            fresh << std::move(found);
        }
        return fresh;
    };
    QFuture<QList<FoundPass>> reading =
        pool ? QtConcurrent::run(pool, std::move(work)) : QtConcurrent::run(std::move(work));
    const QList<FoundPass> added = co_await reading;
    const bool onPhone = phonePaired && phonePaired();
    if (!quiet)
        for (const FoundPass &found : added)
            announceBoardingPass(found.pass, found.wallet && kept->folder() ? kept->folder() : std::nullopt, now, queue,
                                 onPhone);
    co_return int(added.size());
}

BoardingPassMailHandler::BoardingPassMailHandler(std::shared_ptr<BoardingPassStore> store, BoardingNoticeQueue queue,
                                                 BarcodeScanner scan, std::shared_ptr<QThreadPool> pool)
    : m_store(std::move(store))
    , m_queue(std::move(queue))
    , m_scan(std::move(scan))
    , m_pool(std::move(pool))
{
}

QCoro::Task<HandOffResult> BoardingPassMailHandler::takeFromMail(MailItem mail, bool old, QDateTime passTime)
{
    auto taking = mivel::takeFromMail(m_store, std::move(mail), old, passTime, m_queue, m_scan, m_pool.get(), m_phonePaired);
    const int added = co_await std::move(taking);
    co_return added > 0;
}

QCoro::Task<HandOffResult> BoardingPassMailHandler::applyRecent(QList<StoredReading>, QDateTime, bool)
{
    co_return false;
}

} // namespace mivel
