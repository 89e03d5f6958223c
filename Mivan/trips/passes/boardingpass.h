#pragma once

// BoardingPass: one boarding pass the assistant keeps for the user, read from the barcode of a
// boarding pass (PDF, picture) or from a wallet pass (".pkpass") that came with a mail. A pass
// carries its own flight facts (flight, airports, day, seat, name), so trips can match it.

#include "app/jsoncodec.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <tuple>

namespace mivel {

struct BoardingPass {
    // The symbology of `code`.
    enum class Format { Pdf417, Aztec, Qr, Code128 };

    QString id;     // stable identity: the same pass read twice has the same id (makeID)
    QString flight; // carrier, a blank and the number ("LH 400"); may be empty for a wallet pass
    QString from;   // departure airport code, or empty
    QString to;     // arrival airport code, or empty
    std::optional<QDateTime> departs; // start of the flight day, or the wallet pass's relevant date
    // The flight's day on its departure airport's calendar, "yyyymmdd" (dayKey): the barcode's
    // day, or the relevant date's day in the offset it is written with. Passes kept before it
    // was recorded have none (flightDay() falls back on `departs`).
    std::optional<QString> day;
    std::optional<QString> seat;      // "12A"
    std::optional<QString> passenger; // given name first
    Format format = Format::Pdf417;
    QString code;                   // the barcode payload exactly as read
    std::optional<QString> wallet;  // file name of the kept wallet pass in the store's folder
    QDateTime found;                // when the pass was read

    bool operator==(const BoardingPass &) const = default;

    static auto jsonFields()
    {
        return std::tuple{json::field("id", &BoardingPass::id), json::field("flight", &BoardingPass::flight),
                          json::field("from", &BoardingPass::from), json::field("to", &BoardingPass::to),
                          json::field("departs", &BoardingPass::departs), json::field("day", &BoardingPass::day),
                          json::field("seat", &BoardingPass::seat),
                          json::field("passenger", &BoardingPass::passenger),
                          json::field("format", &BoardingPass::format), json::field("code", &BoardingPass::code),
                          json::field("wallet", &BoardingPass::wallet), json::field("found", &BoardingPass::found)};
    }

    // The flight's day: `day`, else the day of `departs` on the local calendar (passes kept
    // before `day` was recorded); none without either.
    [[nodiscard]] std::optional<QDate> flightDay() const;

    // The date the list is ordered, pruned and filtered by: `departs`, else `found`.
    [[nodiscard]] QDateTime passDate() const { return departs ? *departs : found; }

    // "LH 400 · FRA → JFK"; the flight alone without both codes, the route alone without a flight.
    [[nodiscard]] QString title() const;
    // "Seat 12A · Mon, Jan 5"; the parts that are there, empty without either.
    [[nodiscard]] QString detail() const;

    // A seat as a pass gives it, checked: leading zeros dropped ("012A" is "12A"), then one to
    // three digits and one letter A-Z, or letters and digits only, at most four (an infant's
    // "INF"); none for anything else, so a line break, a control or a direction mark inside the
    // field never reaches a title, a trip or a notice.
    [[nodiscard]] static std::optional<QString> checkedSeat(const QString &field);

    // The id of a pass: a digest of "boarding", the flight without blanks, the day (local
    // calendar) or "nodate", and the passenger in lower case. 24 lower-case hex digits.
    [[nodiscard]] static QString makeID(const QString &flight, const std::optional<QDate> &day, const QString &passenger);

    // A pass from a barcode payload holding a bar-coded boarding pass text (see bcbp.h); the
    // day of the year is placed in the year nearest `reference`; `found` is `now`.
    [[nodiscard]] static std::optional<BoardingPass> fromBarcode(const QString &text, Format format,
                                                                 const QDateTime &reference, const QDateTime &now);

    // A pass from the bytes of a ".pkpass" file (see walletpass.h); `wallet` stays empty.
    [[nodiscard]] static std::optional<BoardingPass> fromWalletPass(const QByteArray &bytes, const QDateTime &now);
};

template<>
struct json::EnumNames<BoardingPass::Format> {
    static constexpr std::pair<BoardingPass::Format, const char *> values[] = {
        {BoardingPass::Format::Pdf417, "pdf417"},
        {BoardingPass::Format::Aztec, "aztec"},
        {BoardingPass::Format::Qr, "qr"},
        {BoardingPass::Format::Code128, "code128"},
    };
};

// Year, month and day as eight digits, "%04d%02d%02d".
[[nodiscard]] QString dayKey(int year, int month, int day);

// The day of `when` in the user's locale with abbreviated weekday and month ("Mon, Jan 5").
[[nodiscard]] QString shortDayText(const QDateTime &when);

// The first 24 lower-case hex digits of the SHA-256 of the parts joined by "|".
[[nodiscard]] QString passDigest(const QStringList &parts);

} // namespace mivel
