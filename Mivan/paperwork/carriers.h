#pragma once

// The sixteen parcel carriers Mivel knows: which carrier a delivery mail came from (by the
// sender's mail domain, else by the carrier's name in the text), the carrier's display name,
// the shape of its tracking numbers and its public tracking page. An order keeps only the
// carrier's id. The table is built once and read from any thread.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace mivel {

struct Carrier {
    QString id;   // "ups", "dhl", ...
    QString name; // "UPS", "Royal Mail", ...
    QStringList words;   // lower-case words naming it in a mail's text
    QStringList domains; // its own registrable mail domains
    std::optional<QString> pattern; // its tracking numbers, for upper-case text
    QString url; // https tracking page with "%@" for the number; empty: none

    // The compiled pattern (made once); none without one.
    [[nodiscard]] const QRegularExpression *regex() const;
    // Whether `tracking`, upper-cased, holds a match of the pattern (true without a pattern).
    [[nodiscard]] bool fits(const QString &tracking) const;
};

namespace Carriers {

// The table, in detection order.
[[nodiscard]] const QList<Carrier> &all();
// The carrier with exactly this id (case counts).
[[nodiscard]] const Carrier *withID(const QString &id);
// The carrier of a mail: by the sender's registrable domain, else by the first carrier word
// standing as a whole word in `text` (which callers fold and lower-case first).
[[nodiscard]] const Carrier *detect(const QString &sender, const QString &text);
// The sender's registrable domain is a carrier's own.
[[nodiscard]] bool isCarrierDomain(const QString &sender);
// The carrier's tracking page for a number: "%@" replaced by the number with everything but
// ASCII letters and digits percent-encoded; none for a carrier without a page, an empty number,
// or an address that isn't https.
[[nodiscard]] std::optional<QUrl> trackingPage(const Carrier &carrier, const QString &tracking);
// The number with everything but ASCII letters and digits percent-encoded.
[[nodiscard]] QString encodeTracking(const QString &tracking);

} // namespace Carriers

// Carrier-name folding: case and accents folded, no-break spaces made spaces, U+2019 an
// apostrophe, blanks trimmed, lower-cased.
[[nodiscard]] QString foldCarrierName(const QString &text);

} // namespace mivel
