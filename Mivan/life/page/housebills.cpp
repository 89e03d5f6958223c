#include "life/page/housebills.h"

#include "app/settingsstore.h"
#include "money/billkeys.h"
#include "money/brands.h"
#include "money/moneytext.h"
#include "money/moneywatch.h"

#include <algorithm>
#include <cmath>

namespace mivel::housebills {

namespace {

// Stems meant as the start of longer words: "Acquedotto", "Copropriété", "Electrical",
// "Wasserversorgung", "Stromnetz".
bool isStem(const QString &key)
{
    static const QStringList stems{"acquedott", "copropri", "electric", "elettric", "wasser", "strom"};
    return stems.contains(key);
}

// The keyword lists, each keyword matched as whole words against the test text (whose words are
// parted by single spaces, with one in front and one at the end): "gaz" is not in "Magazine",
// "water" not in "Waterstones", "power" not in "PowerSchool", " rent " not in "current"; a stem
// matches at the start of a word.
QStringList words(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *w : list) {
        const QString key = QString::fromUtf8(w).trimmed();
        out << (isStem(key) ? QLatin1Char(' ') + key : QLatin1Char(' ') + key + QLatin1Char(' '));
    }
    return out;
}

const QStringList &rentWords()
{
    static const QStringList w = words({" rent ", "affitto", "loyer", "alquiler", "miete", "condominio", "condominium",
                                        " hoa ", "landlord", "syndic", "copropri"});
    return w;
}
const QStringList &waterWords()
{
    static const QStringList w = words({"water", "acqua", "acquedott", " eau ", "agua", "wasser", "abbanoa", " smat ",
                                        "metropolitana milanese", "lydec", "redal", "amendis"});
    return w;
}
const QStringList &gasWords()
{
    static const QStringList w = words({" gas ", "gaz", "italgas", "plenitude", "town gas", "petrotrade", "naturgy"});
    return w;
}
const QStringList &gasOverrideWords()
{
    static const QStringList w = words({"luce", "electric", "elettric", "strom"});
    return w;
}
const QStringList &electricityWords()
{
    static const QStringList w = words({"electric", "elettric", "luce", "energia", "energy", "énergie", "strom", "power",
                                        " enel ", " a2a ", "edison", " hera ", " iren ", " acea ", "sorgenia", " edf ",
                                        "octopus", "engie", " eehc ", " onee ", "electricidad", "iberdrola", "endesa"});
    return w;
}
const QStringList &internetWords()
{
    static const QStringList w = words({"fastweb", " tim ", "telecom", "vodafone", "iliad", "windtre", "wind tre",
                                        "orange", " free ", " sfr ", "bouygues", "etisalat", " we ", " inwi ", "fibra",
                                        "fibre", "fiber", "internet", "broadband", "starlink", "comcast", "xfinity",
                                        "at&t", "verizon"});
    return w;
}

// Halves away from zero, as plain digits; amounts too large for an integer keep their digits.
QString wholeText(double amount)
{
    if (!std::isfinite(amount))
        return QStringLiteral("0");
    const double r = std::round(amount);
    if (std::fabs(r) < 9.0e15)
        return QString::number(qint64(r));
    return QString::number(r, 'f', 0);
}

QDateTime monthStart(const QDateTime &now)
{
    const QDate d = now.toLocalTime().date();
    return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0), Qt::LocalTime);
}

QString groupOf(const Bill &bill, const Context &context)
{
    if (!bill.currency || bill.currency->trimmed().isEmpty())
        return context.homeCurrency;
    const QString text = bill.currency->trimmed();
    return currencyCode(text, context.region).value_or(text);
}

QStringList storedList(SettingsStore &settings, const char *key)
{
    const std::optional<QVariant> value = settings.object(QString::fromLatin1(key));
    if (!value)
        return {};
    QStringList out;
    for (const QVariant &v : value->toList())
        if (v.typeId() == QMetaType::QString)
            out << v.toString();
    return out;
}

void addToList(SettingsStore &settings, const char *key, const QString &entry)
{
    if (entry.isEmpty())
        return;
    QStringList list = storedList(settings, key);
    if (list.contains(entry))
        return;
    list << entry;
    settings.setValue(QString::fromLatin1(key), list);
}

} // namespace

const std::array<Kind, 5> &allKinds()
{
    static const std::array<Kind, 5> kinds{Kind::Electricity, Kind::Gas, Kind::Water, Kind::Internet, Kind::Rent};
    return kinds;
}

const std::array<Kind, 4> &utilityKinds()
{
    static const std::array<Kind, 4> kinds{Kind::Electricity, Kind::Gas, Kind::Water, Kind::Internet};
    return kinds;
}

QString kindRaw(Kind kind)
{
    switch (kind) {
    case Kind::Electricity:
        return QStringLiteral("electricity");
    case Kind::Gas:
        return QStringLiteral("gas");
    case Kind::Water:
        return QStringLiteral("water");
    case Kind::Internet:
        return QStringLiteral("internet");
    case Kind::Rent:
        return QStringLiteral("rent");
    }
    return {};
}

std::optional<Kind> kindFromRaw(const QString &text)
{
    for (Kind k : allKinds())
        if (kindRaw(k) == text)
            return k;
    return std::nullopt;
}

QString kindTitle(Kind kind)
{
    switch (kind) {
    case Kind::Electricity:
        return QStringLiteral("Electricity");
    case Kind::Gas:
        return QStringLiteral("Gas");
    case Kind::Water:
        return QStringLiteral("Water");
    case Kind::Internet:
        return QStringLiteral("Internet & phone");
    case Kind::Rent:
        return QStringLiteral("Rent & building");
    }
    return {};
}

QColor kindTint(Kind kind)
{
    switch (kind) {
    case Kind::Electricity:
        return QColor(0xFB, 0xBF, 0x24);
    case Kind::Gas:
        return QColor(0xFB, 0x92, 0x3C);
    case Kind::Water:
        return QColor(0x38, 0xBD, 0xF8);
    case Kind::Internet:
        return QColor(0xA7, 0x8B, 0xFA);
    case Kind::Rent:
        return QColor(0x34, 0xD3, 0x99);
    }
    return {};
}

Context readContext(SettingsStore &settings)
{
    Context c;
    const QStringList notHouse = storedList(settings, kNotHouseKey);
    c.notHouse = QSet<QString>(notHouse.begin(), notHouse.end());
    const HomeRegion home = homeRegion(settings);
    c.region = home.region;
    c.homeCurrency = home.homeCurrency();
    return c;
}

double Month::total() const
{
    double sum = 0;
    for (double v : amounts)
        sum += v;
    return sum;
}

double Month::utilityTotal() const
{
    double sum = 0;
    for (Kind k : utilityKinds())
        sum += amounts.value(k, 0);
    return sum;
}

QString Line::fineKey() const
{
    return payeeKey + QLatin1Char('|') + wholeText(latest);
}

bool containsAny(const QStringList &keywords, const QString &text)
{
    return std::any_of(keywords.begin(), keywords.end(), [&](const QString &k) { return text.contains(k); });
}

std::optional<double> median(QList<double> values)
{
    if (values.isEmpty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    if (n % 2 == 1)
        return values[n / 2];
    return (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString payeeKeyOf(const Bill &bill)
{
    return bill.payeeIdentity();
}

QString testText(const Bill &bill)
{
    const std::optional<Brand> brand = bill.catalogBrand();
    const QString joined = bill.payee + QLatin1Char(' ') + (brand ? brand->name : QString());
    QString text = joined.normalized(QString::NormalizationForm_C).toLower();
    for (QChar &c : text)
        if (!c.isLetterOrNumber() && c != QLatin1Char('&'))
            c = QLatin1Char(' ');
    // One space between words, so that a keyword of two words matches "Wind - Tre".
    return QLatin1Char(' ') + text.simplified() + QLatin1Char(' ');
}

std::optional<Kind> kind(const Bill &bill, const QSet<QString> &notHouse)
{
    if (!notHouse.isEmpty() && notHouse.contains(payeeKeyOf(bill)))
        return std::nullopt;
    const QString text = testText(bill);
    if (containsAny(rentWords(), text))
        return Kind::Rent;
    if (containsAny(waterWords(), text))
        return Kind::Water;
    if (containsAny(gasWords(), text) && !containsAny(gasOverrideWords(), text))
        return Kind::Gas;
    if (containsAny(electricityWords(), text))
        return Kind::Electricity;
    const std::optional<Brand> brand = bill.catalogBrand();
    if (brand && brand->kind == Brand::Kind::Phone)
        return Kind::Internet;
    if (containsAny(internetWords(), text))
        return Kind::Internet;
    return std::nullopt;
}

QList<Recognised> recognise(const std::vector<Bill> &bills, const Context &context)
{
    QList<Recognised> out;
    for (const Bill &b : bills) {
        if (!b.amount || !std::isfinite(*b.amount) || !(*b.amount > 0))
            continue;
        const std::optional<QDateTime> date = b.issued ? b.issued : b.due;
        if (!date || !date->isValid())
            continue;
        const std::optional<Kind> k = kind(b, context.notHouse);
        if (!k)
            continue;
        out.append(Recognised{b, *k, *b.amount, *date, payeeKeyOf(b)});
    }
    return out;
}

QMap<QString, QList<Recognised>> currencyGroups(const QList<Recognised> &bills, const Context &context)
{
    QMap<QString, QList<Recognised>> groups;
    for (const Recognised &r : bills)
        groups[groupOf(r.bill, context)].append(r);
    return groups;
}

std::optional<Line> line(Kind kind, const QList<Recognised> &bills, const QDateTime &now, const QLocale &locale)
{
    QList<Recognised> ofKind;
    for (const Recognised &r : bills)
        if (r.kind == kind)
            ofKind.append(r);
    if (ofKind.isEmpty())
        return std::nullopt;
    std::stable_sort(ofKind.begin(), ofKind.end(),
                     [](const Recognised &a, const Recognised &b) { return a.date < b.date; });
    const Recognised &latest = ofKind.last();
    QList<Recognised> earlier;
    for (qsizetype i = 0; i + 1 < ofKind.size(); ++i)
        if (ofKind[i].payeeKey == latest.payeeKey)
            earlier.append(ofKind[i]);

    Line l;
    l.kind = kind;
    const std::optional<Brand> brand = latest.bill.catalogBrand();
    l.payee = brand ? brand->name : latest.bill.payee;
    l.payeeKey = latest.payeeKey;
    l.latest = latest.amount;
    l.on = latest.date;

    const QDateTime yearAgo = latest.date.addYears(-1);
    constexpr qint64 kNear = 1728000; // 20 days, in seconds
    for (const Recognised &e : earlier) {
        if (std::llabs(e.date.secsTo(yearAgo)) < kNear) {
            l.usual = e.amount;
            const int month = e.date.toLocalTime().date().month();
            l.against = QStringLiteral("last ") + locale.standaloneMonthName(month, QLocale::LongFormat);
            break;
        }
    }
    if (!l.usual && (kind == Kind::Water || kind == Kind::Internet || kind == Kind::Rent) && earlier.size() >= 2) {
        QList<double> recent;
        for (qsizetype i = std::max<qsizetype>(0, earlier.size() - 6); i < earlier.size(); ++i)
            recent.append(earlier[i].amount);
        l.usual = median(recent);
    }
    if (l.usual && *l.usual > 0)
        l.change = l.latest / *l.usual - 1;
    else
        l.usual.reset();

    if (kind == Kind::Internet || kind == Kind::Rent) {
        const QDateTime start = now.addMonths(-13);
        for (const Recognised &r : ofKind) {
            if (r.payeeKey != latest.payeeKey || r.date < start)
                continue;
            const double rise = latest.amount / r.amount - 1;
            // A rise of exactly 8 % (32.40 after 30.00) is no creep, whatever the rounding.
            if (rise > 0.08 + 1e-9)
                l.creep = Creep{rise, r.date};
            break;
        }
    }
    return l;
}

std::optional<Summary> summary(const std::vector<Bill> &bills, const QDateTime &now, const Context &context)
{
    const QList<Recognised> recognised = recognise(bills, context);
    if (recognised.isEmpty())
        return std::nullopt;
    const QMap<QString, QList<Recognised>> groups = currencyGroups(recognised, context);

    const QDateTime first = monthStart(now);
    const QDateTime windowStart = first.addMonths(-11);
    const QDateTime windowEnd = first.addMonths(1);
    auto inWindow = [&](const Recognised &r) { return r.date >= windowStart && r.date < windowEnd; };

    // The group with the most bills in the twelve months; then the most over all dates; then
    // the home currency; then the first code.
    QString chosen;
    qsizetype bestWindow = -1;
    qsizetype bestAll = -1;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const qsizetype window = std::count_if(it->begin(), it->end(), inWindow);
        const qsizetype all = it->size();
        const bool better = window > bestWindow || (window == bestWindow && all > bestAll)
            || (window == bestWindow && all == bestAll && it.key() == context.homeCurrency);
        if (better) {
            chosen = it.key();
            bestWindow = window;
            bestAll = all;
        }
    }
    if (bestWindow <= 0)
        return std::nullopt;
    const QList<Recognised> &group = groups[chosen];

    Summary s;
    s.currency = chosen;
    for (int i = 0; i < 12; ++i) {
        Month m;
        m.start = windowStart.addMonths(i);
        const QDateTime end = m.start.addMonths(1);
        for (const Recognised &r : group)
            if (r.date >= m.start && r.date < end)
                m.amounts[r.kind] += r.amount;
        s.months.append(m);
    }
    double rent = 0;
    int active = 0;
    for (const Month &m : s.months) {
        s.year += m.total();
        rent += m.amounts.value(Kind::Rent, 0);
        if (m.total() > 0)
            ++active;
    }
    const int n = std::max(active, 1);
    s.perMonth = (s.year - rent) / n;
    if (rent > 0)
        s.withRent = s.year / n;
    for (Kind k : allKinds())
        if (std::optional<Line> l = line(k, group, now, context.locale))
            s.lines.append(*l);
    return s;
}

void markNotHouse(SettingsStore &settings, const QString &payeeKey)
{
    addToList(settings, kNotHouseKey, payeeKey);
}

void markFine(SettingsStore &settings, const Line &line)
{
    if (line.payeeKey.isEmpty())
        return;
    addToList(settings, kFineKey, line.fineKey());
}

QSet<QString> fineKeys(SettingsStore &settings)
{
    const QStringList list = storedList(settings, kFineKey);
    return QSet<QString>(list.begin(), list.end());
}

} // namespace mivel::housebills
