// fuzz-sources: trips/flightprices.cpp agent/tools/mivantool.cpp agent/engines/toolhost.cpp agent/tools/toolarguments.cpp agent/chat/card.cpp app/skeletondate.cpp app/jsoncodec.cpp app/jsontext.cpp
// fuzz-packages: Qt6Core Qt6Network icu-uc icu-i18n
// fuzz-libs: -lQCoro6Core
// fuzz-options: -max_len=2048
//
// libFuzzer target for the flight_prices tool's arguments as a model writes them: the input is
// up to six texts split by zero bytes (from, to, from_code, to_code, date, return_date; a text
// left out is an argument not given). Nothing may crash, and nothing the model writes may become
// part of an address's structure: every link is an https address on its site's host; Google's
// has exactly the search text and "hl=en" as its query and no fragment; Skyscanner's and Kayak's
// paths hold only two three-letter codes and strict days; a day is taken only as it was written.
#include "trips/flightprices.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace mivel;

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> parts = input.split('\0');
    const auto text = [&](qsizetype i) { return i < parts.size() ? QString::fromUtf8(parts[i]) : QString(); };
    const auto given = [&](qsizetype i) -> std::optional<QString> {
        if (i >= parts.size())
            return std::nullopt;
        return QString::fromUtf8(parts[i]);
    };
    const QString from = text(0);
    const QString to = text(1);
    const std::optional<QString> fromCode = given(2), toCode = given(3), date = given(4), back = given(5);

    for (const std::optional<QString> &day : {date, back})
        if (day)
            if (const std::optional<QDate> read = FlightPrices::isoDay(*day))
                check(read->isValid() && read->toString(QStringLiteral("yyyy-MM-dd")) == *day);
    static const QRegularExpression code(QStringLiteral("^[A-Z]{3}$"));
    for (const std::optional<QString> &c : {fromCode, toCode})
        if (c)
            if (const std::optional<QString> read = FlightPrices::airportCode(*c))
                check(code.match(*read).hasMatch());

    const FlightPrices::Hosts usual;
    const FlightPrices tool;
    const QList<FlightPrices::Link> links = tool.links(from, to, fromCode, toCode, date, back);
    static const QRegularExpression skyPath(QStringLiteral("^/transport/flights/[a-z]{3}/[a-z]{3}/(\\d{6}/(\\d{6}/)?)?$"));
    static const QRegularExpression kayakPath(
        QStringLiteral("^/flights/[A-Z]{3}-[A-Z]{3}/\\d{4}-\\d{2}-\\d{2}(/\\d{4}-\\d{2}-\\d{2})?$"));
    for (const FlightPrices::Link &link : links) {
        const QUrl url(link.url, QUrl::StrictMode);
        check(url.isValid() && url.scheme() == QLatin1String("https") && !url.hasFragment() && url.userInfo().isEmpty());
        if (link.site == QLatin1String("Google Flights")) {
            check(url.host() == QUrl(usual.google).host() && url.path() == QLatin1String("/travel/flights"));
            const QUrlQuery query(url);
            const auto items = query.queryItems(QUrl::FullyDecoded);
            check(items.size() == 2 && items[0].first == QLatin1String("q") && items[1]
                  == qMakePair(QStringLiteral("hl"), QStringLiteral("en")));
            // The search words come back as written when they are printable text; control
            // characters, noncharacters and replaced bytes the address may keep percent-encoded:
            // still text of the query, never its structure.
            const auto plain = [](const QString &t) {
                return std::all_of(t.cbegin(), t.cend(), [](QChar c) {
                    return c.isPrint() && !c.isNonCharacter() && !c.isSurrogate() && c != QChar::ReplacementCharacter;
                });
            };
            if (plain(from) && plain(to))
                check(items[0].second.startsWith(QStringLiteral("Flights from ") + from + QStringLiteral(" to ") + to));
            else
                check(items[0].second.startsWith(QStringLiteral("Flights from ")));
        } else if (link.site == QLatin1String("Skyscanner")) {
            check(url.host() == QUrl(usual.skyscanner).host() && !url.hasQuery());
            check(skyPath.match(url.path()).hasMatch());
        } else if (link.site == QLatin1String("Kayak")) {
            check(url.host() == QUrl(usual.kayak).host() && !url.hasQuery());
            check(kayakPath.match(url.path()).hasMatch());
        } else {
            check(false);
        }
    }
    return 0;
}
