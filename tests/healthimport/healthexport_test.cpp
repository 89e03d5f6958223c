// The phone's health export: export.xml read as a stream (per-source days, units, sleep on the
// wake day, workouts and their statistics), export.zip read through libzip without unpacking (an
// entry climbing out of the archive, a zip bomb, one whose entries overlap, too many entries), folders searched only a few
// levels and never the disk or the home folder, entities never fetched, and a second import that
// adds nothing. The archives are written by Python's zipfile, an independent writer.
#include "healthimport/healthexport.h"
#include "healthstore/healthstore.h"

#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <fstream>

#include <zip.h>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kZone("Europe/Rome");
const QDateTime kSince(QDate(2026, 1, 1), QTime(0, 0), kZone);

QByteArray exportXml(const QByteArray &body)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE HealthData [
<!ELEMENT HealthData (ExportDate,Me,(Record|Workout)*)>
<!ATTLIST Record type CDATA #REQUIRED sourceName CDATA #REQUIRED value CDATA #IMPLIED unit CDATA #IMPLIED startDate CDATA #REQUIRED endDate CDATA #REQUIRED>
]>
<HealthData locale="en_US">
 <ExportDate value="2026-03-01 10:00:00 +0100"/>
 <Me HKCharacteristicTypeIdentifierDateOfBirth=""/>
)" + body + "\n</HealthData>\n";
}

QByteArray record(const char *type, const char *source, const char *value, const char *start, const char *end = nullptr,
                  const char *unit = "count")
{
    return QByteArray(" <Record type=\"") + type + "\" sourceName=\"" + source + "\" unit=\"" + unit + "\" value=\"" + value
           + "\" startDate=\"" + start + "\" endDate=\"" + (end ? end : start) + "\"/>\n";
}

std::expected<AppleHealthImport::Read, QString> readBytes(const QByteArray &bytes, const ExportLimits &limits = ExportLimits())
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return AppleHealthImport::readXml(buffer, kSince, kZone, limits);
}

std::optional<double> valueOf(const AppleHealthImport::Read &read, MetricKind kind, QDate day)
{
    for (const DailyMetric &m : read.metrics)
        if (m.kind == kind && m.day.toTimeZone(kZone).date() == day)
            return m.value;
    return std::nullopt;
}

TEST(HealthExport, DaysPerSourceThenAcrossSources)
{
    QByteArray body;
    body += record("HKQuantityTypeIdentifierStepCount", "iPhone", "5000", "2026-02-10 09:00:00 +0100");
    body += record("HKQuantityTypeIdentifierStepCount", "iPhone", "3000", "2026-02-10 18:00:00 +0100");
    body += record("HKQuantityTypeIdentifierStepCount", "Watch", "7500", "2026-02-10 12:00:00 +0100");
    body += record("HKQuantityTypeIdentifierRestingHeartRate", "iPhone", "60", "2026-02-10 07:00:00 +0100");
    body += record("HKQuantityTypeIdentifierRestingHeartRate", "Watch", "64", "2026-02-10 07:00:00 +0100");
    body += record("HKQuantityTypeIdentifierBodyMass", "Scale", "70.2", "2026-02-11 07:00:00 +0100", nullptr, "kg");
    body += record("HKQuantityTypeIdentifierBodyMass", "Scale", "70.6", "2026-02-11 08:00:00 +0100", nullptr, "kg");
    body += record("HKQuantityTypeIdentifierBodyMass", "Scale", "154.3", "2026-02-12 08:00:00 +0100", nullptr, "lb");
    body += record("HKQuantityTypeIdentifierOxygenSaturation", "Watch", "0.97", "2026-02-11 03:00:00 +0100", nullptr, "%");
    body += record("HKQuantityTypeIdentifierOxygenSaturation", "Ring", "98", "2026-02-12 03:00:00 +0100", nullptr, "%");
    // asleep stages of one night go to the wake day; in bed and awake do not count
    body += record("HKCategoryTypeIdentifierSleepAnalysis", "Watch", "HKCategoryValueSleepAnalysisAsleepCore",
                   "2026-02-10 23:10:00 +0100", "2026-02-11 03:10:00 +0100");
    body += record("HKCategoryTypeIdentifierSleepAnalysis", "Watch", "HKCategoryValueSleepAnalysisAsleepREM",
                   "2026-02-11 03:10:00 +0100", "2026-02-11 07:40:00 +0100");
    body += record("HKCategoryTypeIdentifierSleepAnalysis", "Watch", "HKCategoryValueSleepAnalysisInBed",
                   "2026-02-10 22:00:00 +0100", "2026-02-11 08:00:00 +0100");
    body += record("HKCategoryTypeIdentifierSleepAnalysis", "iPhone", "HKCategoryValueSleepAnalysisAsleepUnspecified",
                   "2026-02-11 20:00:00 +0100", "2026-02-12 15:00:00 +0100");
    // the window: one second before is skipped, its start counts
    body += record("HKQuantityTypeIdentifierStepCount", "iPhone", "111", "2025-12-31 23:59:59 +0100");
    body += record("HKQuantityTypeIdentifierStepCount", "iPhone", "222", "2026-01-01 00:00:00 +0100");
    // numbers with anything around them, and values that aren't finite, are skipped
    body += record("HKQuantityTypeIdentifierStepCount", "iPhone", " 900", "2026-02-13 10:00:00 +0100");
    body += record("HKQuantityTypeIdentifierStepCount", "iPhone", "inf", "2026-02-13 11:00:00 +0100");
    body += record("HKQuantityTypeIdentifierStepCount", "iPhone", "1e999", "2026-02-13 12:00:00 +0100");
    body += record("HKQuantityTypeIdentifierStepCount", "iPhone", "12", "2026-02-30 12:00:00 +0100");
    const auto read = readBytes(exportXml(body));
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(valueOf(*read, MetricKind::Steps, QDate(2026, 2, 10)), 8000); // not 15,500
    EXPECT_EQ(valueOf(*read, MetricKind::RestingHR, QDate(2026, 2, 10)), 62);
    EXPECT_EQ(valueOf(*read, MetricKind::Weight, QDate(2026, 2, 11)), 70.6);
    EXPECT_EQ(valueOf(*read, MetricKind::Weight, QDate(2026, 2, 12)), 70.0);
    EXPECT_EQ(valueOf(*read, MetricKind::Spo2, QDate(2026, 2, 11)), 97);
    EXPECT_EQ(valueOf(*read, MetricKind::Spo2, QDate(2026, 2, 12)), 98);
    EXPECT_EQ(valueOf(*read, MetricKind::Sleep, QDate(2026, 2, 11)), 8.5);
    EXPECT_EQ(valueOf(*read, MetricKind::Sleep, QDate(2026, 2, 12)), 16); // 19 hours capped
    EXPECT_EQ(valueOf(*read, MetricKind::Steps, QDate(2025, 12, 31)), std::nullopt);
    EXPECT_EQ(valueOf(*read, MetricKind::Steps, QDate(2026, 1, 1)), 222);
    EXPECT_EQ(valueOf(*read, MetricKind::Steps, QDate(2026, 2, 13)), std::nullopt);
    for (const DailyMetric &m : read->metrics)
        EXPECT_EQ(m.source, QStringLiteral("Apple Health"));
}

// Nights that cross midnight, stage by stage, land whole on the wake day; a nap stays on its day.
TEST(HealthExport, EachNightLandsWholeOnItsWakeDay)
{
    const auto asleep = [](const char *source, const char *stage, const char *start, const char *end) {
        return record("HKCategoryTypeIdentifierSleepAnalysis", source,
                      (QByteArray("HKCategoryValueSleepAnalysisAsleep") + stage).constData(), start, end);
    };
    QByteArray body;
    // 22:30 to 06:30, in stages before and after midnight, with a short wake between
    body += asleep("Watch", "Core", "2026-02-10 22:30:00 +0100", "2026-02-10 23:50:00 +0100");
    body += asleep("Watch", "Deep", "2026-02-10 23:50:00 +0100", "2026-02-11 01:00:00 +0100");
    body += asleep("Watch", "REM", "2026-02-11 01:20:00 +0100", "2026-02-11 06:30:00 +0100");
    // an afternoon nap of 40 minutes on a day with no night
    body += asleep("Watch", "Unspecified", "2026-02-13 14:00:00 +0100", "2026-02-13 14:40:00 +0100");
    // the next night, all before midnight then all after
    body += asleep("Watch", "Core", "2026-02-11 23:00:00 +0100", "2026-02-12 00:00:00 +0100");
    body += asleep("Watch", "Core", "2026-02-12 00:00:00 +0100", "2026-02-12 07:00:00 +0100");
    // the phone counted the same night once, overlapping itself: counted once
    body += asleep("iPhone", "Unspecified", "2026-02-11 23:30:00 +0100", "2026-02-12 05:00:00 +0100");
    body += asleep("iPhone", "Unspecified", "2026-02-12 04:00:00 +0100", "2026-02-12 06:00:00 +0100");
    const auto read = readBytes(exportXml(body));
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(valueOf(*read, MetricKind::Sleep, QDate(2026, 2, 10)), std::nullopt); // no phantom night
    EXPECT_EQ(valueOf(*read, MetricKind::Sleep, QDate(2026, 2, 11)), 7.7);           // 8 h less 20 min
    EXPECT_EQ(valueOf(*read, MetricKind::Sleep, QDate(2026, 2, 12)), 8.0);           // the watch's, not 6.5 + the phone's
    int nights = 0;
    for (const DailyMetric &m : read->metrics)
        nights += m.kind == MetricKind::Sleep;
    EXPECT_EQ(valueOf(*read, MetricKind::Sleep, QDate(2026, 2, 13)), 0.7);
    EXPECT_EQ(nights, 3);
}

TEST(HealthExport, WorkoutsWithTheirStatisticsAndUnits)
{
    const QByteArray body = R"(
 <Workout workoutActivityType="HKWorkoutActivityTypeRunning" duration="30" durationUnit="min" totalDistance="2" totalDistanceUnit="mi" totalEnergyBurned="418.4" totalEnergyBurnedUnit="kJ" sourceName="Watch" startDate="2026-02-10 07:00:00 +0100" endDate="2026-02-10 07:30:00 +0100">
  <WorkoutStatistics type="HKQuantityTypeIdentifierHeartRate" startDate="2026-02-10 07:00:00 +0100" endDate="2026-02-10 07:30:00 +0100" average="151.5" maximum="172.4" unit="count/min"/>
 </Workout>
 <Workout workoutActivityType="HKWorkoutActivityTypeSwimming" totalDistance="500" totalDistanceUnit="yd" totalEnergyBurned="200" totalEnergyBurnedUnit="kcal" startDate="2026-02-11 07:00:00 +0100" endDate="2026-02-11 07:40:00 +0100">
  <WorkoutStatistics type="HKQuantityTypeIdentifierActiveEnergyBurned" sum="110.4" unit="kcal" startDate="2026-02-11 07:00:00 +0100" endDate="2026-02-11 07:40:00 +0100"/>
 </Workout>
 <Workout workoutActivityType="HKWorkoutActivityTypeTraditionalStrengthTraining" totalDistance="3" totalDistanceUnit="leagues" startDate="2026-02-12 07:00:00 +0100" endDate="2026-02-12 07:05:00 +0100"/>
 <Workout workoutActivityType="HKWorkoutActivityTypeWalking" startDate="2026-02-13 07:00:00 +0100" endDate="2026-02-13 07:04:59 +0100"/>
 <Workout workoutActivityType="HKWorkoutActivityTypeWalking" startDate="2025-12-13 07:00:00 +0100" endDate="2025-12-13 08:00:00 +0100">
  <WorkoutStatistics type="HKQuantityTypeIdentifierHeartRate" average="99" maximum="120"/>
 </Workout>
)";
    const auto read = readBytes(exportXml(body));
    ASSERT_TRUE(read) << read.error().toStdString();
    ASSERT_EQ(read->workouts.size(), 3);
    const Workout &run = read->workouts.at(0);
    EXPECT_EQ(run.sport, QStringLiteral("Running"));
    EXPECT_EQ(run.source, QStringLiteral("Watch"));
    EXPECT_EQ(run.id, QStringLiteral("Apple Health:%1").arg(run.start.toSecsSinceEpoch()));
    EXPECT_NEAR(*run.calories, 100.0, 1e-9);
    EXPECT_NEAR(*run.distance, 2 * 1609.344, 1e-6);
    EXPECT_EQ(run.averageHR, 152);
    EXPECT_EQ(run.maxHR, 172);
    const Workout &swim = read->workouts.at(1);
    EXPECT_EQ(swim.calories, 110);             // the active-energy statistic replaces the element's
    EXPECT_NEAR(*swim.distance, 457.2, 1e-9);  // yards are yards, not kilometres
    EXPECT_EQ(swim.source, QStringLiteral("Apple Health"));
    const Workout &lift = read->workouts.at(2); // exactly five minutes stays; 4:59 goes
    EXPECT_EQ(lift.sport, QStringLiteral("Traditional strength training"));
    EXPECT_EQ(lift.distance, std::nullopt); // a unit it doesn't know leaves the distance out
}

TEST(HealthExport, HostileOrBrokenXmlIsRefusedWithoutReadingOutside)
{
    test::TempFolder folder;
    const QString secret = folder.write("secret.txt", "TOP-SECRET-WORD");
    // an external entity is never fetched
    const QByteArray external = "<?xml version=\"1.0\"?>\n<!DOCTYPE HealthData [<!ENTITY x SYSTEM \"file://" + secret.toUtf8()
                                + "\">]>\n<HealthData><Record type=\"HKQuantityTypeIdentifierStepCount\" sourceName=\"&x;\" "
                                  "value=\"10\" startDate=\"2026-02-10 09:00:00 +0100\" endDate=\"2026-02-10 09:00:00 +0100\"/>"
                                  "</HealthData>";
    // and a document declaring entities is refused whole: none of its records is kept
    const auto ext = readBytes(external);
    ASSERT_FALSE(ext);
    EXPECT_FALSE(ext.error().contains(QStringLiteral("TOP-SECRET")));
    EXPECT_TRUE(ext.error().contains(QStringLiteral("entities"))) << ext.error().toStdString();
    // a billion laughs stops at the expansion cap
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE HealthData [\n<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n";
    for (int i = 1; i < 10; ++i)
        laughs += QStringLiteral("<!ENTITY %1 \"%2\">\n").arg(QChar('a' + i)).arg(QStringLiteral("&%1;").arg(QChar('a' + i - 1)).repeated(10)).toUtf8();
    laughs += "]>\n<HealthData><Record type=\"HKQuantityTypeIdentifierStepCount\" sourceName=\"&j;\" value=\"1\" "
              "startDate=\"2026-02-10 09:00:00 +0100\" endDate=\"2026-02-10 09:00:00 +0100\"/></HealthData>";
    const auto bomb = readBytes(laughs);
    ASSERT_FALSE(bomb);
    EXPECT_TRUE(bomb.error().startsWith(QStringLiteral("That doesn't look like an Apple Health export: ")));
    // not XML: said in the user's words, never the XML reader's
    const auto notXml = readBytes("PK this is not xml <<<");
    ASSERT_FALSE(notXml);
    EXPECT_EQ(notXml.error(), QStringLiteral("That doesn't look like an Apple Health export: it isn't well-formed XML (line 1)"));
    const auto cut = readBytes(exportXml("").left(300));
    ASSERT_FALSE(cut);
    EXPECT_FALSE(cut.error().contains(QStringLiteral("Premature"))) << cut.error().toStdString();
    // well-formed without any record: nothing, no error
    const auto empty = readBytes("<HealthData/>");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->metrics.isEmpty());
}

// Writes a zip with Python's zipfile: {name: text} or, for a name ending in "@bomb", 100
// megabytes of one repeated record, for one ending in "@link", a symbolic link to /etc/passwd.
QString writeZip(const test::TempFolder &folder, const QString &name, const QStringList &entries, const QByteArray &xml)
{
    const QString path = folder.file(name);
    const QString xmlPath = folder.write(name + ".xml", xml);
    QStringList args{"-c", R"(
import sys, zipfile
path, xml = sys.argv[1], open(sys.argv[2], 'rb').read()
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    for entry in sys.argv[3:]:
        if entry.endswith('@bomb'):
            with z.open(entry[:-5], 'w', force_zip64=True) as f:
                head = xml[:xml.index(b'</HealthData>')]
                f.write(head)
                rec = b'<Record type="HKQuantityTypeIdentifierStepCount" sourceName="x" value="1" startDate="2026-02-10 09:00:00 +0100" endDate="2026-02-10 09:00:00 +0100"/>\n'
                chunk = rec * 8000
                for _ in range(100):
                    f.write(chunk)
                f.write(b'</HealthData>')
        elif entry.endswith('@link'):
            info = zipfile.ZipInfo(entry[:-5])
            info.create_system = 3
            info.external_attr = 0o120777 << 16
            z.writestr(info, '/etc/passwd')
        else:
            z.writestr(entry, xml)
)", path, xmlPath};
    args << entries;
    QProcess p;
    p.start("python3", args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return path;
}

TEST(HealthExport, ArchivesAreStreamedWithTheirEntriesChecked)
{
    test::TempFolder folder;
    const QByteArray xml = exportXml(record("HKQuantityTypeIdentifierStepCount", "iPhone", "4321", "2026-02-10 09:00:00 +0100"));
    const QString home = folder.file("home");
    QDir().mkpath(home);
    // the export folder inside the archive
    const QString good = writeZip(folder, "export.zip", {"apple_health_export/export_cda.xml", "apple_health_export/export.xml"}, xml);
    const auto read = AppleHealthImport::read(good, kSince, kZone, home);
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(valueOf(*read, MetricKind::Steps, QDate(2026, 2, 10)), 4321);
    // nothing was unpacked beside it
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"home"});

    // an entry that climbs out of the archive is never taken (nor written anywhere), and the
    // archive is refused whole, its good export too
    const QString slip = writeZip(folder, "slip.ZIP", {"apple_health_export/export.xml", "../../export.xml", "/tmp/export.xml"}, xml);
    const auto slipped = AppleHealthImport::read(slip, kSince, kZone, home);
    ASSERT_FALSE(slipped);
    EXPECT_TRUE(slipped.error().contains(QStringLiteral("land outside it"))) << slipped.error().toStdString();
    EXPECT_FALSE(QFile::exists(folder.file("../export.xml")));

    // a zip bomb: 100 MB of records from a few hundred kilobytes stops past the cap
    const QString bomb = writeZip(folder, "bomb.zip", {"apple_health_export/export.xml@bomb"}, xml);
    ExportLimits limits;
    limits.ratioAfter = 8 * 1024 * 1024;
    limits.mostRatio = 50;
    const auto bombed = AppleHealthImport::read(bomb, kSince, kZone, home, limits);
    ASSERT_FALSE(bombed);
    EXPECT_TRUE(bombed.error().contains(QStringLiteral("unpacks to far more"))) << bombed.error().toStdString();
    // with the usual caps the size the archive declares refuses it before anything is unpacked
    ExportProgress progress;
    ExportLimits usual;
    usual.progress = &progress;
    const auto declared = AppleHealthImport::read(bomb, kSince, kZone, home, usual);
    ASSERT_FALSE(declared);
    EXPECT_TRUE(declared.error().contains(QStringLiteral("unpacks to far more"))) << declared.error().toStdString();
    EXPECT_EQ(progress.read.load(), 0);
    // an export.xml that is a link is said to be one
    const QString link = writeZip(folder, "link.zip", {"apple_health_export/export.xml@link"}, xml);
    const auto linked = AppleHealthImport::read(link, kSince, kZone, home);
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error(), QStringLiteral("The archive's export.xml is a link to another file, not an export, so it wasn't read."));
    // too many entries
    ExportLimits few;
    few.mostEntries = 1;
    EXPECT_FALSE(AppleHealthImport::read(good, kSince, kZone, home, few));
    // not an archive at all
    const QString fake = folder.write("fake.zip", "PK\x03\x04 broken");
    EXPECT_FALSE(AppleHealthImport::read(fake, kSince, kZone, home));
}

// Writes an archive whose entries overlap, the shape of the small zips that unpack to gigabytes:
// every entry's data runs on to the end of one shared deflate kernel (about 64 MB of an export's
// records and white space), each quoting the next entry's header in a stored block, so its eight
// entries unpack to about 512 MB from some 100 KB. `exportAt` is the entry named export.xml (7:
// the last, the kernel alone; 0: the first, covering all); `declaredRatio` above 0 makes every
// entry declare that many bytes per compressed byte, a lie that passes a check of the declared
// sizes.
QString writeOverlappingZip(const test::TempFolder &folder, const QString &name, int exportAt, double declaredRatio,
                            const QByteArray &head)
{
    const QString path = folder.file(name);
    const QString headPath = folder.write(name + ".head", head);
    QProcess p;
    p.start("python3", {"-c", R"(
import struct, sys, zlib
path, head, export_at, ratio = sys.argv[1], open(sys.argv[2], 'rb').read(), int(sys.argv[3]), float(sys.argv[4])
rec = b'<Record type="HKQuantityTypeIdentifierStepCount" sourceName="x" unit="count" value="1" startDate="2026-02-10 09:00:00 +0100" endDate="2026-02-10 09:00:00 +0100"/>\n'
block = rec + b' ' * 3000
tail = b'</HealthData>\n'
z = zlib.compressobj(9, zlib.DEFLATED, -15)
parts, count, size = [z.compress(head)], 0, len(head)
while size < 64 * 1024 * 1024:
    parts.append(z.compress(block))
    count, size = count + 1, size + len(block)
parts += [z.compress(tail), z.flush()]
kernel, out_len = b''.join(parts), size + len(tail)
def kernel_crc(c):
    c = zlib.crc32(head, c)
    for _ in range(count):
        c = zlib.crc32(block, c)
    return zlib.crc32(tail, c)
n = 8
names = [(b'apple_health_export/export.xml' if i == export_at else b'apple_health_export/workout-routes/route_%d.gpx' % i) for i in range(n)]
lfh_len = [30 + len(name) for name in names]
csize = [sum(5 + lfh_len[j] for j in range(i + 1, n)) + len(kernel) for i in range(n)]
usize = [sum(lfh_len[j] for j in range(i + 1, n)) + out_len for i in range(n)]
declared = [int(csize[i] * ratio) if ratio > 0 else usize[i] for i in range(n)]
def local(i, crc):
    return struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 8, 0, 0x5c21, crc, csize[i], declared[i], len(names[i]), 0) + names[i]
headers, crcs = [b''] * n, [0] * n
for i in range(n - 1, -1, -1):
    crcs[i] = kernel_crc(zlib.crc32(b''.join(headers[i + 1:])))
    headers[i] = local(i, crcs[i])
body, offsets = b'', []
for i in range(n):
    offsets.append(len(body))
    body += headers[i]
    if i + 1 < n:
        body += struct.pack('<BHH', 0, lfh_len[i + 1], lfh_len[i + 1] ^ 0xffff)
body += kernel
cd = b''.join(struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, 8, 0, 0x5c21, crcs[i], csize[i], declared[i],
                          len(names[i]), 0, 0, 0, 0, 0, offsets[i]) + names[i] for i in range(n))
eocd = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, n, n, len(cd), len(body), 0)
open(path, 'wb').write(body + cd + eocd)
)", path, headPath, QString::number(exportAt), QString::number(declaredRatio)});
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return path;
}

// The process's peak resident memory in kB (VmHWM); writing "5" to clear_refs starts it again.
qint64 peakKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

TEST(HealthExport, AnOverlappingArchiveIsRefusedWithTheStoreUnchangedAndLittleMemory)
{
    test::TempFolder folder;
    const QString home = folder.file("home");
    QDir().mkpath(home);
    HealthStore store(folder.file("health.json"), nullptr, kZone);
    const QString before = folder.write("before.xml", exportXml(record("HKQuantityTypeIdentifierStepCount", "iPhone", "4321",
                                                                         "2026-02-11 09:00:00 +0100")));
    ASSERT_TRUE(AppleHealthImport::run(before, store, kSince, home));
    const qint64 version = store.version();
    const QByteArray saved = [&] {
        QFile f(folder.file("health.json"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(saved.isEmpty());
    const QByteArray head = exportXml("").left(exportXml("").indexOf("</HealthData>"));

    struct Case {
        const char *name;
        int exportAt;
        double declaredRatio;
        const char *says;
        bool readNothing;
    };
    const QList<Case> cases{
        {"the kernel's own entry, sizes as they are", 7, 0, "unpacks to far more", true},
        {"the entry covering all the others", 0, 0, "unpacks to far more", true},
        {"the kernel's own entry declaring a plausible size", 7, 150, "unpacks to far more", false},
        {"the covering entry declaring a plausible size", 0, 150, "doesn't look like an Apple Health export", false},
    };
    for (const Case &c : cases) {
        const QString zip = writeOverlappingZip(folder, QStringLiteral("overlap.zip"), c.exportAt, c.declaredRatio, head);
        if (const QString unzip = QStandardPaths::findExecutable("unzip"); !unzip.isEmpty()) {
            QProcess check; // another reader sees the shape for what it is
            check.start(unzip, {"-t", zip});
            check.waitForFinished(60000);
            EXPECT_TRUE(check.readAll().contains("overlapped components")) << c.name;
        }
        std::ofstream("/proc/self/clear_refs") << "5";
        const qint64 startKb = peakKb();
        ExportProgress progress;
        ExportLimits limits;
        limits.progress = &progress;
        const auto imported = AppleHealthImport::run(zip, store, kSince, home, limits);
        const qint64 grewKb = peakKb() - startKb;
        ASSERT_FALSE(imported) << c.name;
        EXPECT_TRUE(imported.error().contains(QString::fromLatin1(c.says))) << c.name << ": " << imported.error().toStdString();
        EXPECT_EQ(progress.read.load() == 0, c.readNothing) << c.name;
        EXPECT_LT(grewKb, 48 * 1024) << c.name << ": the peak memory grew by " << grewKb / 1024 << " MB";
        EXPECT_EQ(store.version(), version) << c.name;
        QFile f(folder.file("health.json"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), saved) << c.name << ": the store is unchanged";
    }
}

TEST(HealthExport, FoldersAreSearchedAFewLevelsAndNeverTheDiskOrHome)
{
    test::TempFolder folder;
    const QString home = folder.file("home");
    const QByteArray xml = exportXml(record("HKQuantityTypeIdentifierStepCount", "iPhone", "100", "2026-02-10 09:00:00 +0100"));
    folder.write("home/Downloads/apple_health_export/inner/Export.xml", xml);
    folder.write("home/Downloads/other/export_cda.xml", xml);
    EXPECT_TRUE(AppleHealthImport::read(home + "/Downloads/apple_health_export", kSince, kZone, home));
    EXPECT_TRUE(AppleHealthImport::read(home + "/Downloads", kSince, kZone, home));
    const auto other = AppleHealthImport::read(home + "/Downloads/other", kSince, kZone, home);
    ASSERT_FALSE(other);
    EXPECT_TRUE(other.error().startsWith(QStringLiteral("There's no export.xml in it.")));
    for (const QString &refused : {QStringLiteral("/"), home, home + "/", folder.path()}) {
        const auto r = AppleHealthImport::read(refused, kSince, kZone, home);
        ASSERT_FALSE(r) << refused.toStdString();
        EXPECT_TRUE(r.error().contains(QStringLiteral("whole disk or your home folder"))) << r.error().toStdString();
    }
    ExportLimits shallow;
    shallow.mostDepth = 1;
    EXPECT_FALSE(AppleHealthImport::read(home + "/Downloads", kSince, kZone, home, shallow));
}

TEST(HealthExport, ASecondImportAddsNothing)
{
    test::TempFolder folder;
    const QString home = folder.file("home");
    QByteArray body = record("HKQuantityTypeIdentifierStepCount", "iPhone", "4321", "2026-02-10 09:00:00 +0100");
    body += R"( <Workout workoutActivityType="HKWorkoutActivityTypeRunning" startDate="2026-02-10 07:00:00 +0100" endDate="2026-02-10 07:30:00 +0100"/>)";
    const QString file = folder.write("home/Downloads/export.xml", exportXml(body));
    HealthStore store(folder.file("health.json"), nullptr, kZone);
    const auto first = AppleHealthImport::run(file, store, kSince, home);
    ASSERT_TRUE(first) << first.error().toStdString();
    EXPECT_EQ(first->days, 1);
    EXPECT_EQ(first->values, 1);
    EXPECT_EQ(first->kinds, QList<MetricKind>{MetricKind::Steps});
    EXPECT_EQ(first->workouts, 1);
    const qint64 version = store.version();
    const auto second = AppleHealthImport::run(file, store, kSince, home);
    ASSERT_TRUE(second);
    EXPECT_EQ(store.version(), version); // nothing changed, nothing written
    EXPECT_EQ(store.data().metrics.size(), 1);
    EXPECT_EQ(store.data().workouts.size(), 1);
}

TEST(HealthExport, ALargeFileReadInPartsGivesWhatOneReaderGives)
{
    test::TempFolder folder;
    QByteArray body;
    const char *sources[] = {"iPhone", "Watch", "Scale"};
    for (int i = 0; i < 600; ++i) {
        const QByteArray day = QByteArray::number(10 + i % 15);
        body += record("HKQuantityTypeIdentifierStepCount", sources[i % 2], QByteArray::number(100 + i).constData(),
                       ("2026-02-" + day + " 09:00:00 +0100").constData());
        body += record("HKQuantityTypeIdentifierBodyMass", sources[2], QByteArray::number(70 + i % 7).constData(),
                       ("2026-02-" + day + " 0" + QByteArray::number(i % 10) + ":00:00 +0100").constData(), nullptr, "kg");
        if (i % 50 == 0)
            body += " <Workout workoutActivityType=\"HKWorkoutActivityTypeRunning\" startDate=\"2026-02-" + day
                    + " 07:00:00 +0100\" endDate=\"2026-02-" + day
                    + " 07:40:00 +0100\">\n  <WorkoutStatistics type=\"HKQuantityTypeIdentifierHeartRate\" average=\"150\" "
                      "maximum=\"170\"/>\n </Workout>\n";
    }
    const QString file = folder.write("export.xml", exportXml(body));
    ExportLimits small;
    small.partBytes = 4096;
    const auto parts = AppleHealthImport::readXmlFile(file, kSince, kZone, small);
    const auto whole = AppleHealthImport::readXmlFile(file, kSince, kZone);
    ASSERT_TRUE(parts) << parts.error().toStdString();
    ASSERT_TRUE(whole);
    const auto sorted = [](QList<DailyMetric> m) {
        std::sort(m.begin(), m.end(), [](const DailyMetric &a, const DailyMetric &b) {
            return std::pair(int(a.kind), a.day) < std::pair(int(b.kind), b.day);
        });
        return m;
    };
    EXPECT_EQ(sorted(parts->metrics), sorted(whole->metrics));
    EXPECT_EQ(parts->workouts, whole->workouts);
    EXPECT_EQ(parts->workouts.size(), 12);
    // a cut that falls inside a comment: the parts don't read, and one reader reads it all
    QByteArray tricky = " <!--\n";
    for (int i = 0; i < 1000; ++i)
        tricky += "\n <Record type=\"HKQuantityTypeIdentifierStepCount\" sourceName=\"ghost\" value=\"99999\" "
                  "startDate=\"2026-02-10 09:00:00 +0100\" endDate=\"2026-02-10 09:00:00 +0100\"/>";
    tricky += "\n -->\n";
    const QString commented = folder.write("commented.xml", exportXml(tricky + body));
    const auto read = AppleHealthImport::readXmlFile(commented, kSince, kZone, small);
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(sorted(read->metrics), sorted(whole->metrics));
}

TEST(HealthExport, ExportTimesAreReadByHand)
{
    EXPECT_EQ(AppleHealthImport::exportTime(u"2026-02-10 09:00:00 +0100"),
              QDateTime(QDate(2026, 2, 10), QTime(8, 0), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(AppleHealthImport::exportTime(u"2024-02-29 23:30:00 -0530"),
              QDateTime(QDate(2024, 3, 1), QTime(5, 0), Qt::UTC).toSecsSinceEpoch());
    for (const char16_t *bad : {u"2026-02-10 09:00:00", u"2026-02-30 09:00:00 +0100", u"2026-13-10 09:00:00 +0100",
                                u"2026-02-10T09:00:00 +0100", u" 2026-02-10 09:00:00 +0100", u""})
        EXPECT_EQ(AppleHealthImport::exportTime(bad), std::nullopt);
}

} // namespace

// A save that fails is the import's error and loses nothing: the file keeps what it held, the
// values read stay in memory, and importing the same export again, once the disk takes it,
// writes them although they bring nothing new. The import tells how far it has read.
TEST(HealthExport, AFailedSaveLosesNothingAndTheImportTellsItsProgress)
{
    test::TempFolder folder;
    const QString home = folder.file("home");
    const QString first = folder.write("home/Downloads/first/export.xml",
                                       exportXml(record("HKQuantityTypeIdentifierStepCount", "iPhone", "4321",
                                                        "2026-02-10 09:00:00 +0100")));
    const QByteArray secondXml = exportXml(record("HKQuantityTypeIdentifierStepCount", "iPhone", "9876",
                                                  "2026-02-11 09:00:00 +0100"));
    const QString second = folder.write("home/Downloads/second/export.xml", secondXml);
    const QString file = folder.file("data/health.json");
    HealthStore store(file, nullptr, kZone);
    ExportProgress progress;
    ExportLimits limits;
    limits.progress = &progress;
    ASSERT_TRUE(AppleHealthImport::run(first, store, kSince, home, limits));
    EXPECT_EQ(progress.total.load(), QFileInfo(first).size());
    EXPECT_EQ(progress.share(), 1.0);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();

    // The folder can't be written: its place is taken by a file.
    ASSERT_TRUE(QDir().rename(folder.file("data"), folder.file("data-away")));
    folder.write("data", "not a folder");
    const auto failed = AppleHealthImport::run(second, store, kSince, home);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().startsWith("The export was read but couldn't be saved: ")) << failed.error().toStdString();
    EXPECT_TRUE(failed.error().contains("importing the export again will do")) << failed.error().toStdString();
    EXPECT_EQ(store.data().metrics.size(), 2) << "what was read is held";

    ASSERT_TRUE(QFile::remove(folder.file("data")));
    ASSERT_TRUE(QDir().rename(folder.file("data-away"), folder.file("data")));
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before) << "the file kept what it held";
    kept.close();
    ASSERT_TRUE(AppleHealthImport::run(second, store, kSince, home)); // nothing new, but saved now
    HealthStore reread(file, nullptr, kZone);
    EXPECT_EQ(reread.data().metrics.size(), 2);
}
