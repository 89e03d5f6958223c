#include "healthimport/healthimporttools.h"

#include "agent/chat/card.h"
#include "agent/engines/toolhost.h"
#include "agent/tools/listedtraits.h"
#include "agent/tools/toolarguments.h"
#include "app/jsontext.h"
#include "app/skeletondate.h"
#include "apps/readfile.h"
#include "healthimport/healthexport.h"
#include "healthimport/labreport.h"
#include "healthimport/labrows.h"
#include "healthimport/markerlookup.h"
#include "healthstore/healthstore.h"
#include "healthstore/healthnumbers.h"
#include "healthstore/labcatalog.h"
#include "memory/timephrase.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>

namespace mivel::health {

void ImportWork::track(QFuture<void> future)
{
    QMutexLocker locker(&m_lock);
    m_running.erase(std::remove_if(m_running.begin(), m_running.end(), [](const QFuture<void> &f) { return f.isFinished(); }),
                    m_running.end());
    m_running << future;
}

void ImportWork::shutDown()
{
    m_stop = true;
    QList<QFuture<void>> running;
    {
        QMutexLocker locker(&m_lock);
        running = std::move(m_running);
    }
    for (QFuture<void> &f : running)
        f.waitForFinished();
}

namespace {

QString answerText(const QJsonObject &object)
{
    const std::expected<QString, QString> text = jsonText(object);
    return text ? *text : QStringLiteral("{}");
}

// Runs `work` on a worker thread kept by `env.work` (the area waits for it when it shuts down)
// and gives its result.
template<class T, class F>
QCoro::Task<T> onWorker(const HealthImportEnv &env, F work)
{
    auto result = std::make_shared<T>();
    QFuture<void> future = QtConcurrent::run([result, work = std::move(work)]() mutable { *result = work(); });
    env.work->track(future);
    co_await future;
    co_return std::move(*result);
}

void tellChanged(const HealthImportEnv &env)
{
    if (env.changed)
        env.changed();
}

// A save of the rows read (LabReport::save) as the tool's answer, the health page told once it
// kept them.
QCoro::Task<std::expected<ToolReply, ToolError>> savedReply(QCoro::Task<std::expected<QString, QString>> saving,
                                                            const HealthImportEnv &env)
{
    const std::expected<QString, QString> saved = co_await std::move(saving);
    if (!saved)
        co_return std::unexpected(ToolError{saved.error()});
    tellChanged(env);
    co_return ToolReply{*saved};
}

const QStringList &reportKinds()
{
    static const QStringList kinds{"pdf", "png", "jpg", "jpeg", "heic", "tiff"};
    return kinds;
}

// The rows of a report's text read from `file`: a picture's (recognised text) only those it can
// stand behind. When a picture's rows miss a test its lines name (a row misread), the picture is
// recognised again turned level, then turned level and smoothed, until none is missed; a test's
// row is kept when the readings that read it agree on it. Blocking (it may recognise the picture
// again): run it off the main thread.
QList<LabReport::Parsed> reportRows(const QString &text, const QString &file,
                                    const std::shared_ptr<TextRecognizer> &recognizer)
{
    const QString kind = QFileInfo(file).suffix().toLower();
    if (kind == QLatin1String("pdf") || !reportKinds().contains(kind))
        return LabReport::parse(text);
    const auto rowsOf = [](const QString &read) {
        return LabReport::recognisedRows(LabReport::parse(LabReport::pictureText(read)));
    };
    QList<QList<LabReport::Parsed>> readings{rowsOf(text)};
    QList<LabReport::Parsed> rows = readings.front();
    QSet<QString> named = LabReport::namedKeys(text);
    const auto missing = [&] {
        for (const QString &key : std::as_const(named))
            if (std::none_of(rows.begin(), rows.end(), [&](const LabReport::Parsed &r) { return r.key == key; }))
                return true;
        return false;
    };
    // A picture that names fewer tests than a report's rows is left as it reads.
    if (!recognizer || named.size() < kLabRowsForAutomatic)
        return rows;
    for (const ReadFile::Preparation preparation : {ReadFile::Preparation::Level, ReadFile::Preparation::LevelAndSmooth}) {
        if (!missing())
            break;
        const QString again = ReadFile::preparedPictureText(file, preparation, recognizer);
        if (again.trimmed().isEmpty())
            continue;
        named.unite(LabReport::namedKeys(again));
        readings << rowsOf(again);
        rows = LabReport::agreedRows(readings);
    }
    return rows;
}

// The file's creation time, else its last change; none when neither reads.
std::optional<QDateTime> createdAt(const QString &path)
{
    const QFileInfo info(path);
    QDateTime born = info.birthTime();
    if (!born.isValid())
        born = info.lastModified();
    return born.isValid() ? std::optional<QDateTime>(born) : std::nullopt;
}

class ImportLabReport final : public MivanTool
{
public:
    explicit ImportLabReport(HealthImportEnv env)
        : MivanTool(listedTraits("import_lab_report", u"Add a blood test / lab report (PDF, scan or photo) to the "
                                                      u"user's health dashboard. It's read on this computer: values, "
                                                      u"units and reference ranges are saved and compared with "
                                                      u"earlier results. If the layout can't be read automatically, "
                                                      u"you get the report's text: then read the values yourself and "
                                                      u"call save_lab_results."))
        , m_env(std::move(env))
    {
    }

    QJsonObject schema() const override { return objectSchema({{QStringLiteral("path"), typedProperty("string")}}, {QStringLiteral("path")}); }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const std::optional<QString> given = stringArg(QStringLiteral("path"), arguments);
        if (!given)
            co_return std::unexpected(ToolError{QStringLiteral("Which report?")});
        const QString path = ReadFile::standardPath(*given, m_env.home);
        const QString resolved = QFileInfo(path).canonicalFilePath();
        if (resolved.isEmpty() || !QFileInfo(resolved).exists())
            co_return std::unexpected(ToolError{QStringLiteral("There's no file at %1.").arg(resolved.isEmpty() ? path : resolved)});
        if (const std::optional<QString> refused = labReportRefusal(resolved, m_env.home))
            co_return std::unexpected(ToolError{*refused});
        const std::shared_ptr<void> hold = m_env.holdBusy ? m_env.holdBusy() : nullptr;
        auto reading = ReadFile::documentText(resolved, m_env.recognizer);
        const std::optional<QString> read = co_await std::move(reading);
        const QString text = read.value_or(QString());
        if (text.trimmed().isEmpty())
            co_return std::unexpected(ToolError{QStringLiteral("There's no readable text in that file.")});
        const QDateTime now = m_env.now();
        struct Parse {
            QList<LabReport::Parsed> rows;
            std::optional<QDateTime> date;
            std::optional<QString> lab;
        };
        HealthStore *store = &m_env.store();
        auto parsing = onWorker<Parse>(m_env, [text, now, store, resolved, recognizer = m_env.recognizer] {
            return Parse{reportRows(text, resolved, recognizer), LabReport::reportDate(text, now, store->zone()), LabReport::labName(text)};
        });
        const Parse parse = co_await std::move(parsing);
        const QDateTime date = parse.date.value_or(createdAt(resolved).value_or(now));
        if (parse.rows.size() < kLabRowsForAutomatic) {
            co_return jsonReply({{QStringLiteral("read_automatically"), false},
                                 {QStringLiteral("path"), resolved},
                                 {QStringLiteral("date_guess"), date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"))},
                                 {QStringLiteral("text"), text.left(kLabTextForAI)},
                                 {QStringLiteral("next"), QStringLiteral("Read every result (name, value, unit, reference "
                                                                         "range, the lab's H or L flag) from this text and call save_lab_results "
                                                                         "with them.")}});
        }
        QList<LabReport::Row> rows;
        for (const LabReport::Parsed &p : parse.rows)
            rows << LabReport::rowOf(p);
        auto saving = LabReport::save(rows, date, parse.lab, resolved, *store, context);
        auto answering = savedReply(std::move(saving), m_env);
        co_return co_await std::move(answering);
    }

private:
    HealthImportEnv m_env;
};

class SaveLabResults final : public MivanTool
{
public:
    explicit SaveLabResults(HealthImportEnv env)
        : MivanTool(listedTraits("save_lab_results", u"Save lab results you read from a report (after "
                                                     u"import_lab_report couldn't), so they appear on the health "
                                                     u"dashboard and in trends. Copy values exactly as printed."))
        , m_env(std::move(env))
    {
    }

    QJsonObject schema() const override
    {
        const QJsonObject item = objectSchema(
            {{QStringLiteral("name"), typedProperty("string")},
             {QStringLiteral("value"), typedProperty("number")},
             {QStringLiteral("unit"), typedProperty("string")},
             {QStringLiteral("low"), typedProperty("number", QStringLiteral("Bottom of the reference range, if any."))},
             {QStringLiteral("high"), typedProperty("number", QStringLiteral("Top of the reference range, if any."))},
             {QStringLiteral("flag"), [] {
                  QJsonObject flag = typedProperty("string", QStringLiteral("The lab's own flag printed beside the result: H "
                                                                            "for high, L for low. Leave it out when none is "
                                                                            "printed."));
                  flag.insert(QStringLiteral("enum"), QJsonArray{QStringLiteral("H"), QStringLiteral("L")});
                  return flag;
              }()}},
            {QStringLiteral("name"), QStringLiteral("value")});
        return objectSchema({{QStringLiteral("date"), typedProperty("string", QStringLiteral("When the sample was taken, ISO date."))},
                             {QStringLiteral("lab"), typedProperty("string")},
                             {QStringLiteral("file"), typedProperty("string", QStringLiteral("The report's path."))},
                             {QStringLiteral("results"),
                              QJsonObject{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), item}}}},
                            {QStringLiteral("results")});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        QList<LabReport::Row> rows;
        for (const QJsonValue &entry : arguments.value(QStringLiteral("results")).toArray()) {
            if (!entry.isObject())
                continue;
            const QJsonObject o = entry.toObject();
            const std::optional<QString> name = stringArg(QStringLiteral("name"), o);
            const std::optional<double> value = numberArg(QStringLiteral("value"), o);
            if (!name || !value)
                continue;
            LabReport::Row row;
            row.name = *name;
            row.value = *value;
            row.unit = stringArg(QStringLiteral("unit"), o).value_or(QString());
            row.low = numberArg(QStringLiteral("low"), o);
            row.high = numberArg(QStringLiteral("high"), o);
            // The lab's flag as printed ("H", "L"), whatever its case; anything else is no flag.
            if (const std::optional<QString> flag = stringArg(QStringLiteral("flag"), o)) {
                const QString f = flag->trimmed().toUpper();
                if (f == QLatin1String("H") || f == QLatin1String("L"))
                    row.flag = f;
            }
            rows << row;
        }
        if (rows.isEmpty())
            co_return std::unexpected(ToolError{QStringLiteral("No results given.")});
        const QDateTime now = m_env.now();
        const QTimeZone zone = m_env.store().zone();
        // A date that doesn't read is refused, never taken as today's.
        const std::optional<QString> given = stringArg(QStringLiteral("date"), arguments);
        const std::optional<QDateTime> when = given ? parseWhen(given, now, zone) : std::optional<QDateTime>(now);
        if (!when)
            co_return std::unexpected(ToolError{QStringLiteral("The date \"%1\" doesn't read: give the day the sample "
                                                               "was taken as YYYY-MM-DD.").arg(*given)});
        const QDateTime date = *when;
        const std::optional<QString> lab = stringArg(QStringLiteral("lab"), arguments);
        std::optional<QString> file = stringArg(QStringLiteral("file"), arguments);
        if (file)
            file = ReadFile::standardPath(*file, m_env.home);
        auto saving = LabReport::save(rows, date, lab, file, m_env.store(), context);
        auto answering = savedReply(std::move(saving), m_env);
        co_return co_await std::move(answering);
    }

private:
    HealthImportEnv m_env;
};

// ---- health_dashboard

class HealthDashboard final : public MivanTool
{
public:
    explicit HealthDashboard(HealthImportEnv env)
        : MivanTool(listedTraits("health_dashboard", u"Open the user's health dashboard (blood tests over time, "
                                                     u"sleep, recovery, heart rate, steps) and get a summary of what's "
                                                     u"out of range and the last week's figures. Pass marker to open "
                                                     u"it at one result with its history (\"show my LDL trend\") and "
                                                     u"get that result."))
        , m_env(std::move(env))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema(
            {{QStringLiteral("marker"), typedProperty("string", QStringLiteral("A lab marker's name or key, e.g. LDL, vitamin D, ferritin."))}},
            {});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        (void)context;
        const std::optional<QString> asked = stringArg(QStringLiteral("marker"), arguments);
        HealthStore *store = &m_env.store();
        const QDateTime now = m_env.now();
        struct Summary {
            QList<LabMarker> latest;
            qsizetype reports = 0;
            QStringList wearables;
        };
        auto reading = onWorker<Summary>(m_env, [store, now] {
            Summary out;
            out.latest = store->latestMarkers();
            // Sorted by key: the answer's order never follows the store's.
            std::sort(out.latest.begin(), out.latest.end(),
                      [](const LabMarker &a, const LabMarker &b) { return a.key < b.key; });
            QSet<QString> reports;
            for (const LabMarker &m : store->data().markers)
                reports.insert(reportKey(m, store->zone()));
            out.reports = reports.size();
            for (const MetricKindInfo &k : metricKinds()) {
                const QList<DailyMetric> week = store->series(k.kind, 7, now);
                if (!week.isEmpty())
                    out.wearables << QString::fromUtf8(k.title) + QStringLiteral(": ") + numberText(week.last().value) + u' '
                                         + QString::fromUtf8(k.unit);
            }
            return out;
        });
        const Summary summary = co_await std::move(reading);
        const std::optional<QString> focus = asked ? findMarkerKey(*asked, summary.latest) : std::nullopt;
        const bool opened = bool(m_env.openHealthPage);
        if (opened)
            m_env.openHealthPage(focus);
        QJsonArray outside;
        for (const LabMarker &m : summary.latest)
            if (isOutsideRange(m))
                outside.append(markerStatusText(m));
        QJsonObject answer{{QStringLiteral("opened"), opened},
                           {QStringLiteral("lab_results"), qint64(summary.latest.size())},
                           {QStringLiteral("reports"), qint64(summary.reports)},
                           {QStringLiteral("outside_range"), outside},
                           {QStringLiteral("wearables"), QJsonArray::fromStringList(summary.wearables)}};
        if (focus)
            for (const LabMarker &m : summary.latest)
                if (m.key == *focus)
                    answer.insert(QStringLiteral("marker"), markerStatusText(m));
        co_return ToolReply{answerText(answer)};
    }

private:
    HealthImportEnv m_env;
};

class LabHistory final : public MivanTool
{
public:
    explicit LabHistory(HealthImportEnv env)
        : MivanTool(listedTraits("lab_history", u"One lab marker over time (e.g. LDL, vitamin D, HbA1c, ferritin), "
                                                u"with the reference range. Shown as a card."))
        , m_env(std::move(env))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("marker"), typedProperty("string")}}, {QStringLiteral("marker")});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const std::optional<QString> marker = stringArg(QStringLiteral("marker"), arguments);
        if (!marker)
            co_return std::unexpected(ToolError{QStringLiteral("Which marker?")});
        const QString key = labs::markerKey(*marker);
        const QList<LabMarker> history = m_env.store().markers(key);
        if (history.isEmpty())
            co_return std::unexpected(
                ToolError{QStringLiteral("There are no %1 results yet. Import a blood test report first.").arg(*marker)});
        const QTimeZone zone = m_env.store().zone();
        const QLocale locale;
        Card::ListCard list;
        list.title = history.first().name;
        list.subtitle = QStringLiteral("%1 result%2").arg(history.size()).arg(history.size() == 1 ? "" : "s");
        list.symbol = QStringLiteral("chart.xyaxis.line");
        QJsonArray results;
        for (const LabMarker &m : history) {
            list.rows << labHistoryRow(m, zone, locale);
            QJsonObject result{{QStringLiteral("date"), mediumDayText(m.date.toTimeZone(zone).date(), locale)},
                               {QStringLiteral("value"), m.value},
                               {QStringLiteral("status"), statusWord(markerStatus(m))}};
            if (m.bound)
                result.insert(QStringLiteral("printed"), markerValueText(m).trimmed());
            results.append(result);
        }
        Card card{std::move(list)};
        co_await context.show(std::move(card));
        co_return ToolReply{answerText({{QStringLiteral("marker"), history.first().name},
                                        {QStringLiteral("unit"), history.first().unit},
                                        {QStringLiteral("results"), results}})};
    }

private:
    HealthImportEnv m_env;
};

class ImportAppleHealth final : public MivanTool
{
public:
    explicit ImportAppleHealth(HealthImportEnv env)
        : MivanTool(listedTraits("import_apple_health", u"Import a phone's Apple Health export (export.zip from the "
                                                        u"Health app's \"Export All Health Data\", with the watch's "
                                                        u"data): steps, sleep, resting heart rate, HRV, weight, "
                                                        u"blood oxygen, VO₂ max and workouts. Read on this computer."))
        , m_env(std::move(env))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("path"), typedProperty("string", QStringLiteral("export.zip, its folder, or export.xml."))}},
                            {QStringLiteral("path")});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const std::optional<QString> given = stringArg(QStringLiteral("path"), arguments);
        if (!given)
            co_return std::unexpected(ToolError{QStringLiteral("Where's the export?")});
        const QString path = ReadFile::standardPath(*given, m_env.home);
        const QDateTime since = m_env.now().addSecs(-kExportWindowSeconds);
        const std::shared_ptr<void> hold = m_env.holdBusy ? m_env.holdBusy() : nullptr;
        HealthStore *store = &m_env.store();
        const QString home = m_env.home;
        const std::shared_ptr<ImportWork> work = m_env.work;
        using Outcome = std::expected<AppleHealthImport::Result, QString>;
        auto importing = onWorker<Outcome>(m_env, [path, store, since, home, work] {
            return AppleHealthImport::run(path, *store, since, home, ExportLimits(), &work->stopping());
        });
        const Outcome imported = co_await std::move(importing);
        if (!imported)
            co_return std::unexpected(ToolError{imported.error()});
        QStringList titles;
        for (MetricKind kind : imported->kinds)
            titles << metricTitle(kind);
        QStringList sorted = titles;
        std::sort(sorted.begin(), sorted.end());
        QString detail = QString::number(imported->days) + QStringLiteral(" days · ") + sorted.join(QStringLiteral(", "));
        if (imported->workouts >= 1)
            detail += QStringLiteral(" · %1 workouts").arg(imported->workouts);
        if (imported->estimatesProblem)
            detail += QStringLiteral(" · ") + *imported->estimatesProblem;
        Card card{Card::Done{QStringLiteral("Apple Health imported"), detail, std::nullopt, {}}};
        co_await context.show(std::move(card));
        tellChanged(m_env);
        QJsonObject answer{{QStringLiteral("days"), double(imported->days)},
                           {QStringLiteral("values"), double(imported->values)},
                           {QStringLiteral("kinds"), QJsonArray::fromStringList(titles)},
                           {QStringLiteral("workouts"), double(imported->workouts)},
                           {QStringLiteral("estimates"), double(imported->estimates)}};
        if (imported->estimatesProblem)
            answer.insert(QStringLiteral("estimatesProblem"), *imported->estimatesProblem);
        co_return ToolReply{answerText(answer)};
    }

private:
    HealthImportEnv m_env;
};

} // namespace

std::optional<QString> labReportRefusal(const QString &path, const QString &home)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString checked = real.isEmpty() ? QDir::cleanPath(path) : real;
    const QFileInfo info(checked);
    if (!reportKinds().contains(info.suffix().toLower()))
        return QStringLiteral("import_lab_report reads PDFs and pictures (PNG, JPEG, HEIC, TIFF) only.");
    for (const QString &part : checked.split(u'/', Qt::SkipEmptyParts))
        if (part.startsWith(u'.'))
            return QStringLiteral("Mivel doesn't read lab reports from hidden folders (%1).").arg(checked);
    if (const std::optional<QString> secret = ReadFile::secretReason(checked, home))
        return secret;
    struct stat st {};
    if (::stat(QFile::encodeName(checked).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QStringLiteral("That isn't a regular file; Mivel reads only files.");
    if (st.st_size > (info.suffix().compare(u"pdf", Qt::CaseInsensitive) == 0 ? ReadFile::kLargestDocument
                                                                               : ReadFile::kLargestPicture))
        return QStringLiteral("That file is too big to be a lab report.");
    return std::nullopt;
}

QList<ToolPtr> healthImportTools(const HealthImportEnv &env)
{
    return {std::make_shared<ImportLabReport>(env), std::make_shared<SaveLabResults>(env),
            std::make_shared<HealthDashboard>(env), std::make_shared<LabHistory>(env),
            std::make_shared<ImportAppleHealth>(env)};
}

QString markerStatusText(const LabMarker &marker)
{
    const QString range = rangeText(marker);
    return marker.name + u' ' + markerValueText(marker).trimmed() + QStringLiteral(" (") + statusWord(markerStatus(marker))
           + (range.isEmpty() ? QString() : QStringLiteral(", ref ") + range) + u')';
}

LabFileRoute::LabFileRoute(HealthImportEnv env)
    : m_env(std::move(env))
{
}

namespace {

struct Stored {
    std::optional<LabReport::Saved> saved;
    std::optional<QString> lab;
    int rows = 0;
    QString error;
};

// `known`: the reading says the file is a lab report; otherwise the text itself must carry the
// signs of one.
QCoro::Task<Stored> storeIfReadable(HealthImportEnv env, QString text, QString file, bool known)
{
    HealthStore *store = &env.store();
    const QDateTime now = env.now();
    auto storing = onWorker<Stored>(env, [store, text, file, now, known, recognizer = env.recognizer] {
        Stored out;
        const QList<LabReport::Parsed> parsed = reportRows(text, file, recognizer);
        out.rows = int(parsed.size());
        if (parsed.size() < kLabRowsForAutomatic)
            return out;
        if (!known && !LabReport::looksLikeReport(text, parsed, now))
            return out;
        QList<LabReport::Row> rows;
        for (const LabReport::Parsed &p : parsed)
            rows << LabReport::rowOf(p);
        const QDateTime date = LabReport::reportDate(text, now, store->zone()).value_or(createdAt(file).value_or(now));
        out.lab = LabReport::labName(text);
        auto saved = LabReport::store(rows, date, out.lab, file, *store);
        if (saved)
            out.saved = std::move(*saved);
        else
            out.error = saved.error();
        return out;
    });
    co_return co_await std::move(storing);
}

} // namespace

QCoro::Task<std::optional<FileRouteOutcome>> LabFileRoute::routeUnread(FileReading reading)
{
    auto storing = storeIfReadable(m_env, reading.text, reading.file, false);
    const Stored stored = co_await std::move(storing);
    if (!stored.error.isEmpty())
        co_return FileRouteOutcome{FileOutcome::Unsaved{stored.error}}; // read, but not kept: it waits
    if (!stored.saved)
        co_return std::nullopt; // the AI reads it
    tellChanged(m_env);
    co_return FileRouteOutcome{FileOutcome::Lab{int(stored.saved->markers.size()), stored.saved->outside, stored.lab}};
}

QCoro::Task<std::optional<FileRouteOutcome>> LabFileRoute::route(FileReading reading)
{
    auto storing = storeIfReadable(m_env, reading.text, reading.file, true);
    const Stored stored = co_await std::move(storing);
    if (!stored.error.isEmpty())
        co_return FileRouteOutcome{FileOutcome::Unsaved{stored.error}}; // the file waits to be read again
    if (!stored.saved)
        co_return FileRouteOutcome{FileOutcome::LabNeedsYou{LabReport::inboxRequest(reading.file, m_env.dataFolder, m_env.now())}};
    tellChanged(m_env);
    co_return FileRouteOutcome{FileOutcome::Lab{int(stored.saved->markers.size()), stored.saved->outside, stored.lab}};
}

} // namespace mivel::health
