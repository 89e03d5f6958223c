#include "healthimport/healthexport.h"

#include "apps/readfile.h"
#include "healthstore/healthstore.h"
#include "healthstore/recoverystrain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>

namespace mivel::health {
namespace {

// export.xml streamed from its entry in the archive, with the caps on what it may expand to.
class ZipEntryDevice final : public QIODevice
{
public:
    ZipEntryDevice(zip_file_t *file, std::optional<qint64> declared, qint64 compressed,
                   const ExportLimits &limits)
        : m_file(file)
        , m_declared(declared)
        , m_compressed(std::max<qint64>(compressed, 1))
        , m_limits(limits)
    {
    }
    ~ZipEntryDevice() override { zip_fclose(m_file); }

    [[nodiscard]] bool isSequential() const override { return true; }
    [[nodiscard]] const QString &problem() const { return m_problem; }

protected:
    qint64 readData(char *data, qint64 most) override
    {
        if (!m_problem.isEmpty())
            return -1;
        const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(most));
        if (got < 0) {
            m_problem = QStringLiteral("Couldn't read export.xml from the archive: it's damaged.");
            return -1;
        }
        m_read += got;
        if ((m_declared && m_read > *m_declared) || m_read > m_limits.mostXmlBytes
            || (m_read > m_limits.ratioAfter && double(m_read) > m_limits.mostRatio * double(m_compressed))) {
            m_problem = QStringLiteral("The archive's export.xml unpacks to far more than an export holds, so it "
                                       "wasn't read (a damaged or hostile archive).");
            return -1;
        }
        return got == 0 ? -1 : got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_file;
    std::optional<qint64> m_declared;
    qint64 m_compressed;
    ExportLimits m_limits;
    qint64 m_read = 0;
    QString m_problem;
};

struct ArchiveCloser {
    void operator()(zip_t *zip) const { zip_discard(zip); }
};

const QString kNoExport = QStringLiteral(
    "There's no export.xml in it. On the iPhone: Health → your picture → Export All Health Data.");

bool isExportName(QStringView name)
{
    return name == u"export.xml" || name == u"Export.xml";
}

// An entry name that stays inside the archive: relative, no "..", no backslashes or drive names.
bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u':'))
        return false;
    for (QStringView part : QStringView(name).split(u'/'))
        if (part == u"..")
            return false;
    return true;
}

std::expected<AppleHealthImport::Read, QString> readZip(const QString &path, const QDateTime &since,
                                                        const QTimeZone &zone, const ExportLimits &limits,
                                                        const std::atomic<bool> *stop)
{
    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> zip(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!zip)
        return std::unexpected(QStringLiteral("Couldn't open %1: it isn't a zip archive Mivel can read.")
                                   .arg(QFileInfo(path).fileName()));
    const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
    if (entries < 0 || entries > limits.mostEntries)
        return std::unexpected(QStringLiteral("That archive holds too many files to be a health export."));
    std::optional<zip_uint64_t> chosen;
    qsizetype chosenDepth = 0;
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char *raw = zip_get_name(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        // An entry that would land outside the archive: nothing of it is taken.
        if (!isSafeEntryName(name))
            return std::unexpected(QStringLiteral("That archive holds a file named to land outside it (%1), which a "
                                                  "phone's export never does; nothing was imported.")
                                       .arg(name.left(80)));
        const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
        if (parts.isEmpty() || !isExportName(parts.last()))
            continue;
        if (!chosen || parts.size() < chosenDepth) {
            chosen = zip_uint64_t(i);
            chosenDepth = parts.size();
        }
    }
    if (!chosen)
        return std::unexpected(kNoExport);
    // An export.xml that is a symbolic link holds a path, not the export: said for what it is.
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip.get(), *chosen, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX
        && ((attributes >> 16) & S_IFMT) == S_IFLNK)
        return std::unexpected(QStringLiteral("The archive's export.xml is a link to another file, not an export, so it "
                                              "wasn't read."));
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip.get(), *chosen, 0, &stat) != 0)
        return std::unexpected(QStringLiteral("Couldn't read export.xml from the archive: it's damaged."));
    std::optional<qint64> declared;
    if (stat.valid & ZIP_STAT_SIZE) {
        if (stat.size > zip_uint64_t(limits.mostXmlBytes))
            return std::unexpected(QStringLiteral("The archive's export.xml is larger than Mivel reads (%1 GB).")
                                       .arg(limits.mostXmlBytes / (1024LL * 1024 * 1024)));
        declared = qint64(stat.size);
    }
    const qint64 compressed = (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(stat.comp_size) : 1;
    // What the archive says the entry unpacks to is weighed before a byte is read: a hostile
    // archive (a bomb, entries overlapping one another) is refused at once.
    if (declared && *declared > limits.ratioAfter && double(*declared) > limits.mostRatio * double(std::max<qint64>(compressed, 1)))
        return std::unexpected(QStringLiteral("The archive's export.xml unpacks to far more than an export holds, so it "
                                              "wasn't read (a damaged or hostile archive)."));
    zip_file_t *file = zip_fopen_index(zip.get(), *chosen, 0);
    if (!file)
        return std::unexpected(QStringLiteral("Couldn't read export.xml from the archive (it may be encrypted)."));
    if (limits.progress)
        limits.progress->total = declared.value_or(0);
    ZipEntryDevice device(file, declared, compressed, limits);
    device.open(QIODevice::ReadOnly);
    auto read = AppleHealthImport::readXml(device, since, zone, limits, stop);
    if (!device.problem().isEmpty())
        return std::unexpected(device.problem());
    return read;
}

// The first export.xml in a folder, shallowest first, a few levels down, links not followed.
std::expected<QString, QString> findInFolder(const QString &folder, const ExportLimits &limits)
{
    QList<QString> level{folder};
    qint64 looked = 0;
    for (int depth = 0; depth <= limits.mostDepth && !level.isEmpty(); ++depth) {
        QList<QString> next;
        for (const QString &dir : std::as_const(level)) {
            const QFileInfoList entries =
                QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
            for (const QFileInfo &entry : entries) {
                if (++looked > limits.mostFolderEntries)
                    return std::unexpected(kNoExport);
                if (entry.isFile() && isExportName(entry.fileName()))
                    return entry.absoluteFilePath();
                if (entry.isDir())
                    next << entry.absoluteFilePath();
            }
        }
        level = std::move(next);
    }
    return std::unexpected(kNoExport);
}

bool looksLikeZip(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(4) == QByteArray("PK\x03\x04", 4);
}

} // namespace

std::optional<QString> AppleHealthImport::refusal(const QString &path, const QString &home)
{
    const QString clean = QDir::cleanPath(path);
    const QString homeClean = QDir::cleanPath(home);
    if (clean == u"/" || clean == homeClean || homeClean.startsWith(clean + u'/'))
        return QStringLiteral("Mivel doesn't search the whole disk or your home folder for an export: give the "
                              "export.zip, the folder it unpacked to, or export.xml.");
    if (const std::optional<QString> secret = ReadFile::secretReason(clean, home))
        return secret;
    return std::nullopt;
}

std::expected<AppleHealthImport::Read, QString> AppleHealthImport::read(const QString &path, const QDateTime &since,
                                                                        const QTimeZone &zone, const QString &home,
                                                                        const ExportLimits &limits,
                                                                        const std::atomic<bool> *stop)
{
    if (const std::optional<QString> refused = refusal(path, home))
        return std::unexpected(*refused);
    const QFileInfo info(path);
    QString xmlPath;
    if (info.isDir()) {
        const std::expected<QString, QString> found = findInFolder(info.absoluteFilePath(), limits);
        if (!found)
            return std::unexpected(found.error());
        xmlPath = *found;
    } else if (!info.exists()) {
        return std::unexpected(QStringLiteral("There's no file at %1.").arg(path));
    } else if (info.suffix().compare(u"zip", Qt::CaseInsensitive) == 0 || looksLikeZip(path)) {
        return readZip(path, since, zone, limits, stop);
    } else {
        xmlPath = path;
    }
    return readXmlFile(xmlPath, since, zone, limits, stop);
}

std::expected<AppleHealthImport::Result, QString> AppleHealthImport::run(const QString &path, HealthStore &store,
                                                                         const QDateTime &since, const QString &home,
                                                                         const ExportLimits &limits,
                                                                         const std::atomic<bool> *stop)
{
    const std::expected<Read, QString> read = AppleHealthImport::read(path, since, store.zone(), home, limits, stop);
    if (!read)
        return std::unexpected(read.error());
    const auto merged = store.change([&](HealthEdit &edit) {
        Merged m = edit.addMetrics(read->metrics);
        m += edit.mergeWorkouts(read->workouts);
        return m;
    });
    if (!merged) {
        QString why = merged.error().trimmed();
        if (why.endsWith(u'.'))
            why.chop(1);
        return std::unexpected(QStringLiteral("The export was read but couldn't be saved: %1. Mivel holds what it read "
                                              "and saves it with the next change (importing the export again will do); "
                                              "what was saved before is untouched.")
                                   .arg(why));
    }
    Result result;
    QSet<qint64> days;
    QSet<int> kinds;
    QList<QDateTime> brought; // the days of the values and workouts, for the estimates
    for (const DailyMetric &m : read->metrics) {
        if (!days.contains(m.day.toSecsSinceEpoch()))
            brought << m.day;
        days.insert(m.day.toSecsSinceEpoch());
        kinds.insert(int(m.kind));
    }
    for (const Workout &w : read->workouts)
        brought << w.start;
    const std::expected<Merged, QString> estimated = day::estimates::fill(brought, store);
    if (estimated) {
        result.estimates = estimated->added + estimated->replaced;
    } else {
        QString why = estimated.error().trimmed();
        if (why.endsWith(u'.'))
            why.chop(1);
        result.estimatesProblem = QStringLiteral("Recovery and strain estimates couldn't be saved: %1.").arg(why);
    }
    result.days = days.size();
    result.values = read->metrics.size();
    for (const MetricKindInfo &k : metricKinds())
        if (kinds.contains(int(k.kind)))
            result.kinds << k.kind;
    result.workouts = read->workouts.size();
    return result;
}

} // namespace mivel::health
