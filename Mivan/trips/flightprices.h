#pragma once

// flight_prices: a card that opens live prices for a route on three sites (Google Flights,
// Skyscanner, Kayak), already filled in with the cities, airport codes and dates. Reads nothing
// of the user's and changes nothing.
//
// Everything the model gives is checked before it meets an address: codes are three letters
// A to Z (after trimming and upper-casing), dates are strict "yyyy-MM-dd" days, and the search
// text is percent-encoded as a whole (no "&", "=", "+" or "#" left raw). The sites' hosts are
// settings ("trips.googleFlightsHost", "trips.skyscannerHost", "trips.kayakHost"); one that
// isn't an https address with a host gives way to the usual one.

#include "agent/tools/mivantool.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace mivel {

class SettingsStore;

class FlightPrices final : public MivanTool
{
public:
    struct Link {
        QString site;
        QString note;
        QString url;
        QString tint;
        bool operator==(const Link &) const = default;
    };
    struct Hosts {
        QString google = QStringLiteral("https://www.google.com");
        QString skyscanner = QStringLiteral("https://www.skyscanner.net");
        QString kayak = QStringLiteral("https://www.kayak.com");
    };

    FlightPrices();
    explicit FlightPrices(Hosts hosts);
    // The hosts as set in `settings`.
    [[nodiscard]] static Hosts hostsIn(const SettingsStore &settings);

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The sites' rows for the route, in order.
    [[nodiscard]] QList<Link> links(const QString &from, const QString &to, const std::optional<QString> &fromCode,
                                    const std::optional<QString> &toCode, const std::optional<QString> &date,
                                    const std::optional<QString> &returnDate) const;

    // A strict "yyyy-MM-dd" day; none for anything else ("2026-2-3", "2026-02-30", "next Friday").
    [[nodiscard]] static std::optional<QDate> isoDay(const QString &text);
    // A code of exactly three letters A to Z after trimming and upper-casing; none otherwise.
    [[nodiscard]] static std::optional<QString> airportCode(const QString &text);

private:
    Hosts m_hosts;
};

} // namespace mivel
