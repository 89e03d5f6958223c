#include "trips/flightprices.h"

#include "app/skeletondate.h"

#include "agent/chat/card.h"
#include "agent/tools/toolarguments.h"
#include "app/settingsstore.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

namespace mivel {

namespace {

QString checkedHost(const QString &configured, const QString &usual)
{
    const QUrl url(configured.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || !url.path().isEmpty()
        || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return usual;
    return url.toString(QUrl::FullyEncoded);
}

QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString compactDay(const QDate &day)
{
    return day.toString(QStringLiteral("yyMMdd"));
}

} // namespace

FlightPrices::FlightPrices()
    : FlightPrices(Hosts{})
{
}

FlightPrices::FlightPrices(Hosts hosts)
    : MivanTool(ToolTraits{
        QStringLiteral("flight_prices"),
        QStringLiteral("Shows the user a card that opens live prices for a route — Google Flights, Skyscanner and Kayak, "
                       "already filled in with the cities and dates. Call it whenever the user asks about flights to book "
                       "or their prices (after searching the web for snapshots)."),
        Risk::Safe, false})
{
    const Hosts usual;
    m_hosts.google = checkedHost(hosts.google, usual.google);
    m_hosts.skyscanner = checkedHost(hosts.skyscanner, usual.skyscanner);
    m_hosts.kayak = checkedHost(hosts.kayak, usual.kayak);
}

FlightPrices::Hosts FlightPrices::hostsIn(const SettingsStore &settings)
{
    Hosts hosts;
    const auto take = [&](const char *key, QString &host) {
        const QString set = settings.stringValue(QLatin1String(key));
        if (!set.isEmpty())
            host = set;
    };
    take("trips.googleFlightsHost", hosts.google);
    take("trips.skyscannerHost", hosts.skyscanner);
    take("trips.kayakHost", hosts.kayak);
    return hosts;
}

QJsonObject FlightPrices::schema() const
{
    const auto text = [](const QString &description) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("description"), description}};
    };
    return objectSchema(
        QJsonObject{
            {QStringLiteral("from"), text(QStringLiteral("Departure city, as people say it: \"Casablanca\""))},
            {QStringLiteral("to"), text(QStringLiteral("Destination city: \"Milan\""))},
            {QStringLiteral("from_code"), text(QStringLiteral("IATA airport or city code: \"CMN\""))},
            {QStringLiteral("to_code"), text(QStringLiteral("IATA airport or city code (MIL covers all Milan airports)"))},
            {QStringLiteral("date"), text(QStringLiteral("Outbound date, YYYY-MM-DD"))},
            {QStringLiteral("return_date"), text(QStringLiteral("Return date, YYYY-MM-DD, for a round trip"))},
        },
        {QStringLiteral("from"), QStringLiteral("to")});
}

std::optional<QDate> FlightPrices::isoDay(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid() || day.toString(QStringLiteral("yyyy-MM-dd")) != text)
        return std::nullopt;
    return day;
}

std::optional<QString> FlightPrices::airportCode(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Z]{3}$"));
    const QString code = text.trimmed().toUpper();
    if (!shape.match(code).hasMatch())
        return std::nullopt;
    return code;
}

QList<FlightPrices::Link> FlightPrices::links(const QString &from, const QString &to,
                                              const std::optional<QString> &fromCode,
                                              const std::optional<QString> &toCode, const std::optional<QString> &date,
                                              const std::optional<QString> &returnDate) const
{
    QList<Link> links;
    QString search = QStringLiteral("Flights from ") + from + QStringLiteral(" to ") + to;
    if (date)
        search += QStringLiteral(" on ") + *date;
    if (returnDate)
        search += QStringLiteral(" returning ") + *returnDate;
    else if (date)
        search += QStringLiteral(" one way");
    if (search.isValidUtf16())
        links << Link{QStringLiteral("Google Flights"), QStringLiteral("Every airline, cheapest first"),
                      m_hosts.google + QStringLiteral("/travel/flights?q=") + encoded(search) + QStringLiteral("&hl=en"),
                      QStringLiteral("#3B82F6")};
    const auto origin = fromCode ? airportCode(*fromCode) : std::nullopt;
    const auto destination = toCode ? airportCode(*toCode) : std::nullopt;
    if (!origin || !destination)
        return links;
    const auto out = date ? isoDay(*date) : std::nullopt;
    const auto back = returnDate ? isoDay(*returnDate) : std::nullopt;
    QString sky = m_hosts.skyscanner + QStringLiteral("/transport/flights/") + origin->toLower() + u'/'
        + destination->toLower() + u'/';
    if (out) {
        sky += compactDay(*out) + u'/';
        if (back)
            sky += compactDay(*back) + u'/';
    }
    links << Link{QStringLiteral("Skyscanner"), QStringLiteral("Compares travel sites too"), sky, QStringLiteral("#0EA5E9")};
    if (out) {
        QString kayak = m_hosts.kayak + QStringLiteral("/flights/") + *origin + u'-' + *destination + u'/' + *date;
        if (back)
            kayak += u'/' + *returnDate;
        links << Link{QStringLiteral("Kayak"), QStringLiteral("With price alerts"), kayak, QStringLiteral("#F97316")};
    }
    return links;
}

namespace {

// The card and the reply of one call, made outside the coroutine (g++ 12 mishandles some
// temporaries inside coroutine frames).
struct Shown {
    Card card;
    ToolReply reply;
};

std::optional<Shown> shownFor(const FlightPrices &tool, const ToolArguments &arguments)
{
    const QString from = stringArg(QStringLiteral("from"), arguments).value_or(QString());
    const QString to = stringArg(QStringLiteral("to"), arguments).value_or(QString());
    const std::optional<QString> dates[] = {stringArg(QStringLiteral("date"), arguments),
                                            stringArg(QStringLiteral("return_date"), arguments)};
    const QList<FlightPrices::Link> rows = tool.links(from, to, stringArg(QStringLiteral("from_code"), arguments),
                                                      stringArg(QStringLiteral("to_code"), arguments), dates[0], dates[1]);
    if (rows.isEmpty())
        return std::nullopt;
    QStringList days;
    const QLocale locale;
    for (const std::optional<QString> &given : dates)
        if (given)
            if (const auto day = FlightPrices::isoDay(*given))
                days << formattedDay(*day, DayForm::WeekdayDayMonth, locale);
    Card::ListCard list;
    list.title = QStringLiteral("Live prices · ") + from + QStringLiteral(" → ") + to;
    list.subtitle = days.isEmpty() ? QStringLiteral("Any date") : days.join(QStringLiteral(" – "));
    list.symbol = QStringLiteral("airplane");
    QJsonArray shown;
    for (const FlightPrices::Link &link : rows) {
        Card::ListCard::Row row;
        row.title = link.site;
        row.subtitle = link.note;
        row.trailing = QStringLiteral("Open");
        row.icon = Card::ListCard::Icon{Card::ListCard::Icon::Symbol{QStringLiteral("airplane.departure"), link.tint}};
        row.open = link.url;
        list.rows << row;
        shown << link.site;
    }
    return Shown{Card{std::move(list)},
                 jsonReply(QJsonObject{{QStringLiteral("shown"), shown},
                                       {QStringLiteral("note"), QStringLiteral("The user sees a card that opens live prices "
                                                                               "on these sites. Don't list the links.")}})};
}

} // namespace

QCoro::Task<std::expected<ToolReply, ToolError>> FlightPrices::run(ToolArguments arguments, ToolContext &context) const
{
    std::optional<Shown> shown = shownFor(*this, arguments);
    if (!shown)
        co_return ToolReply{QStringLiteral("{}")};
    co_await context.show(std::move(shown->card));
    co_return shown->reply;
}

} // namespace mivel
