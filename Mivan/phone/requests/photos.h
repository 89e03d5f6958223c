#pragma once

// Photos from the phone: kept in the phone inbox ("<UUID>.jpg", 0600, in a 0700 folder) and
// read as papers. Only a picture is kept: the format is decided from the bytes (QImageReader,
// never from the name), under an allocation limit and kLargestPhotoPixels, HEIC and HEIF through
// readHeifPicture; a photo above kKeptPhotoBytes, or one in a format the rest of the app can't
// open, is kept as a JPEG of at most kKeptPhotoSide pixels a side. Keeping reads, digests and
// writes the bytes on a worker thread.

#include "mail/filereading.h"
#include "mail/mailsense.h"
#include "money/expense.h"
#include "money/moneywatch.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <expected>
#include <optional>

namespace mivel::phone {

struct KeptPhoto {
    QString path;
    QString digest; // SHA-256 of the bytes the phone sent, in hex
};

// Keeps a photo in `inbox`; the user's words when it isn't a picture or couldn't be written.
// Any thread.
[[nodiscard]] std::expected<KeptPhoto, QString> keepPhoto(const QByteArray &bytes, const QString &inbox);

// Whether the bytes begin like a HEIF file (an "ftyp" box of a HEIC, HEIF or AVIF brand).
[[nodiscard]] bool looksLikeHeif(const QByteArray &bytes);

// The mail item a photo's text is read as.
[[nodiscard]] MailItem photoMailItem(const QString &path, const QString &text, const QDateTime &now);

// Whether a reading is worth acting on: not "no" certainty, not someone else's, not an ad.
[[nodiscard]] bool isUsableReading(const MailSense::Reading &reading);
// A receipt or payment reading with an amount and a merchant or payee.
[[nodiscard]] bool isBookableReceipt(const MailSense::Reading &reading);

// The spending record of a receipt photo; its ref is "receipt:" and the photo's digest, so the
// same photo sent again books nothing. Its currency is the ISO code the reading names in the home
// region (the home currency when it names none); none when it names no currency.
[[nodiscard]] std::optional<Expense> receiptExpense(const MailSense::Reading &reading, const QString &digest,
                                                    const QDateTime &now, const HomeRegion &home);

// The symbol of a routed paper's card.
[[nodiscard]] QString paperSymbol(const QString &kind);

// What the agent is asked about a photo when this computer has no meal reader.
[[nodiscard]] QString photoQuestion(const QString &path);
// What the agent is asked about a photo that is no paper and that the meal reader logged nothing
// from (no food seen, or the picture couldn't be read).
[[nodiscard]] QString mealQuestion(const QString &path);

} // namespace mivel::phone
