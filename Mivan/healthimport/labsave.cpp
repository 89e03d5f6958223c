// Saving lab results: LabReport::markersOf, store, save and the lab inbox.
#include "healthimport/labreport.h"

#include "agent/tools/toolcontext.h"
#include "app/jsontext.h"
#include "app/skeletondate.h"
#include "healthimport/labrows.h"
#include "healthstore/healthnumbers.h"
#include "healthstore/healthstore.h"
#include "healthstore/labcatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

namespace mivel::health {
namespace {

// Lower-cased, micro signs as "u", no spaces: two spellings of one unit compare equal.
QString unitKey(const QString &unit)
{
    QString u = unit.toLower();
    u.replace(QChar(0x00B5), u'u').replace(QChar(0x03BC), u'u');
    u.remove(u' ');
    return u;
}

bool finite(const std::optional<double> &x)
{
    return !x || std::isfinite(*x);
}

} // namespace

LabReport::Row LabReport::rowOf(const Parsed &parsed)
{
    return Row{parsed.name, parsed.value, parsed.unit, parsed.low, parsed.high, parsed.bound, parsed.flag};
}

QList<LabMarker> LabReport::markersOf(const QList<Row> &rows, const QDateTime &date, const std::optional<QString> &lab,
                                      const std::optional<QString> &report, const HealthStore &store)
{
    QList<LabMarker> markers;
    QHash<QString, QList<LabMarker>> stored;
    const QDate day = date.toTimeZone(store.zone()).date();
    for (const Row &row : rows) {
        if (!std::isfinite(row.value) || !finite(row.low) || !finite(row.high))
            continue;
        LabMarker m;
        m.date = date;
        m.report = report;
        m.lab = lab;
        m.value = row.value;
        m.low = row.low;
        m.high = row.high;
        if (row.bound == QLatin1String("<") || row.bound == QLatin1String(">"))
            m.bound = row.bound;
        if (row.flag == QLatin1String("H") || row.flag == QLatin1String("L"))
            m.flag = row.flag;
        if (const LabEntry *entry = labs::entry(row.name)) {
            m.key = entry->key;
            m.name = entry->name;
            m.group = entry->group;
            const QString printed = row.unit.trimmed();
            const std::optional<double> factor = labs::factor(entry->key, printed);
            if (printed.isEmpty() || unitKey(printed) == unitKey(entry->unit)) {
                m.unit = entry->unit;
            } else if (factor) {
                m.value = row.value * *factor;
                if (row.low)
                    m.low = *row.low * *factor;
                if (row.high)
                    m.high = *row.high * *factor;
                // Another name of the same measure (µg/L for ng/mL) is the catalogue's unit too.
                m.unit = entry->unit;
            } else if (const std::optional<double> value = labs::convert(entry->key, row.value, printed, entry->unit)) {
                // Two scales (HbA1c in mmol/mol and %): each number converted on its own.
                m.value = *value;
                m.low = row.low ? labs::convert(entry->key, *row.low, printed, entry->unit) : std::nullopt;
                m.high = row.high ? labs::convert(entry->key, *row.high, printed, entry->unit) : std::nullopt;
                m.unit = entry->unit;
            } else {
                m.unit = printed;
            }
        } else {
            m.name = row.name.trimmed();
            m.key = labs::normalizedName(m.name).replace(u' ', u'_');
            m.group = QStringLiteral("Other");
            m.unit = row.unit.trimmed();
        }
        if (m.key.isEmpty() || !isFinite(m))
            continue;
        // The same test of the same day stored before keeps its id: saving the report again
        // changes nothing.
        if (!stored.contains(m.key))
            stored.insert(m.key, store.markers(m.key));
        for (const LabMarker &old : stored.value(m.key))
            if (old.date.toTimeZone(store.zone()).date() == day) {
                m.id = old.id;
                break;
            }
        markers << m;
    }
    return markers;
}

std::expected<LabReport::Saved, QString> LabReport::store(const QList<Row> &rows, const QDateTime &date,
                                                          const std::optional<QString> &lab,
                                                          const std::optional<QString> &report, HealthStore &store)
{
    Saved saved;
    saved.markers = markersOf(rows, date, lab, report, store);
    if (saved.markers.isEmpty())
        return std::unexpected(QStringLiteral("None of the results could be saved (each needs a name and a number)."));
    // The previous results, before anything is stored: the latest of the key dated before the
    // new marker's day.
    for (const LabMarker &m : std::as_const(saved.markers)) {
        const QDateTime dayStart = startOfDay(m.date, store.zone());
        std::optional<LabMarker> previous;
        for (const LabMarker &old : store.markers(m.key))
            if (old.date < dayStart && (!previous || old.date >= previous->date))
                previous = old;
        saved.previous << previous;
        if (isOutsideRange(m))
            ++saved.outside;
    }
    const auto merged = store.importMarkers(saved.markers);
    if (!merged)
        return std::unexpected(QStringLiteral("The results couldn't be saved: %1").arg(merged.error()));
    saved.wrote = merged->added > 0 || merged->replaced > 0;
    return saved;
}

QCoro::Task<std::expected<QString, QString>> LabReport::save(QList<Row> rows, QDateTime date, std::optional<QString> lab,
                                                             std::optional<QString> report, HealthStore &healthStore,
                                                             ToolContext &context)
{
    // The save writes "health.json": on a worker thread.
    auto result = std::make_shared<std::expected<Saved, QString>>(std::unexpected(QString()));
    HealthStore *target = &healthStore;
    QFuture<void> storing = QtConcurrent::run([result, rows, date, lab, report, target] {
        *result = store(rows, date, lab, report, *target);
    });
    co_await storing;
    const std::expected<Saved, QString> saved = *result;
    if (!saved)
        co_return std::unexpected(saved.error());
    const QLocale locale;
    const QString dayText = mediumDayText(date.toTimeZone(healthStore.zone()).date(), locale);

    QList<qsizetype> order;
    for (qsizetype i = 0; i < saved->markers.size(); ++i)
        if (isOutsideRange(saved->markers.at(i)))
            order << i;
    for (qsizetype i = 0; i < saved->markers.size(); ++i)
        if (!isOutsideRange(saved->markers.at(i)))
            order << i;

    Card::ListCard list;
    list.title = QStringLiteral("%1 results from %2").arg(saved->markers.size()).arg(dayText);
    list.subtitle = saved->outside > 0 ? QStringLiteral("%1 outside the range").arg(saved->outside)
                                       : QStringLiteral("all in range");
    list.symbol = QStringLiteral("drop.fill");
    for (qsizetype i : std::as_const(order)) {
        if (list.rows.size() >= 12)
            break;
        list.rows << labRow(saved->markers.at(i), saved->previous.at(i), locale);
    }
    Card card{std::move(list)};
    co_await context.show(std::move(card));

    QJsonArray outside;
    QJsonArray changes;
    for (qsizetype i = 0; i < saved->markers.size(); ++i) {
        const LabMarker &m = saved->markers.at(i);
        if (isOutsideRange(m))
            outside.append(QJsonObject{{QStringLiteral("marker"), m.name},
                                       {QStringLiteral("value"), markerValueText(m).trimmed()},
                                       {QStringLiteral("range"), rangeText(m)},
                                       {QStringLiteral("status"), statusWord(markerStatus(m))}});
        if (const std::optional<LabMarker> &before = saved->previous.at(i))
            changes.append(QJsonObject{
                {QStringLiteral("marker"), m.name},
                {QStringLiteral("before"), numberText(before->value) + QStringLiteral(" on ")
                                               + mediumDayText(before->date.toTimeZone(healthStore.zone()).date(), locale)},
                {QStringLiteral("now"), numberText(m.value)}});
    }
    const QJsonObject answer{
        {QStringLiteral("saved"), int(saved->markers.size())},
        {QStringLiteral("date"), dayText},
        {QStringLiteral("outside_range"), outside},
        {QStringLiteral("changes"), changes},
        {QStringLiteral("note"), QStringLiteral("The card shows the values. Point out in plain words what stands out; "
                                                "you're not a doctor — suggest asking one about anything outside the "
                                                "range.")}};
    const std::expected<QString, QString> text = jsonText(answer);
    co_return text ? *text : QStringLiteral("{}");
}

std::optional<NoticePrompt> LabReport::inboxRequest(const QString &file, const QString &dataFolder, const QDateTime &now)
{
    const QString folder = dataFolder + QStringLiteral("/lab-inbox");
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    // Each link dated by itself (lstat), never by the file it points to: a fresh link to an old
    // report stays.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    const qint64 cutoff = now.toSecsSinceEpoch() - kInboxKeptSeconds;
    for (const QString &name : entries) {
        const QByteArray path = QFile::encodeName(folder + u'/' + name);
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0)
            continue;
        if (qint64(info.st_mtim.tv_sec) < cutoff)
            ::unlink(path.constData());
    }
    QString extension;
    for (QChar c : QFileInfo(file).suffix())
        if (c.isLetterOrNumber())
            extension += c;
    const QString link = folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                         + (extension.isEmpty() ? QString() : u'.' + extension);
    if (::symlink(QFile::encodeName(QFileInfo(file).absoluteFilePath()).constData(), QFile::encodeName(link).constData()) != 0)
        return std::nullopt;
    std::optional<NoticePrompt> request = NoticePrompt::labReportRequest(link);
    if (!request)
        ::unlink(QFile::encodeName(link).constData());
    return request;
}

} // namespace mivel::health
