// Reading one finding of the AI's answer: strict about form, lenient about absence. A value of the
// wrong type, an empty text, a day that isn't a real day or a word outside a closed vocabulary
// leaves only its own field absent; a finding without a known kind or a usable summary is refused.

#include "mail/mailsense.h"

#include "app/graphemes.h"

#include <QJsonArray>

#include <charconv>
#include <cmath>

namespace mivel::MailSense {

namespace {

qsizetype characterCount(const QString &text)
{
    GraphemeFinder finder(text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

std::optional<QString> text(const QJsonValue &value, int n)
{
    if (!value.isString())
        return std::nullopt;
    const QString trimmed = value.toString().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return firstGraphemes(trimmed, n);
}

std::optional<QString> lower(const QJsonValue &value, int n = 120)
{
    auto t = text(value, n);
    if (t)
        *t = t->toLower();
    return t;
}

std::optional<QString> oneOf(const QJsonValue &value, std::initializer_list<const char *> words)
{
    const auto t = lower(value);
    if (!t)
        return std::nullopt;
    for (const char *word : words)
        if (*t == QLatin1String(word))
            return t;
    return std::nullopt;
}

std::optional<QString> day(const QJsonValue &value)
{
    auto t = text(value, 120);
    if (!t || !parseDay(*t))
        return std::nullopt;
    return t;
}

bool countable(double amount)
{
    return amount > 0 && amount < 1'000'000; // also false for NaN
}

// A C-locale floating-point number making up the whole text: digits, one ".", an exponent. No
// blanks, no currency sign, no hexadecimal; infinities and NaN fail the range check after.
std::optional<double> decimalText(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    if (bytes.isEmpty() || bytes.startsWith('-') || bytes.startsWith('+'))
        return std::nullopt;
    double value = 0;
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<double> amount(const QJsonValue &value)
{
    std::optional<double> number;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (auto t = text(value, 120)) {
        t->replace(u',', u'.');
        number = decimalText(*t);
    }
    if (!number || !countable(*number))
        return std::nullopt;
    return number;
}

std::optional<bool> flag(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble()) {
        if (value.toDouble() == 0)
            return false;
        if (value.toDouble() == 1)
            return true;
    }
    return std::nullopt;
}

// A JSON number as a whole number, the fraction dropped; checked as a double first so that no
// out-of-range value is ever converted.
std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = std::trunc(value.toDouble());
    if (!std::isfinite(d) || d < -9.0e18 || d > 9.0e18)
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<QString> code(const QJsonValue &value)
{
    const auto t = text(value, 120);
    if (!t)
        return std::nullopt;
    const QString upper = t->toUpper();
    if (upper.size() != 3)
        return std::nullopt;
    for (QChar c : upper)
        if (c < u'A' || c > u'Z')
            return std::nullopt;
    return upper;
}

std::optional<QString> listed(const QJsonValue &value, const QList<QUuid> &list)
{
    const auto n = integer(value);
    if (!n || *n < 1 || *n > list.size())
        return std::nullopt;
    return list.at(qsizetype(*n - 1)).toString(QUuid::WithoutBraces).toUpper();
}

// Strings of an array, trimmed, empty ones dropped, each cut to `n` characters.
QStringList strings(const QJsonArray &array, int n)
{
    QStringList out;
    for (const QJsonValue &element : array)
        if (auto t = text(element, n))
            out.append(*t);
    return out;
}

} // namespace

std::optional<Leg> parseLeg(const QJsonObject &object)
{
    Leg leg;
    const auto mode = oneOf(object.value(u"mode"), {"flight", "train"});
    if (!mode)
        return std::nullopt;
    leg.mode = *mode;
    const auto departs = text(object.value(u"departs"), 16);
    if (!departs || !parseDayTime(*departs))
        return std::nullopt;
    leg.departs = *departs;
    leg.number = text(object.value(u"number"), 16);
    leg.carrier = text(object.value(u"carrier"), 40);
    leg.from = text(object.value(u"from"), 60);
    leg.fromCode = code(object.value(u"from_code"));
    leg.to = text(object.value(u"to"), 60);
    leg.toCode = code(object.value(u"to_code"));
    if (auto arrives = text(object.value(u"arrives"), 16); arrives && parseDayTime(*arrives))
        leg.arrives = arrives;
    leg.confirmation = text(object.value(u"confirmation"), 16);
    leg.seat = text(object.value(u"seat"), 6);
    return leg;
}

Stay parseStay(const QJsonObject &object)
{
    Stay stay;
    stay.name = text(object.value(u"name"), 80);
    stay.city = text(object.value(u"city"), 60);
    stay.checkIn = day(object.value(u"check_in"));
    stay.checkOut = day(object.value(u"check_out"));
    return stay;
}

std::optional<Reading> parseFinding(const QJsonObject &finding, const QList<QUuid> &bills,
                                    const QList<QUuid> &payments, const QDateTime &now)
{
    const auto kind = lower(finding.value(u"kind"));
    if (!kind || !kinds().contains(*kind))
        return std::nullopt;
    const auto summary = text(finding.value(u"summary"), 200);
    if (!summary || characterCount(*summary) <= 2)
        return std::nullopt;

    Reading r;
    r.kind = *kind;
    r.summary = *summary;
    r.read = now;
    const auto v = [&](const char *key) { return finding.value(QLatin1String(key)); };

    r.amount = amount(v("amount"));
    if (v("items").isArray()) {
        QStringList items = strings(v("items").toArray(), 70);
        if (items.size() > 3)
            items.resize(3);
        if (!items.isEmpty())
            r.items = items;
    }
    if (auto currency = text(v("currency"), 120); currency && characterCount(*currency) == 3)
        r.currency = currency->toUpper();
    r.period = oneOf(v("period"), {"weekly", "monthly", "yearly"});
    r.certainty = oneOf(v("certainty"), {"sure", "unsure", "no"});
    r.owner = oneOf(v("owner"), {"me", "other", "unknown"});
    if (v("stay").isObject())
        r.stay = parseStay(v("stay").toObject());
    r.language = lower(v("language"));
    r.status = lower(v("status"));
    r.delivery = day(v("delivery"));
    r.tracking = text(v("tracking"), 40);
    r.carrier = text(v("carrier"), 40);
    r.merchant = text(v("merchant"), 60);
    r.order = text(v("order"), 40);
    r.payee = text(v("payee"), 60);
    r.due = day(v("due"));
    r.autopay = flag(v("autopay"));
    r.renewal = lower(v("renewal"));
    r.service = text(v("service"), 60);
    r.renews = day(v("renews"));
    r.trialEnds = day(v("trial_ends"));
    if (v("trip").isObject())
        r.trip = parseLeg(v("trip").toObject());
    r.invoice = text(v("invoice"), 40);
    r.paysBill = listed(v("pays"), bills);
    r.refund = flag(v("refund"));
    r.renewing = flag(v("renewing"));
    r.ads = flag(v("ads"));
    r.quote = text(v("quote"), 240);
    r.confirmed = flag(v("confirmed"));
    if (v("trips").isArray()) {
        const QJsonArray array = v("trips").toArray();
        const bool allObjects =
            std::all_of(array.begin(), array.end(), [](const QJsonValue &e) { return e.isObject(); });
        if (allObjects) {
            QList<Leg> legs;
            for (const QJsonValue &element : array)
                if (auto leg = parseLeg(element.toObject()))
                    legs.append(*leg);
            if (!legs.isEmpty())
                r.legs = legs;
        }
    }
    r.reference = text(v("reference"), 24);
    r.paid = flag(v("paid"));
    r.each = amount(v("each"));
    if (auto count = integer(v("count")); count && *count >= 1 && *count <= 20)
        r.count = count;
    if (auto when = text(v("when"), 16); when && parseDay(when->left(10)))
        r.when = when;
    r.place = text(v("place"), 120);
    r.appointment = lower(v("appointment"), 20);
    r.cancelled = flag(v("cancelled"));
    r.ask = text(v("ask"), 200);
    r.returnBy = day(v("return_by"));
    r.warrantyUntil = day(v("warranty_until"));
    if (v("tags").isArray()) {
        QStringList tags = strings(v("tags").toArray(), 20);
        for (QString &tag : tags)
            tag = tag.toLower();
        r.tags = tags;
    }
    if (v("balance").isDouble())
        r.balance = v("balance").toDouble();
    r.category = text(v("category"), 20);
    r.documentKind = text(v("document_kind"), 24);
    r.forwardedFrom = text(v("forwarded_from"), 160);
    r.sameExpense = listed(v("same_expense"), payments);
    return r;
}

} // namespace mivel::MailSense
