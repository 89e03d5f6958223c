#pragma once

// Boarding passes from mail: a mail's files are searched for wallet passes first, then for
// barcodes in PDFs and pictures; each pass whose flight is not long past is kept, and each new
// one is told once ("Boarding pass ready"). The trips area's mail readings hook calls
// takeFromMail for every mail the reader takes in.

#include "mail/mailitem.h"
#include "mail/understanding/featurehandlers.h"
#include "trips/passes/barcodescan.h"
#include "trips/passes/boardingpass.h"
#include "trips/passes/boardingpassstore.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace mivel {

// A pass found in a mail and the wallet pass bytes it came from (none for a barcode).
struct FoundPass {
    BoardingPass pass;
    std::optional<QByteArray> wallet;
    bool operator==(const FoundPass &) const = default;
};

// What scans one file for barcodes (scanBarcodes; tests hand in their own).
using BarcodeScanner = std::function<std::expected<BarcodeScan, QString>(const QByteArray &data)>;

// The passes of a mail's files, in the order of the two sweeps: wallet passes (a name ending
// in ".pkpass" or bytes starting "PK"; zip files that are no wallet pass are not scanned
// further), then the barcodes of the other files, each id once. Synchronous file work.
[[nodiscard]] QList<FoundPass> readBoardingPasses(const QList<MailItem::File> &files, const QDateTime &now,
                                                  const BarcodeScanner &scan = scanBarcodes);

// The notice that tells a pass is ready: key "boarding." and the id, valid until 30 hours
// after the departure. It says where the pass is: kept by Mivel (a trip of its flight and day
// carries its seat), and the folder of its wallet file when one came (`walletFolder`).
struct BoardingNotice {
    QString key;
    QString title;
    QString body;
    std::optional<QDateTime> validUntil;
    bool operator==(const BoardingNotice &) const = default;
};
// "<title>, seat <seat> — on your iPhone, ready for Wallet." while a phone is paired (the today
// snapshot carries the pass to it; "ready for Wallet" for a pass that came as a wallet file),
// else "… — kept by Mivel, its wallet file in <folder>." (the folder only for a wallet file).
[[nodiscard]] BoardingNotice boardingNotice(const BoardingPass &pass, const std::optional<QString> &walletFolder,
                                            bool phonePaired = false);

// Puts a notice on the app's notice queue (kind travel, not urgent, not at any hour, no
// request); false when its key was told or waits already. Main thread.
using BoardingNoticeQueue = std::function<bool(const BoardingNotice &notice, const QDateTime &now)>;

// Posts the notice of one pass; true when it was queued. Main thread.
bool announceBoardingPass(const BoardingPass &pass, const std::optional<QString> &walletFolder, const QDateTime &now,
                          const BoardingNoticeQueue &queue, bool phonePaired = false);

// Whether a phone is paired now; none: no phone.
using PhonePaired = std::function<bool()>;

// Reads the mail's files and keeps their passes off the calling thread (on `pool`, the global
// pool without one), then announces each new one on it (none when `quiet`). Returns how many
// passes were new to the store. The worker shares the store, so it never outlives it; the mail
// is copied into it.
QCoro::Task<int> takeFromMail(std::shared_ptr<BoardingPassStore> store, MailItem mail, bool quiet, QDateTime now,
                              BoardingNoticeQueue queue, BarcodeScanner scan = scanBarcodes, QThreadPool *pool = nullptr,
                              PhonePaired phonePaired = {});

// The mail readings' handler of boarding passes (ReadingFeature::BoardingPasses: booking
// mails that bring files): each mail goes through takeFromMail at the pass's time, quietly for
// a mail that arrived more than three days before the pass. Boarding passes can't be rebuilt
// from stored readings (they live in the files), so the re-apply answers false and a failed
// hand-off comes again with the mail itself.
class BoardingPassMailHandler : public FeatureHandler
{
public:
    // `pool`: where the reading runs (the area waits for it at its shut-down); none: the global pool.
    BoardingPassMailHandler(std::shared_ptr<BoardingPassStore> store, BoardingNoticeQueue queue,
                            BarcodeScanner scan = scanBarcodes, std::shared_ptr<QThreadPool> pool = {});

    QCoro::Task<HandOffResult> takeFromMail(MailItem mail, bool old, QDateTime passTime) override;
    QCoro::Task<HandOffResult> applyRecent(QList<StoredReading> readings, QDateTime passTime, bool featureOn) override;
    // Where a pass is said to be: on the phone while one is paired.
    void setPhonePaired(PhonePaired paired) { m_phonePaired = std::move(paired); }

private:
    PhonePaired m_phonePaired;
    std::shared_ptr<BoardingPassStore> m_store;
    BoardingNoticeQueue m_queue;
    BarcodeScanner m_scan;
    std::shared_ptr<QThreadPool> m_pool;
};

} // namespace mivel
