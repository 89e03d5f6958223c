#pragma once

// A health export as the phone writes it (export.xml), generated for the benchmarks that read one.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace mivel::bench {

// "2026-03-01 10:00:00 +0100": a moment as the export writes it, in its own offset.
inline QByteArray exportStamp(const QDateTime &at)
{
    const int offset = at.offsetFromUtc() / 60;
    char zone[8];
    std::snprintf(zone, sizeof zone, "%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60, std::abs(offset) % 60);
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + ' ' + zone;
}

// A year and more of records as the phone writes them (steps every few minutes from two
// sources, heart rate variability, resting heart rate, weight, sleep stages, workouts with
// statistics) over the year from `first`, each time with its offset from UTC, written in pieces up
// to `bytes`; returns `path`.
inline QString writeHealthExport(const QString &path, qint64 bytes, const QDateTime &first)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "can't write %s\n", qPrintable(path));
        std::exit(1);
    }
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE HealthData [
<!ELEMENT HealthData (ExportDate,Me,(Record|Correlation|Workout|ActivitySummary|ClinicalRecord)*)>
<!ATTLIST HealthData locale CDATA #REQUIRED>
<!ELEMENT Record ((MetadataEntry|HeartRateVariabilityMetadataList)*)>
<!ATTLIST Record type CDATA #REQUIRED unit CDATA #IMPLIED value CDATA #IMPLIED sourceName CDATA #REQUIRED sourceVersion CDATA #IMPLIED device CDATA #IMPLIED creationDate CDATA #IMPLIED startDate CDATA #REQUIRED endDate CDATA #REQUIRED>
]>
<HealthData locale="it_IT">
 <ExportDate value="2026-03-01 10:00:00 +0100"/>
 <Me HKCharacteristicTypeIdentifierDateOfBirth="1980-01-01"/>
)");
    QByteArray chunk;
    chunk.reserve(8 << 20);
    qint64 written = file.size();
    qint64 i = 0;
    while (written < bytes) {
        const QDateTime at = first.addSecs((i * 97) % (365 * 86400));
        const QByteArray start = exportStamp(at);
        const QByteArray end = exportStamp(at.addSecs(300));
        const QByteArray source = (i % 2) ? "Apple Watch di Mario" : "iPhone di Mario";
        switch (i % 8) {
        case 6:
            chunk += " <Record type=\"HKQuantityTypeIdentifierHeartRateVariabilitySDNN\" sourceName=\"" + source
                     + "\" sourceVersion=\"10.1\" device=\"&lt;&lt;HKDevice: 0x2816f2b20&gt;, name:Apple Watch, "
                       "manufacturer:Apple Inc., model:Watch, hardware:Watch6,2, software:10.1&gt;\" unit=\"ms\" creationDate=\""
                     + end + "\" startDate=\"" + start + "\" endDate=\"" + end + "\" value=\"" + QByteArray::number(30 + i % 40)
                     + "\">\n  <HeartRateVariabilityMetadataList>\n   <InstantaneousBeatsPerMinute bpm=\"62\" time=\"08:01:02,12\"/>\n"
                       "  </HeartRateVariabilityMetadataList>\n </Record>\n";
            break;
        case 7:
            if (i % 4000 == 7)
                chunk += " <Workout workoutActivityType=\"HKWorkoutActivityTypeRunning\" duration=\"30\" durationUnit=\"min\" "
                         "totalDistance=\"5.1\" totalDistanceUnit=\"km\" totalEnergyBurned=\"320\" totalEnergyBurnedUnit=\"kcal\" "
                         "sourceName=\"" + source + "\" sourceVersion=\"10.1\" creationDate=\"" + end + "\" startDate=\"" + start
                         + "\" endDate=\"" + exportStamp(at.addSecs(1800)) + "\">\n  <WorkoutStatistics type=\"HKQuantityTypeIdentifierHeartRate\" startDate=\"" + start
                         + "\" endDate=\"" + end + "\" average=\"148.2\" minimum=\"90\" maximum=\"171\" unit=\"count/min\"/>\n </Workout>\n";
            else
                chunk += " <Record type=\"HKCategoryTypeIdentifierSleepAnalysis\" sourceName=\"" + source
                         + "\" sourceVersion=\"10.1\" creationDate=\"" + end + "\" startDate=\"" + start + "\" endDate=\"" + end
                         + "\" value=\"HKCategoryValueSleepAnalysisAsleepCore\"/>\n";
            break;
        default:
            chunk += " <Record type=\"HKQuantityTypeIdentifierStepCount\" sourceName=\"" + source
                     + "\" sourceVersion=\"17.1\" device=\"&lt;&lt;HKDevice: 0x2816f2b20&gt;, name:iPhone, manufacturer:Apple "
                       "Inc., model:iPhone, hardware:iPhone14,2, software:17.1&gt;\" unit=\"count\" creationDate=\""
                     + end + "\" startDate=\"" + start + "\" endDate=\"" + end + "\" value=\"" + QByteArray::number(i % 900)
                     + "\"/>\n";
        }
        ++i;
        if (chunk.size() > (8 << 20) - 4096) {
            written += file.write(chunk);
            chunk.clear();
        }
    }
    chunk += "</HealthData>\n";
    file.write(chunk);
    file.close();
    std::fprintf(stderr, "export.xml: %.0f MB, %lld records\n", double(QFileInfo(path).size()) / 1e6, qlonglong(i));
    return path;
}

} // namespace mivel::bench
