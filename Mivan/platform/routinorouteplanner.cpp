#include "platform/routinorouteplanner.h"

#include "platform/modules.h"

#include <QCoro/QCoroFuture>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPromise>

#include <sys/resource.h>

#include <cmath>

namespace mivel {

namespace {

const char *const kDataFiles[] = {"nodes.mem", "segments.mem", "ways.mem", "relations.mem"};

QString noData(const QString &folder)
{
    return QStringLiteral("There is no routing data in %1: make it with planetsplitter --dir=%1 extract.osm.pbf.").arg(folder);
}

QString badData(const QString &folder)
{
    return QStringLiteral("The routing data in %1 can't be read; make it again with planetsplitter --dir=%1 extract.osm.pbf.")
        .arg(folder);
}

QString stopped()
{
    return QStringLiteral("Route planning has stopped.");
}

bool finiteNumber(const QByteArray &text, double *out)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return false;
    *out = value;
    return true;
}

} // namespace

RoutingFolderState routingFolderState(const QString &folder)
{
    RoutingFolderState state;
    if (folder.trimmed().isEmpty())
        return state;
    const QFileInfo info(folder);
    if (!info.isDir()) {
        state.kind = RoutingFolderState::Kind::Missing;
        return state;
    }
    if (!info.isReadable() || !info.isExecutable()) {
        state.kind = RoutingFolderState::Kind::Unreadable;
        return state;
    }
    state.kind = RoutingFolderState::Kind::Ready;
    for (const char *name : kDataFiles) {
        const QFileInfo file(QDir(folder).filePath(QString::fromLatin1(name)));
        if (!file.isFile() || file.size() == 0 || !file.isReadable()) {
            state.kind = RoutingFolderState::Kind::Empty;
            state.made = {};
            state.bytes = 0;
            return state;
        }
        state.bytes += file.size();
        if (!state.made.isValid() || file.lastModified() > state.made)
            state.made = file.lastModified();
    }
    return state;
}

std::optional<RoutingAnswer> decodeRoutingAnswer(const QByteArray &line)
{
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() != 3)
        return std::nullopt;
    RoutingAnswer answer;
    if (parts[0] == "drive") {
        RouteDrive drive;
        if (!finiteNumber(parts[1], &drive.seconds) || !finiteNumber(parts[2], &drive.kilometres))
            return std::nullopt;
        answer.drive = drive;
        return answer;
    }
    static const QList<QByteArray> stages = {"library", "database", "profiles", "translations", "profile", "start", "end", "route"};
    if (parts[0] != "fail" || !stages.contains(parts[1]))
        return std::nullopt;
    bool ok = false;
    answer.error = parts[2].toInt(&ok);
    if (!ok || answer.error < 0)
        return std::nullopt;
    answer.stage = parts[1];
    return answer;
}

QString routingFailure(const QByteArray &stage, int error, const QString &folder)
{
    if (stage == "library")
        return QStringLiteral("The installed libroutino isn't the version Mivel was built with (Routino error %1).").arg(error);
    if (stage == "database")
        return error == 11 ? noData(folder) : badData(folder);
    if (stage == "profiles")
        return QStringLiteral("Routino's car profile (profiles.xml in %1 or /usr/share/routino) can't be read; "
                              "the routino-common package installs it.")
            .arg(folder);
    if (stage == "translations")
        return QStringLiteral("Routino's translations.xml (in %1 or /usr/share/routino) can't be read; "
                              "the routino-common package installs it.")
            .arg(folder);
    if (stage == "profile")
        return error == 21 ? QStringLiteral("Routino's profiles.xml has no motorcar profile.")
                           : QStringLiteral("The routing data in %1 has no roads for cars; make it again with "
                                            "planetsplitter --dir=%1 extract.osm.pbf.")
                                 .arg(folder);
    if (stage == "start")
        return QStringLiteral("No road for cars is near the starting point in the routing data in %1.").arg(folder);
    if (stage == "end")
        return QStringLiteral("No road for cars is near the destination in the routing data in %1.").arg(folder);
    if (error == 71)
        return stopped();
    if (error > 1000)
        return QStringLiteral("No road in the routing data in %1 joins the two points by car.").arg(folder);
    return QStringLiteral("Routino couldn't plan the route (error %1).").arg(error);
}

RoutinoRoutePlanner::RoutinoRoutePlanner(std::function<QString()> folder, QString helper)
    : m_folder(std::move(folder))
    , m_helper(std::move(helper))
{
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(30'000);
}

RoutinoRoutePlanner::~RoutinoRoutePlanner()
{
    stop();
}

std::optional<QString> RoutinoRoutePlanner::helperProgram()
{
    for (const QString &folder : modules::folders()) {
        const QFileInfo helper(folder + QStringLiteral("/mivel-route"));
        if (helper.isFile() && helper.isExecutable())
            return helper.absoluteFilePath();
    }
    return std::nullopt;
}

void RoutinoRoutePlanner::stop()
{
    m_stop->store(true);
    m_pool.waitForDone();
}

QCoro::Task<std::expected<RouteDrive, QString>> RoutinoRoutePlanner::drive(GeoPoint from, GeoPoint to)
{
    if (m_stop->load())
        co_return std::unexpected(stopped());
    const QString given = m_folder ? m_folder().trimmed() : QString();
    const QString folder = given.isEmpty() ? QString() : QDir::cleanPath(given);
    const RoutingFolderState state = routingFolderState(folder);
    switch (state.kind) {
    case RoutingFolderState::Kind::Unset:
        co_return std::unexpected(QStringLiteral("No routing folder is set (Settings › Life)."));
    case RoutingFolderState::Kind::Missing:
        co_return std::unexpected(QStringLiteral("The routing folder %1 doesn't exist.").arg(folder));
    case RoutingFolderState::Kind::Unreadable:
        co_return std::unexpected(QStringLiteral("The routing folder %1 can't be read.").arg(folder));
    case RoutingFolderState::Kind::Empty:
        co_return std::unexpected(noData(folder));
    case RoutingFolderState::Kind::Ready:
        break;
    }
    QString program = m_helper;
    if (program.isEmpty()) {
        const std::optional<QString> found = helperProgram();
        if (!found)
            co_return std::unexpected(QStringLiteral("Routes can't be planned: the route planner (mivel-route) is missing."));
        program = *found;
    }
    using Answer = std::expected<RouteDrive, QString>;
    auto promise = std::make_shared<QPromise<Answer>>();
    QFuture<Answer> work = promise->future();
    promise->start();
    m_pool.start([promise, program, folder, from, to, stop = m_stop] {
        promise->addResult(runHelper(program, folder, from, to, *stop));
        promise->finish();
    });
    co_return co_await work;
}

std::expected<RouteDrive, QString> RoutinoRoutePlanner::runHelper(const QString &program, const QString &folder,
                                                                  GeoPoint from, GeoPoint to, const std::atomic_bool &stop)
{
    if (stop.load())
        return std::unexpected(stopped());
    QProcess process;
    const qint64 cpuSeconds = kRouteMilliseconds / 1000 + 5;
    process.setChildProcessModifier([cpuSeconds] {
        const rlimit cpu{rlim_t(cpuSeconds), rlim_t(cpuSeconds)};
        setrlimit(RLIMIT_CPU, &cpu);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    });
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const auto degrees = [](double value) { return QString::number(value, 'f', 7); };
    process.start(program, {folder, degrees(from.lat), degrees(from.lon), degrees(to.lat), degrees(to.lon)});
    if (!process.waitForStarted(5000))
        return std::unexpected(QStringLiteral("Routes can't be planned: the route planner didn't start (%1).").arg(process.errorString()));
    const QDeadlineTimer deadline(kRouteMilliseconds);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired() && !stop.load())
        process.waitForFinished(100);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        if (stop.load())
            return std::unexpected(stopped());
        return std::unexpected(QStringLiteral("Planning the route took longer than %1 seconds; it was stopped.")
                                   .arg(kRouteMilliseconds / 1000));
    }
    const QByteArray output = process.readAllStandardOutput().left(256);
    if (process.exitStatus() != QProcess::NormalExit)
        return std::unexpected(badData(folder));
    const std::optional<RoutingAnswer> answer = decodeRoutingAnswer(output);
    if (!answer)
        return std::unexpected(process.exitCode() == 0 ? QStringLiteral("The route planner gave an answer Mivel can't read.")
                                                       : badData(folder));
    if (answer->drive)
        return *answer->drive;
    return std::unexpected(routingFailure(answer->stage, answer->error, folder));
}

} // namespace mivel
