// The export's XML: AppleHealthImport::readXml and the readers of its times, sports and distances.
#include "healthimport/healthexport.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace mivel::health {
namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

int digits(QStringView text, qsizetype at, qsizetype count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + int(c - u'0');
    }
    return value;
}

// A number as a whole, C locale, finite; none otherwise (a leading blank included).
std::optional<double> numberOf(QStringView text)
{
    if (text.isEmpty() || text.size() > 40)
        return std::nullopt;
    char buffer[48];
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x80)
            return std::nullopt;
        buffer[i] = char(c);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + text.size(), value);
    if (error != std::errc() || end != buffer + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double roundedToTenth(double x)
{
    return std::round(x * 10.0) / 10.0;
}

enum class DayRule { Sum, Mean, Last };

struct Quantity {
    const char16_t *type;
    MetricKind kind;
    DayRule rule;
};

constexpr Quantity kQuantities[] = {
    {u"HKQuantityTypeIdentifierStepCount", MetricKind::Steps, DayRule::Sum},
    {u"HKQuantityTypeIdentifierRestingHeartRate", MetricKind::RestingHR, DayRule::Mean},
    {u"HKQuantityTypeIdentifierHeartRateVariabilitySDNN", MetricKind::Hrv, DayRule::Mean},
    {u"HKQuantityTypeIdentifierBodyMass", MetricKind::Weight, DayRule::Last},
    {u"HKQuantityTypeIdentifierOxygenSaturation", MetricKind::Spo2, DayRule::Mean},
    {u"HKQuantityTypeIdentifierVO2Max", MetricKind::Vo2max, DayRule::Last},
};

DayRule ruleOf(MetricKind kind)
{
    if (kind == MetricKind::Sleep)
        return DayRule::Sum;
    for (const Quantity &q : kQuantities)
        if (q.kind == kind)
            return q.rule;
    return DayRule::Mean;
}

struct AccKey {
    int kind;
    int source;
    qint64 day;
    bool operator==(const AccKey &) const = default;
};

size_t qHash(const AccKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.kind, k.source, k.day);
}

struct Entry {
    double sum = 0;
    qint64 n = 0;
    double last = 0;
};

class Reader
{
public:
    Reader(const QDateTime &since, const QTimeZone &zone)
        : m_since(since.toSecsSinceEpoch())
        , m_zone(zone)
    {
    }

    void startElement(QStringView name, const QXmlStreamAttributes &attributes)
    {
        if (name == u"Record")
            record(attributes);
        else if (name == u"Workout")
            startWorkout(attributes);
        else if (name == u"WorkoutStatistics")
            statistics(attributes);
    }

    void endElement(QStringView name)
    {
        if (name != u"Workout" || !m_current)
            return;
        if (m_current->end.toSecsSinceEpoch() - m_current->start.toSecsSinceEpoch() >= 300)
            m_workouts << *m_current;
        m_current.reset();
    }

    [[nodiscard]] QList<DailyMetric> metrics()
    {
        QHash<AccKey, Entry> acc = m_acc;
        addNights(acc);
        // (kind, day) → the day values of its sources.
        std::map<std::pair<int, qint64>, QList<double>> days;
        for (auto it = acc.cbegin(); it != acc.cend(); ++it) {
            const Entry &e = it.value();
            double value = 0;
            switch (ruleOf(MetricKind(it.key().kind))) {
            case DayRule::Sum:
                value = e.sum;
                break;
            case DayRule::Mean:
                value = e.sum / double(e.n < 2 ? 1 : e.n);
                break;
            case DayRule::Last:
                value = e.last;
                break;
            }
            days[{it.key().kind, it.key().day}] << value;
        }
        QList<DailyMetric> out;
        out.reserve(qsizetype(days.size()));
        const QString source = sharedSourceName(QString::fromLatin1(kAppleHealth));
        for (const auto &[key, values] : days) {
            const MetricKind kind = MetricKind(key.first);
            double value = 0;
            if (kind == MetricKind::Steps || kind == MetricKind::Sleep) {
                value = *std::max_element(values.cbegin(), values.cend());
            } else {
                for (double v : values)
                    value += v;
                value /= double(values.size());
            }
            value = roundedToTenth(value);
            if (kind == MetricKind::Sleep && value > 16)
                value = 16;
            if (!std::isfinite(value))
                continue;
            out << DailyMetric{QDateTime::fromSecsSinceEpoch(key.second, m_zone), kind, value, source};
        }
        return out;
    }

    [[nodiscard]] const QList<Workout> &workouts() const { return m_workouts; }

    // The totals of a reader of the next part of the same document added to this one's.
    void merge(const Reader &later)
    {
        for (auto it = later.m_acc.cbegin(); it != later.m_acc.cend(); ++it) {
            const int source = sourceIndex(later.m_sources.at(it.key().source));
            Entry &e = m_acc[AccKey{it.key().kind, source, it.key().day}];
            e.sum += it.value().sum;
            e.n += it.value().n;
            e.last = it.value().last;
        }
        for (auto it = later.m_asleep.cbegin(); it != later.m_asleep.cend(); ++it)
            m_asleep[sourceIndex(later.m_sources.at(it.key()))] += it.value();
        m_workouts += later.m_workouts;
    }

private:
    int sourceIndex(QStringView name)
    {
        const QStringView n = name.isNull() ? QStringView(u"Health") : name;
        // The sources of an export are few: a linear look at the last one first.
        if (m_lastSource >= 0 && m_sources.at(m_lastSource) == n)
            return m_lastSource;
        for (qsizetype i = 0; i < m_sources.size(); ++i)
            if (m_sources.at(i) == n)
                return m_lastSource = int(i);
        m_sources << n.toString();
        return m_lastSource = int(m_sources.size() - 1);
    }

    // The start of the day of `t` in the zone. Every zone's offsets and changes fall on quarter
    // hours, so all of a quarter hour lies in one day: each quarter is worked out once.
    qint64 dayOf(qint64 t)
    {
        const qint64 quarter = (t >= 0 ? t : t - 899) / 900;
        if (quarter == m_lastQuarter)
            return m_lastDay;
        auto found = m_quarters.constFind(quarter);
        if (found == m_quarters.constEnd()) {
            const QDate date = QDateTime::fromSecsSinceEpoch(quarter * 900, m_zone).date();
            found = m_quarters.insert(quarter, date.startOfDay(m_zone).toSecsSinceEpoch());
        }
        m_lastQuarter = quarter;
        m_lastDay = *found;
        return m_lastDay;
    }

    void add(MetricKind kind, qint64 day, int source, double value)
    {
        Entry &e = m_acc[AccKey{int(kind), source, day}];
        e.sum += value;
        e.n += 1;
        e.last = value;
    }

    void record(const QXmlStreamAttributes &a)
    {
        const QStringView type = a.value(QLatin1String("type"));
        if (type.isEmpty())
            return;
        const std::optional<qint64> start = AppleHealthImport::exportTime(a.value(QLatin1String("startDate")));
        if (!start || *start < m_since)
            return;
        for (const Quantity &q : kQuantities) {
            if (type != QStringView(q.type))
                continue;
            std::optional<double> value = numberOf(a.value(QLatin1String("value")));
            if (!value)
                return;
            if (q.kind == MetricKind::Weight && a.value(QLatin1String("unit")) == u"lb")
                *value *= 0.453592;
            if (q.kind == MetricKind::Spo2 && *value <= 1)
                *value *= 100;
            add(q.kind, dayOf(*start), sourceIndex(a.value(QLatin1String("sourceName"))), *value);
            return;
        }
        if (type == u"HKCategoryTypeIdentifierSleepAnalysis" && a.value(QLatin1String("value")).contains(u"Asleep")) {
            const std::optional<qint64> end = AppleHealthImport::exportTime(a.value(QLatin1String("endDate")));
            if (!end || *end < *start)
                return;
            m_asleep[sourceIndex(a.value(QLatin1String("sourceName")))] << std::pair{*start, *end};
        }
    }

    // Each source's asleep samples as nights: samples less than three hours apart are one night
    // (or nap), its time asleep (overlaps counted once) on the day it ended, the wake day. A night
    // from 22:30 to 06:30 lands whole on the morning's day; a nap in the afternoon on its own.
    void addNights(QHash<AccKey, Entry> &acc)
    {
        constexpr qint64 kGap = 3 * 3600;
        for (auto it = m_asleep.begin(); it != m_asleep.end(); ++it) {
            QList<std::pair<qint64, qint64>> &samples = it.value();
            std::sort(samples.begin(), samples.end());
            qsizetype i = 0;
            while (i < samples.size()) {
                qint64 asleep = 0;
                qint64 coveredTo = samples.at(i).first;
                qint64 end = samples.at(i).second;
                for (; i < samples.size() && samples.at(i).first <= end + kGap; ++i) {
                    const auto [from, to] = samples.at(i);
                    const qint64 counted = std::max(from, coveredTo);
                    if (to > counted)
                        asleep += to - counted;
                    coveredTo = std::max(coveredTo, to);
                    end = std::max(end, to);
                }
                Entry &e = acc[AccKey{int(MetricKind::Sleep), it.key(), dayOf(end)}];
                e.sum += double(asleep) / 3600.0;
                e.n += 1;
                e.last = double(asleep) / 3600.0;
            }
        }
    }

    static double kilocalories(double value, QStringView unit)
    {
        return unit == u"kJ" ? value / 4.184 : value;
    }

    void startWorkout(const QXmlStreamAttributes &a)
    {
        m_current.reset();
        const std::optional<qint64> start = AppleHealthImport::exportTime(a.value(QLatin1String("startDate")));
        const std::optional<qint64> end = AppleHealthImport::exportTime(a.value(QLatin1String("endDate")));
        if (!start || *start < m_since || !end || *end <= *start)
            return;
        Workout w;
        w.id = QStringLiteral("Apple Health:%1").arg(*start);
        const QStringView activity = a.value(QLatin1String("workoutActivityType"));
        w.sport = AppleHealthImport::sportName(activity.isEmpty() ? QStringView(u"Workout") : activity);
        w.start = QDateTime::fromSecsSinceEpoch(*start, m_zone);
        w.end = QDateTime::fromSecsSinceEpoch(*end, m_zone);
        const QStringView source = a.value(QLatin1String("sourceName"));
        w.source = source.isEmpty() ? QString::fromLatin1(kAppleHealth) : source.toString();
        if (const std::optional<double> energy = numberOf(a.value(QLatin1String("totalEnergyBurned"))))
            w.calories = kilocalories(*energy, a.value(QLatin1String("totalEnergyBurnedUnit")));
        if (const std::optional<double> distance = numberOf(a.value(QLatin1String("totalDistance"))))
            w.distance = AppleHealthImport::metres(*distance, a.value(QLatin1String("totalDistanceUnit")));
        m_current = w;
    }

    void statistics(const QXmlStreamAttributes &a)
    {
        if (!m_current)
            return;
        const QStringView type = a.value(QLatin1String("type"));
        if (type == u"HKQuantityTypeIdentifierHeartRate") {
            const std::optional<double> average = numberOf(a.value(QLatin1String("average")));
            const std::optional<double> maximum = numberOf(a.value(QLatin1String("maximum")));
            m_current->averageHR = average ? std::optional<double>(std::round(*average)) : std::nullopt;
            m_current->maxHR = maximum ? std::optional<double>(std::round(*maximum)) : std::nullopt;
        } else if (type == u"HKQuantityTypeIdentifierActiveEnergyBurned") {
            if (const std::optional<double> sum = numberOf(a.value(QLatin1String("sum"))))
                m_current->calories = std::round(kilocalories(*sum, a.value(QLatin1String("unit"))));
        } else if (type.startsWith(u"HKQuantityTypeIdentifierDistance")) {
            if (const std::optional<double> sum = numberOf(a.value(QLatin1String("sum"))))
                if (const std::optional<double> m = AppleHealthImport::metres(*sum, a.value(QLatin1String("unit"))))
                    m_current->distance = m;
        }
    }

    qint64 m_since;
    QTimeZone m_zone;
    QHash<qint64, qint64> m_quarters; // quarter hour since 1970 → the start of its day
    qint64 m_lastQuarter = std::numeric_limits<qint64>::min();
    qint64 m_lastDay = 0;
    QStringList m_sources;
    int m_lastSource = -1;
    QHash<AccKey, Entry> m_acc;
    QHash<int, QList<std::pair<qint64, qint64>>> m_asleep; // source → its asleep samples (start, end)
    QList<Workout> m_workouts;
    std::optional<Workout> m_current;
};

constexpr qint64 kReadPiece = 1 << 20;
// Large exports are read in at most this many parts side by side.
constexpr qint64 kMostParts = 4;

} // namespace

std::optional<qint64> AppleHealthImport::exportTime(QStringView t)
{
    if (t.size() != 25 || t.at(4) != u'-' || t.at(7) != u'-' || t.at(10) != u' ' || t.at(13) != u':'
        || t.at(16) != u':' || t.at(19) != u' ' || (t.at(20) != u'+' && t.at(20) != u'-'))
        return std::nullopt;
    const int y = digits(t, 0, 4);
    const int mo = digits(t, 5, 2);
    const int d = digits(t, 8, 2);
    const int h = digits(t, 11, 2);
    const int mi = digits(t, 14, 2);
    const int s = digits(t, 17, 2);
    const int oh = digits(t, 21, 2);
    const int om = digits(t, 23, 2);
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60 || oh < 0
        || oh > 18 || om < 0 || om > 59)
        return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kDays[mo - 1] + (mo == 2 && leap ? 1 : 0))
        return std::nullopt;
    const qint64 offset = (qint64(oh) * 3600 + qint64(om) * 60) * (t.at(20) == u'-' ? -1 : 1);
    return daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + s - offset;
}

QString AppleHealthImport::sportName(QStringView activityType)
{
    QStringView name = activityType;
    if (name.startsWith(u"HKWorkoutActivityType"))
        name = name.mid(21);
    if (name.isEmpty())
        return QStringLiteral("Workout");
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (i > 0 && c.isUpper() && !name.at(i - 1).isUpper())
            out += u' ';
        out += i == 0 ? c.toUpper() : c.toLower();
    }
    return out;
}

std::optional<double> AppleHealthImport::metres(double value, QStringView unit)
{
    if (unit.isEmpty() || unit == u"km")
        return value * 1000;
    if (unit == u"mi")
        return value * 1609.344;
    if (unit == u"m")
        return value;
    if (unit == u"yd")
        return value * 0.9144;
    if (unit == u"ft")
        return value * 0.3048;
    if (unit == u"cm")
        return value / 100;
    return std::nullopt;
}

namespace {

// Reads the document `next` hands over piece by piece (an empty piece: the end) into `reader`;
// the error when it isn't well-formed XML or was stopped.
std::optional<QString> parse(Reader &reader, const std::function<QByteArray()> &next, const ExportLimits &limits,
                             const std::atomic<bool> *stop)
{
    // Fed in large pieces: the reader then decodes and scans long runs at a time.
    QXmlStreamReader xml;
    xml.setNamespaceProcessing(false);
    xml.setEntityExpansionLimit(limits.entityExpansion);
    qint64 tokens = 0;
    int depth = 0;
    bool rootEnded = false;
    bool more = true;
    while (true) {
        if (more) {
            const QByteArray piece = next();
            if (!piece.isEmpty())
                xml.addData(piece);
            else
                more = false;
        }
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            // A phone's export declares no entities and refers to none: a file that does is
            // refused whole, before anything of it is kept.
            if (token == QXmlStreamReader::DTD && !xml.entityDeclarations().isEmpty())
                return QStringLiteral("it declares entities of its own, which a phone's export never does");
            if (token == QXmlStreamReader::EntityReference)
                return QStringLiteral("it refers to an entity, which a phone's export never does");
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                // Attributes only of the elements read (metadata entries are most of the rest).
                const QStringView name = xml.name();
                if (name == u"Record" || name == u"Workout" || name == u"WorkoutStatistics")
                    reader.startElement(name, xml.attributes());
            } else if (token == QXmlStreamReader::EndElement) {
                reader.endElement(xml.name());
                if (--depth == 0)
                    rootEnded = true;
            }
            if (stop && (++tokens & 0x3FF) == 0 && stop->load())
                return QStringLiteral("The import was stopped.");
        }
        if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            break;
        // Everything was read: complete once its root element closed.
        if (!more)
            return rootEnded ? std::nullopt : std::optional<QString>(QStringLiteral("the file ends before its last element closes"));
    }
    if (xml.hasError()) // in the user's words, not the XML reader's
        return QStringLiteral("it isn't well-formed XML (line %1)").arg(xml.lineNumber());
    return std::nullopt;
}

QString notAnExport(const QString &error)
{
    return QStringLiteral("That doesn't look like an Apple Health export: %1").arg(error);
}

// Where the file may be cut for readers side by side: before a line that opens a record or a
// workout at the document's first level (" <Record ", as the phone writes them), near each
// `parts`-th of it.
QList<qint64> cutsOf(QFile &file, int parts)
{
    QList<qint64> cuts;
    const qint64 size = file.size();
    for (int i = 1; i < parts; ++i) {
        const qint64 from = size * i / parts;
        if (!file.seek(from))
            return {};
        const QByteArray window = file.read(1 << 20);
        qsizetype at = -1;
        for (const char *opener : {"\n <Record ", "\n <Workout "}) {
            const qsizetype found = window.indexOf(opener);
            if (found >= 0 && (at < 0 || found < at))
                at = found;
        }
        if (at < 0)
            return {};
        const qint64 cut = from + at + 1;
        if (!cuts.isEmpty() && cut <= cuts.last())
            return {};
        cuts << cut;
    }
    return cuts;
}

} // namespace

std::expected<AppleHealthImport::Read, QString> AppleHealthImport::readXml(QIODevice &device, const QDateTime &since,
                                                                           const QTimeZone &zone, const ExportLimits &limits,
                                                                           const std::atomic<bool> *stop)
{
    Reader reader(since, zone);
    ExportProgress *progress = limits.progress;
    if (progress)
        progress->read = 0;
    const std::optional<QString> error = parse(reader, [&device, progress] {
        QByteArray piece = device.read(kReadPiece);
        if (progress)
            progress->read += piece.size();
        return piece;
    }, limits, stop);
    if (error)
        return std::unexpected(stop && stop->load() ? *error : notAnExport(*error));
    return Read{reader.metrics(), reader.workouts()};
}

std::expected<AppleHealthImport::Read, QString> AppleHealthImport::readXmlFile(const QString &path, const QDateTime &since,
                                                                               const QTimeZone &zone,
                                                                               const ExportLimits &limits,
                                                                               const std::atomic<bool> *stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("Couldn't open %1.").arg(QFileInfo(path).fileName()));
    if (limits.progress) {
        limits.progress->read = 0;
        limits.progress->total = file.size();
    }
    // A large export is read in parts side by side, each part between two records made a
    // document of its own; a part that doesn't read (the cut fell where it shouldn't) sends the
    // whole file to one reader, which then names the fault.
    const qint64 partBytes = std::max<qint64>(limits.partBytes, 1);
    const int parts = file.size() >= partBytes * 2 ? int(std::min<qint64>(kMostParts, file.size() / partBytes)) : 1;
    const QList<qint64> cuts = parts > 1 ? cutsOf(file, parts) : QList<qint64>{};
    if (!cuts.isEmpty()) {
        QList<qint64> bounds{0};
        bounds << cuts << file.size();
        const qsizetype count = bounds.size() - 1;
        std::vector<std::unique_ptr<Reader>> readers;
        std::vector<std::optional<QString>> errors(static_cast<size_t>(count));
        std::vector<std::thread> threads;
        for (qsizetype i = 0; i < count; ++i)
            readers.push_back(std::make_unique<Reader>(since, zone));
        for (qsizetype i = 0; i < count; ++i) {
            threads.emplace_back([&, i] {
                QFile part(path);
                if (!part.open(QIODevice::ReadOnly) || !part.seek(bounds.at(i))) {
                    errors[size_t(i)] = QStringLiteral("unreadable");
                    return;
                }
                qint64 left = bounds.at(i + 1) - bounds.at(i);
                bool opened = i == 0;
                bool closed = i == count - 1;
                const auto next = [&]() -> QByteArray {
                    if (!opened) {
                        opened = true;
                        return QByteArrayLiteral("<HealthData>\n");
                    }
                    if (left > 0) {
                        const QByteArray piece = part.read(std::min<qint64>(left, kReadPiece));
                        left = piece.isEmpty() ? 0 : left - piece.size();
                        if (limits.progress)
                            limits.progress->read += piece.size();
                        if (!piece.isEmpty())
                            return piece;
                    }
                    if (!closed) {
                        closed = true;
                        return QByteArrayLiteral("</HealthData>\n");
                    }
                    return {};
                };
                errors[size_t(i)] = parse(*readers[size_t(i)], next, limits, stop);
            });
        }
        for (std::thread &t : threads)
            t.join();
        if (stop && stop->load())
            return std::unexpected(QStringLiteral("The import was stopped."));
        if (std::all_of(errors.cbegin(), errors.cend(), [](const std::optional<QString> &e) { return !e; })) {
            for (qsizetype i = 1; i < count; ++i)
                readers.front()->merge(*readers[size_t(i)]);
            return Read{readers.front()->metrics(), readers.front()->workouts()};
        }
        file.seek(0);
    }
    return readXml(file, since, zone, limits, stop);
}

} // namespace mivel::health
