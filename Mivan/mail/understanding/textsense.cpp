#include "mail/understanding/textsense.h"
#include "app/graphemes.h"

#include "agent/engines/backgroundaiturns.h"
#include "app/settingsstore.h"
#include "mail/understanding/understandingstatus.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QThread>

#include <QCoro/QCoroFuture>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace mivel {

namespace {

// ---- characters ------------------------------------------------------------------------

// The code point at `i`, and where the next one starts.
char32_t codePointAt(const QString &s, qsizetype i, qsizetype *next)
{
    const QChar c = s.at(i);
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
        *next = i + 2;
        return QChar::surrogateToUcs4(c, s.at(i + 1));
    }
    *next = i + 1;
    return c.unicode();
}

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Spaces and tabs: the space separators of Unicode (no-break spaces among them) and the tab.
bool isBlank(char32_t c)
{
    return c == U'\t' || u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

// Trims code points that `drop` accepts at both ends.
template<class Pred>
QString trimmedBy(const QString &s, Pred drop)
{
    qsizetype start = 0;
    qsizetype end = s.size();
    while (start < end) {
        qsizetype next = 0;
        if (!drop(codePointAt(s, start, &next)))
            break;
        start = next;
    }
    while (end > start) {
        qsizetype first = end - 1;
        if (s.at(first).isLowSurrogate() && first > start && s.at(first - 1).isHighSurrogate())
            --first;
        qsizetype next = 0;
        if (!drop(codePointAt(s, first, &next)))
            break;
        end = first;
    }
    return s.mid(start, end - start);
}

QString trimmedOfBlanks(const QString &s)
{
    return trimmedBy(s, isBlank);
}

QString trimmedOfBlanksAndBreaks(const QString &s)
{
    return trimmedBy(s, [](char32_t c) { return isBlank(c) || isLineBreak(c); });
}

// The number of user-perceived characters (grapheme clusters).
qsizetype characterCount(const QString &s)
{
    if (s.isEmpty())
        return 0;
    GraphemeFinder finder(s);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Line breaks and other control characters become spaces, so a text stays on its own line.
QString onOneLine(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        qsizetype next = 0;
        const char32_t c = codePointAt(s, i, &next);
        const int type = u_charType(UChar32(c));
        if (type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR)
            out += QLatin1Char(' ');
        else
            out += QStringView(s).mid(i, next - i);
        i = next;
    }
    return out;
}

// Ascending by Unicode scalar values (UTF-16 order differs above the surrogates).
bool scalarLess(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        qsizetype ni = 0;
        qsizetype nj = 0;
        const char32_t x = codePointAt(a, i, &ni);
        const char32_t y = codePointAt(b, j, &nj);
        if (x != y)
            return x < y;
        i = ni;
        j = nj;
    }
    return i >= a.size() && j < b.size();
}

// Case folded (full, no locale), decomposed, diacritic marks dropped, composed again.
QString foldCaseAndDiacritics(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text.toCaseFolded();
    icu::UnicodeString folded(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    const icu::UnicodeString decomposed = nfd->normalize(folded, status);
    if (U_FAILURE(status))
        return text.toCaseFolded();
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        i += U16_LENGTH(c);
        // A diacritic is a non-spacing mark with the Diacritic property: accents, cedillas,
        // Arabic and Hebrew vowel points; vowel signs that make another letter stay.
        if (u_charType(c) == U_NON_SPACING_MARK && u_hasBinaryProperty(c, UCHAR_DIACRITIC))
            continue;
        bare.append(c);
    }
    const icu::UnicodeString composed = nfc->normalize(bare, status);
    if (U_FAILURE(status))
        return text.toCaseFolded();
    return QString(reinterpret_cast<const QChar *>(composed.getBuffer()), composed.length());
}

// ---- answers ---------------------------------------------------------------------------

// A decimal whole number: an optional sign, then digits only. None when it isn't one or is
// too large to matter.
std::optional<qint64> wholeNumber(const QString &s)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == s.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (value > 1'000'000'000'000LL)
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// "true"/"false" after a boolean, "false" for anything else.
QString flag(const QJsonObject &object, const QString &name)
{
    const QJsonValue v = object.value(name);
    return boolText(v.isBool() && v.toBool());
}

bool hasLetter(const QString &s)
{
    for (qsizetype i = 0; i < s.size();) {
        qsizetype next = 0;
        if (u_isalpha(UChar32(codePointAt(s, i, &next))))
            return true;
        i = next;
    }
    return false;
}

const QStringList &trackingWords()
{
    static const QStringList words{QStringLiteral("ordered"),   QStringLiteral("shipped"),
                                   QStringLiteral("in_transit"), QStringLiteral("out_for_delivery"),
                                   QStringLiteral("delivered"), QStringLiteral("returned"),
                                   QStringLiteral("problem")};
    return words;
}

std::optional<TextSense::Fields> merchantFields(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    const QString word = v.toString();
    for (const QString &name : TextSense::spendingCategoryNames()) {
        if (word.compare(name, Qt::CaseInsensitive) == 0)
            return TextSense::Fields{{QStringLiteral("category"), name}};
    }
    return std::nullopt;
}

std::optional<TextSense::Fields> shopFields(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    // One line: a name the AI was talked into breaking can't start lines where it is shown. The
    // control characters become blanks first, so none is left at either end.
    const QString name = trimmedOfBlanksAndBreaks(onOneLine(v.toString()));
    const qsizetype length = characterCount(name);
    if (length < 2 || length > 40 || !hasLetter(name))
        return std::nullopt;
    return TextSense::Fields{{QStringLiteral("name"), name}};
}

std::optional<TextSense::Fields> trackingFields(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject object = v.toObject();
    const QJsonValue status = object.value(QLatin1String("status"));
    if (!status.isString())
        return std::nullopt;
    const QString word = status.toString().toLower();
    if (!trackingWords().contains(word))
        return std::nullopt;
    TextSense::Fields fields{{QStringLiteral("status"), word}};
    const QJsonValue english = object.value(QLatin1String("english"));
    if (english.isString()) {
        const QString line = trimmedOfBlanksAndBreaks(onOneLine(english.toString()));
        const qsizetype length = characterCount(line);
        if (length >= 3 && length <= 120)
            fields.emplace(QStringLiteral("english"), line);
    }
    return fields;
}

std::optional<TextSense::Fields> toDoFields(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject object = v.toObject();
    const QJsonValue given = object.value(QLatin1String("minutes"));
    std::optional<qint64> minutes;
    if (given.isDouble()) {
        const double whole = std::trunc(given.toDouble());
        if (std::isfinite(whole) && std::fabs(whole) < 1.0e12)
            minutes = qint64(whole);
    } else if (given.isString()) {
        minutes = wholeNumber(given.toString());
    }
    if (!minutes || *minutes < 5 || *minutes > 480)
        return std::nullopt;
    const qint64 kept = std::clamp<qint64>(*minutes, 10, 240);
    return TextSense::Fields{{QStringLiteral("minutes"), QString::number(kept)},
                             {QStringLiteral("focus"), flag(object, QStringLiteral("focus"))},
                             {QStringLiteral("workout"), flag(object, QStringLiteral("workout"))}};
}

std::optional<TextSense::Fields> eventFields(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject object = v.toObject();
    const QJsonValue somewhere = object.value(QLatin1String("somewhere"));
    return TextSense::Fields{{QStringLiteral("focus"), flag(object, QStringLiteral("focus"))},
                             {QStringLiteral("somewhere"), boolText(!(somewhere.isBool() && !somewhere.toBool()))}};
}

std::optional<TextSense::Fields> fieldsOf(TextSense::Kind kind, const QJsonValue &v)
{
    switch (kind) {
    case TextSense::Kind::Merchant:
        return merchantFields(v);
    case TextSense::Kind::Shop:
        return shopFields(v);
    case TextSense::Kind::Tracking:
        return trackingFields(v);
    case TextSense::Kind::ToDo:
        return toDoFields(v);
    case TextSense::Kind::Event:
        return eventFields(v);
    }
    return std::nullopt;
}

} // namespace

// ---- one read's texts in flight ----------------------------------------------------------------

// The keys a read asks for; they leave the set in flight when the read ends, however it ends.
struct TextSense::Pending {
    QPointer<TextSense> owner;
    QStringList keys;

    Pending(TextSense *sense, QStringList asked) : owner(sense), keys(std::move(asked))
    {
        for (const QString &k : std::as_const(keys))
            owner->m_inFlight.insert(k);
    }
    ~Pending()
    {
        if (!owner)
            return;
        for (const QString &k : std::as_const(keys))
            owner->m_inFlight.remove(k);
    }
    Pending(const Pending &) = delete;
    Pending &operator=(const Pending &) = delete;
};

// ---- the classifier ------------------------------------------------------------------------

TextSense::TextSense(const SettingsStore &settings, BackgroundAITurns &turns, const QString &file, Ask ask,
                     Clocks clocks, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_turns(turns)
    , m_ask(ask ? std::move(ask) : Ask(&BackgroundAI::answerWithChosenEngine))
    , m_clocks(std::move(clocks))
    , m_store(file, Cache{}, StoreFormat{json::DateForm::SecondsSince1970, FileMode::OwnerOnly})
    , m_writer(QStringLiteral("mivel.textsense"))
{
    if (!m_clocks.wall)
        m_clocks.wall = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_clocks.steady)
        m_clocks.steady = [] { return std::chrono::steady_clock::now(); };
}

TextSense::~TextSense() = default;

QString TextSense::kindWord(Kind kind)
{
    switch (kind) {
    case Kind::Merchant:
        return QStringLiteral("merchant");
    case Kind::Tracking:
        return QStringLiteral("tracking");
    case Kind::ToDo:
        return QStringLiteral("todo");
    case Kind::Shop:
        return QStringLiteral("shop");
    case Kind::Event:
        return QStringLiteral("event");
    }
    return {};
}

QString TextSense::normalised(const QString &text)
{
    QString s = foldCaseAndDiacritics(text);
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    s.replace(QChar(0x202F), QLatin1Char(' '));
    s.replace(QChar(0x2019), QLatin1Char('\''));
    s = trimmedOfBlanks(s);
    s = s.toLower();
    return trimmedOfBlanksAndBreaks(s);
}

QString TextSense::key(Kind kind, const QString &text)
{
    return kindWord(kind) + QLatin1Char('|') + normalised(text);
}

const QStringList &TextSense::spendingCategoryNames()
{
    static const QStringList names{
        QStringLiteral("groceries"), QStringLiteral("eatingOut"),     QStringLiteral("delivery"),
        QStringLiteral("transport"), QStringLiteral("travel"),        QStringLiteral("shopping"),
        QStringLiteral("subscriptions"), QStringLiteral("bills"),     QStringLiteral("health"),
        QStringLiteral("entertainment"), QStringLiteral("cash"),      QStringLiteral("transfers"),
        QStringLiteral("income"),    QStringLiteral("other"),
    };
    return names;
}

QString TextSense::header(Kind kind)
{
    switch (kind) {
    case Kind::Merchant:
        return QStringLiteral(
            "Below are the names of shops and payees on someone's card payments and bank statement, written any way and in any "
            "language. For each, say what kind of spending it is: groceries, eatingOut (restaurants, cafés, bars), delivery "
            "(food delivery), transport (fuel, taxis, public transport, parking), travel (flights, hotels, trains), shopping, "
            "subscriptions, bills (utilities, phone, rent, insurance), health, entertainment, cash, transfers, or other when you "
            "can't tell.\nReply with one JSON object and nothing else, like {\"1\":\"groceries\",\"2\":\"other\"}.\n");
    case Kind::Shop:
        return QStringLiteral(
            "Below are shop and company names as printed on receipts and bank statements — some read by a camera, so a letter "
            "may be misread (\"Italta S.R.1.\" is \"Italia S.r.l.\"). For each give the name people call it by, like \"Lidl\" or "
            "\"Conad\": no legal words (S.r.l., Inc., GmbH), no country, city or branch.\nReply with one JSON object and nothing "
            "else, like {\"1\":\"Lidl\"}.\n");
    case Kind::Tracking:
        return QStringLiteral(
            "Below are events from a parcel carrier's tracking, in any language. For each give \"status\": ordered (a label was "
            "created), shipped (picked up), in_transit, out_for_delivery, delivered, returned or problem; and \"english\": the "
            "event in plain English, under 12 words.\nReply with one JSON object and nothing else, like "
            "{\"1\":{\"status\":\"in_transit\",\"english\":\"Arrived at the sorting centre in Milan\"}}.\n");
    case Kind::ToDo:
        return QStringLiteral(
            "Below are someone's to-dos, in any language. For each give \"minutes\": about how long it takes (10 to 240); "
            "\"focus\": true when it needs time without interruptions (writing, preparing, reviewing, studying, building); "
            "\"workout\": true when it's exercise.\nReply with one JSON object and nothing else, like "
            "{\"1\":{\"minutes\":15,\"focus\":false,\"workout\":false}}.\n");
    case Kind::Event:
        return QStringLiteral(
            "Below are the titles and places of someone's calendar events, in any language. For each give \"focus\": true when "
            "it's time set aside for working alone; \"somewhere\": true when it's a real place to travel to, false for a call, a "
            "video meeting or a link.\nReply with one JSON object and nothing else, like "
            "{\"1\":{\"focus\":false,\"somewhere\":true}}.\n");
    }
    return {};
}

QString TextSense::prompt(Kind kind, const QStringList &batch)
{
    QString text = header(kind);
    for (qsizetype i = 0; i < batch.size(); ++i) {
        text += QLatin1Char('\n');
        text += QString::number(i + 1);
        text += QLatin1String(". ");
        text += onOneLine(firstGraphemes(batch.at(i), kMaxLength));
    }
    return text;
}

std::map<int, TextSense::Fields> TextSense::parse(Kind kind, const QString &answer, int batchSize)
{
    std::map<int, Fields> found;
    const qsizetype open = answer.indexOf(QLatin1Char('{'));
    const qsizetype close = answer.lastIndexOf(QLatin1Char('}'));
    if (open < 0 || close < 0 || open >= close)
        return found;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(answer.mid(open, close - open + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return found;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::optional<qint64> n = wholeNumber(it.key());
        if (!n || *n < 1 || *n > batchSize)
            continue;
        // Two members naming one text ("1" and "01"): the first that fits, in key order.
        if (found.contains(int(*n)))
            continue;
        if (auto fields = fieldsOf(kind, it.value()))
            found.emplace(int(*n), std::move(*fields));
    }
    return found;
}

std::optional<TextSense::Fields> TextSense::cached(Kind kind, const QString &text) const
{
    const QString k = key(kind, text);
    return m_store.read([&](const Cache &cache) -> std::optional<Fields> {
        const auto it = cache.find(k);
        if (it == cache.end())
            return std::nullopt;
        return it->second.fields;
    });
}

qsizetype TextSense::count() const
{
    return m_store.read([](const Cache &cache) { return qsizetype(cache.size()); });
}

bool TextSense::restingAt(std::chrono::steady_clock::time_point now) const
{
    return m_lastFailure && now - *m_lastFailure <= kRest;
}

bool TextSense::resting() const
{
    return restingAt(m_clocks.steady());
}

QCoro::Task<std::map<QString, TextSense::Fields>> TextSense::read(Kind kind, QStringList texts,
                                                                   std::chrono::milliseconds limit)
{
    Q_ASSERT(QThread::currentThread() == thread());
    QPointer<TextSense> self(this);
    std::map<QString, Fields> result;

    // The distinct texts and their keys, folded outside the store's lock.
    QStringList distinct;
    {
        QSet<QString> seen;
        for (const QString &t : std::as_const(texts)) {
            if (!seen.contains(t)) {
                seen.insert(t);
                distinct.append(t);
            }
        }
    }
    QStringList keys;
    keys.reserve(distinct.size());
    for (const QString &t : std::as_const(distinct))
        keys.append(key(kind, t));

    const bool mayAsk = understandingEnabled(m_settings);
    // One text asked per key; the others of this read with the same key take its answer.
    std::map<QString, QStringList> textsOfKey;
    std::vector<std::pair<QString, QString>> toAsk; // text, key
    m_store.read([&](const Cache &cache) {
        for (qsizetype i = 0; i < distinct.size(); ++i) {
            const QString &t = distinct.at(i);
            const QString &k = keys.at(i);
            if (const auto it = cache.find(k); it != cache.end()) {
                result.emplace(t, it->second.fields);
                continue;
            }
            if (!mayAsk || m_inFlight.contains(k))
                continue;
            const qsizetype length = characterCount(trimmedOfBlanksAndBreaks(t));
            if (length < kMinLength || length > kMaxLength)
                continue;
            auto &sharing = textsOfKey[k];
            if (sharing.isEmpty())
                toAsk.emplace_back(t, k);
            sharing.append(t);
        }
    });
    std::sort(toAsk.begin(), toAsk.end(), [](const auto &a, const auto &b) { return scalarLess(a.first, b.first); });

    QStringList askedKeys;
    for (const auto &item : toAsk)
        askedKeys.append(item.second);
    const Pending pending(this, askedKeys);

    const Ask work = m_ask;
    for (std::size_t first = 0; first < toAsk.size();) {
        // Consent taken back or reading paused while a batch was out: nothing more is sent.
        if (restingAt(m_clocks.steady()) || !understandingEnabled(m_settings))
            break;
        const std::size_t end = std::min(toAsk.size(), first + std::size_t(kBatchSize));
        QStringList batch;
        for (std::size_t i = first; i < end; ++i)
            batch.append(toAsk[i].first);
        const QString text = prompt(kind, batch);

        // The gate is asked again once the turn is ours: the wait behind other background work
        // can be long, and reading may have been paused or its consent taken back meanwhile.
        auto refused = std::make_shared<bool>(false);
        BackgroundAI::Work gated = [self, work, refused](QString asked, std::shared_ptr<RunHandle> stop) {
            return gatedTurn(self, work, std::move(asked), std::move(stop), refused);
        };
        QCoro::Task<std::optional<QString>> asking = BackgroundAI::ask(m_turns, std::move(gated), text, limit);
        const std::optional<QString> answer = co_await asking;
        if (!self || *refused)
            co_return result;

        const std::map<int, Fields> parsed = answer ? parse(kind, *answer, int(batch.size())) : std::map<int, Fields>{};
        if (parsed.empty()) {
            // Nothing usable: rest, and leave the rest of the list unasked.
            m_lastFailure = m_clocks.steady();
            break;
        }
        std::map<QString, Fields> answers;
        for (const auto &[n, fields] : parsed) {
            const QString &k = toAsk[first + std::size_t(n - 1)].second;
            answers.emplace(k, fields);
            for (const QString &t : std::as_const(textsOfKey[k]))
                result.insert_or_assign(t, fields);
        }
        QCoro::Task<void> storing = merge(std::move(answers));
        co_await storing;
        if (!self)
            co_return result;
        first = end;
    }
    co_return result;
}

QCoro::Task<std::optional<QString>> TextSense::gatedTurn(QPointer<TextSense> self, Ask work, QString prompt,
                                                         std::shared_ptr<RunHandle> stop, std::shared_ptr<bool> refused)
{
    if (!self || !understandingEnabled(self->m_settings)) {
        *refused = true;
        co_return std::nullopt;
    }
    const std::optional<QString> answer = co_await work(std::move(prompt), std::move(stop));
    co_return answer;
}

QCoro::Task<void> TextSense::merge(std::map<QString, Fields> answers)
{
    const QDateTime now = m_clocks.wall();
    m_store.modify([&](Cache &cache) {
        for (auto &[k, fields] : answers)
            cache.insert_or_assign(k, Answer{std::move(fields), now});
        const qsizetype over = qsizetype(cache.size()) - kMaxAnswers;
        if (over <= 0)
            return;
        // The oldest go first; answers of one moment in key order.
        std::vector<std::pair<QDateTime, QString>> ages;
        ages.reserve(cache.size());
        for (const auto &[k, answer] : cache)
            ages.emplace_back(answer.at, k);
        std::partial_sort(ages.begin(), ages.begin() + over, ages.end());
        for (qsizetype i = 0; i < over; ++i)
            cache.erase(ages[std::size_t(i)].second);
    });
    // The file is written on the classifier's own queue; a failed write keeps the answers in
    // memory (the store logs it).
    QFuture<void> saving = m_writer.submit([store = &m_store] { (void)store->save(); });
    co_await saving;
}

std::optional<MailSense::OrderStatus> parcelStatus(const TextSense::Fields &fields)
{
    const auto it = fields.find(QStringLiteral("status"));
    if (it == fields.end())
        return std::nullopt;
    const QString &word = it->second;
    if (word == QLatin1String("ordered"))
        return MailSense::OrderStatus::Ordered;
    if (word == QLatin1String("shipped"))
        return MailSense::OrderStatus::Shipped;
    if (word == QLatin1String("in_transit"))
        return MailSense::OrderStatus::InTransit;
    if (word == QLatin1String("out_for_delivery"))
        return MailSense::OrderStatus::OutForDelivery;
    if (word == QLatin1String("delivered"))
        return MailSense::OrderStatus::Delivered;
    if (word == QLatin1String("returned"))
        return MailSense::OrderStatus::Returned;
    return std::nullopt;
}

} // namespace mivel
