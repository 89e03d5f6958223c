#include "money/ratescache.h"
#include "money/moneytext.h"

#include "app/environment.h"
#include "app/graphemes.h"
#include "app/httpexchange.h"
#include "app/log.h"
#include "app/onthiscomputer.h"
#include "app/settingsstore.h"

#include <QCoro/QCoroFuture>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QStringDecoder>
#include <QTimeZone>
#include <QtConcurrent>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace mivel {

namespace {

// A decimal number with a point, the whole text: digits, one optional point, an optional sign
// and exponent; no inf, nan or hex.
std::optional<double> decimalNumber(QStringView text)
{
    if (text.isEmpty() || text.size() > 64)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'+' || u == u'e' || u == u'E';
        if (!allowed)
            return std::nullopt;
        bytes.append(char(u));
    }
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QDateTime> feedDay(const QString &text, const QTimeZone &zone)
{
    // yyyy-MM-dd, exactly; QDate::fromString is locale-free for numeric formats.
    if (text.size() != 10)
        return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date.startOfDay(zone);
}

QList<RatesDay> fromStored(const std::vector<StoredRatesDay> &stored)
{
    QList<RatesDay> days;
    days.reserve(qsizetype(stored.size()));
    for (const StoredRatesDay &s : stored) {
        RatesDay d;
        d.date = s.date;
        for (const auto &[code, rate] : s.perEuro)
            d.perEuro.insert(code, rate);
        days.append(std::move(d));
    }
    return days;
}

std::vector<StoredRatesDay> toStored(const QList<RatesDay> &days)
{
    std::vector<StoredRatesDay> stored;
    stored.reserve(std::size_t(days.size()));
    for (const RatesDay &d : days) {
        StoredRatesDay s;
        s.date = d.date;
        for (auto it = d.perEuro.cbegin(); it != d.perEuro.cend(); ++it)
            s.perEuro.emplace(it.key(), it.value());
        stored.push_back(std::move(s));
    }
    return stored;
}

// The body as UTF-8, none when it is not valid UTF-8.
std::optional<QString> utf8Text(const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

Rates::Rates(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_store(m_options.file, std::vector<StoredRatesDay>{})
{
    if (m_options.feedUrl.isEmpty())
        m_options.feedUrl = defaultFeedUrl();
}

// The stop of one fetch, which the cache stops as it goes: on the cache's thread the download
// is aborted, and the fetch resumes, before stop() returns, while its network manager is there.
class Rates::FetchStop final : public StopSource
{
public:
    void addStopAction(std::function<void()> action) override
    {
        if (m_stopped)
            action();
        else
            m_actions.push_back(std::move(action));
    }
    bool stopsInPlace() const override { return true; }
    void stop()
    {
        m_stopped = true;
        for (auto &action : std::exchange(m_actions, {}))
            action();
    }

private:
    bool m_stopped = false;
    std::vector<std::function<void()>> m_actions;
};

Rates::~Rates()
{
    *m_gone = true; // first: a fetch resumed from here on leaves the cache alone
    if (m_stop)
        m_stop->stop();
    // A read and save on a worker uses the store: it ends first, so the file is written whole.
    m_storing.waitForFinished();
}

Rates::Options Rates::appOptions(const SettingsStore *settings, const OutsideAddresses &outside)
{
    Options options;
    options.file = dataFolder() + QStringLiteral("/rates.json");
    options.network = !isTestRun();
    QString configured = outside.ratesFeedUrl;
    if (configured.isEmpty() && settings)
        configured = settings->stringValue(QLatin1String(kRatesFeedUrlKey)).trimmed();
    if (!configured.isEmpty())
        options.feedUrl = QUrl(configured);
    return options;
}

QUrl Rates::defaultFeedUrl()
{
    return QUrl(QStringLiteral("https://www.ecb.europa.eu") + QLatin1String(kRatesFeedPath));
}

bool Rates::feedUrlAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    return onThisComputer(url);
}

QList<RatesDay> Rates::parse(const QString &feed)
{
    // The daily file writes its attributes in single quotes; no code, date or rate holds a quote.
    QString text = feed;
    text.replace(QLatin1Char('\''), QLatin1Char('"'));
    QTimeZone zone("Europe/Berlin");
    if (!zone.isValid())
        zone = QTimeZone::systemTimeZone();
    static const QString dayMarker = QStringLiteral("<Cube time=\"");
    static const QString currencyMarker = QStringLiteral("currency=\"");
    static const QString rateMarker = QStringLiteral("rate=\"");

    QList<RatesDay> days;
    const QList<QStringView> pieces = QStringView(text).split(dayMarker);
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QStringView piece = pieces[i];
        const qsizetype quote = piece.indexOf(QLatin1Char('"'));
        if (quote < 0)
            continue;
        const std::optional<QDateTime> date = feedDay(piece.left(quote).toString(), zone);
        if (!date)
            continue;
        RatesDay day;
        day.date = *date;
        const QList<QStringView> parts = piece.split(currencyMarker);
        for (qsizetype j = 1; j < parts.size(); ++j) {
            const QStringView part = parts[j];
            const qsizetype codeEnd = part.indexOf(QLatin1Char('"'));
            if (codeEnd < 0)
                continue;
            const QString code = part.left(codeEnd).toString();
            const qsizetype rateAt = part.indexOf(rateMarker);
            if (rateAt < 0)
                continue;
            const QStringView rest = part.mid(rateAt + rateMarker.size());
            const qsizetype valueEnd = rest.indexOf(QLatin1Char('"'));
            if (valueEnd < 0)
                continue;
            const std::optional<double> value = decimalNumber(rest.left(valueEnd));
            if (!value || *value <= 0) // amounts are divided by it
                continue;
            day.perEuro.insert(code, *value);
        }
        if (!day.perEuro.isEmpty())
            days.append(std::move(day));
    }
    std::stable_sort(days.begin(), days.end(), [](const RatesDay &a, const RatesDay &b) { return a.date < b.date; });
    return days;
}

std::optional<QDateTime> Rates::newestDate(const QList<RatesDay> &days)
{
    std::optional<QDateTime> newest;
    for (const RatesDay &d : days)
        if (!newest || d.date > *newest)
            newest = d.date;
    return newest;
}

std::optional<QString> Rates::code(const QString &text)
{
    qsizetype from = 0, to = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    const QString t = QLocale::c().toUpper(text.mid(from, to - from));
    if (auto sign = currencyOfSign(t))
        return sign;
    // Exactly three user-perceived characters, each a letter.
    GraphemeFinder graphemes(t);
    int count = 0;
    qsizetype start = 0;
    while (graphemes.toNextBoundary() >= 0) {
        const qsizetype end = graphemes.position();
        if (end <= start)
            continue;
        ++count;
        if (count > 3)
            return std::nullopt;
        // A letter: its first code point is a letter (marks may follow it).
        const char32_t first = QStringView(t).mid(start, end - start).toUcs4().value(0);
        if (!QChar::isLetter(first))
            return std::nullopt;
        start = end;
    }
    if (count != 3)
        return std::nullopt;
    return t;
}

QList<RatesDay> Rates::days() const
{
    return fromStored(m_store.value());
}

void Rates::refreshIfStale(const QDateTime &now)
{
    if (!m_options.network)
        return;
    if (m_fetching.load())
        return;
    const std::optional<QDateTime> newest = m_store.read([](const std::vector<StoredRatesDay> &days) {
        std::optional<QDateTime> latest;
        for (const StoredRatesDay &d : days)
            if (!latest || d.date > *latest)
                latest = d.date;
        return latest;
    });
    // A newest day far ahead of now (a clock that was wrong when it was stored) would freeze the
    // cache for good: more than 30 hours ahead counts as stale too.
    if (newest && newest->secsTo(now) <= 108000 && now.secsTo(*newest) <= 108000)
        return;
    // A failed fetch leaves a pause; a pause far longer than any we set means the clock went
    // back, and is over.
    const qint64 at = now.toMSecsSinceEpoch();
    if (const qint64 until = m_pausedUntil.load(); until > at && until - at <= kLongestPauseMs)
        return;
    bool expected = false;
    if (!m_fetching.compare_exchange_strong(expected, true))
        return;
    m_startedAt.store(at);
    // The fetch runs on this object's thread, never on the caller's; the caller does not wait.
    QMetaObject::invokeMethod(this, [this] { m_running.emplace(fetch()); }, Qt::QueuedConnection);
}

QCoro::Task<void> Rates::fetch()
{
    // Kept in the frame: the cache may go while the fetch waits.
    const std::shared_ptr<bool> gone = m_gone;
    bool stored = false;
    QString failure = QStringLiteral("the feed's address is not https");
    if (feedUrlAllowed(m_options.feedUrl)) {
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        HttpRequest request;
        request.url = m_options.feedUrl;
        request.deadline = m_options.deadline;
        request.maxBody = m_options.maxBody;
        request.redirects = HttpRequest::Redirects::HttpsOnly;
        request.inactivity = std::min(m_options.deadline, std::chrono::milliseconds(std::chrono::seconds(15)));
        m_stop = std::make_shared<FetchStop>();
        const std::expected<HttpAnswer, HttpError> answer = co_await httpFetch(m_network, request, m_stop);
        if (*gone)
            co_return; // stopped as the cache went
        m_stop.reset();
        if (answer && answer->status == 200) {
            const QByteArray body = answer->body;
            auto readAndStore = [this, body]() -> bool {
                const std::optional<QString> text = utf8Text(body);
                if (!text)
                    return false;
                const QList<RatesDay> days = parse(*text);
                if (days.isEmpty())
                    return false;
                m_store.setValue(toStored(days));
                m_store.save();
                return true;
            };
            QFuture<bool> storing = QtConcurrent::run(readAndStore);
            m_storing = storing;
            stored = co_await storing;
            if (*gone)
                co_return; // the cache went while the worker finished
            failure = QStringLiteral("the answer held no rates");
        } else if (answer) {
            failure = QStringLiteral("the answer was HTTP %1").arg(answer->status);
        } else {
            failure = answer.error().message();
        }
    }
    if (stored) {
        m_failures.store(0);
        m_pausedUntil.store(0);
    } else {
        const int failures = std::min(m_failures.fetch_add(1) + 1, 20);
        const qint64 pause = std::min(kFirstPauseMs << std::min(failures - 1, 16), kLongestPauseMs);
        m_pausedUntil.store(m_startedAt.load() + pause);
        logLine(QStringLiteral("Exchange rates: the download from %1 failed (%2); the next try waits %3 minutes.")
                    .arg(m_options.feedUrl.host(), failure)
                    .arg(pause / 60000));
    }
    m_fetching.store(false);
    Q_EMIT fetchEnded(stored);
}

} // namespace mivel
