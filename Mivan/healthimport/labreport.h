#pragma once

// Blood-test reports read without the AI: the plain text of a report (a PDF's text, or a scan's
// recognised rows, pieces of a table row on one line) gives one row per test the lab catalogue
// knows (healthstore/labcatalog.h), with its value, unit and reference range as printed, and the
// report's lab and sample date. Pure functions of strings: nothing is read or kept, nothing
// fails; what can't be read is left out. Safe from any thread.
//
// Real layouts, read soundly:
// - numbers by the report's language: an Italian report writes "6.800 /mm³" for 6,800 and
//   "14,2" for 14.2, an English one "6,800 /µL" and "14.2";
// - a value printed as a bound ("< 0.5", "> 90") keeps its "<" or ">";
// - a label in capitals, with a comma qualifier ("Glucose, fasting"), or a line with the value
//   in a second unit ("HbA1c 39 mmol/mol 5.7 %") gives one row under the test's key, the first;
//   names are matched whole ("Hemoglobin, glycated" is HbA1c, never hemoglobin);
// - a unit printed after the range ("Glucose 95 70-99 mg/dL") is still the unit;
// - the sample date is the collection (else acceptance) date, never a date of birth, a print or
//   report date or a previous result's date; numeric dates read day or month first as the lab's
//   country writes them (reportdates.h).

#include "healthimport/reportdates.h"
#include "healthstore/healthrecords.h"
#include "platform/desktopnotifications.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <expected>
#include <optional>

namespace mivel {
class ToolContext;
}

namespace mivel::health {

class HealthStore;

class LabReport
{
public:
    LabReport() = delete;

    // How a report writes its numbers.
    enum class Decimal {
        Either, // a point or a comma before the decimals, as one line alone is read
        Comma,  // Italian: "14,2", "6.800" is 6800
        Point,  // English: "14.2", "6,800" is 6800
    };

    // One result read from one line.
    struct Parsed {
        QString key;  // the catalogue key ("ldl", "vitamin_d")
        QString name; // the label as printed, cleaned
        double value = 0;
        QString unit; // as printed; empty when none was found
        std::optional<double> low;
        std::optional<double> high;
        std::optional<QString> bound; // "<" or ">" when the value was printed as a bound
        std::optional<QString> flag;  // "H" or "L" when the lab flagged the result (H, L, ↑, ↓)
        int decimals = 0;      // the digits printed after the value's decimal separator
        int rangeDecimals = 0; // the most digits printed after a decimal separator of a bound
        bool operator==(const Parsed &) const = default;
    };

    // The rows of a report, in line order, one per catalogue key (the first line wins).
    [[nodiscard]] static QList<Parsed> parse(const QString &text);
    // One line's row, or none; none too when its value or a bound is no result the test can give
    // in the unit printed (plausibleRow).
    [[nodiscard]] static std::optional<Parsed> parseLine(const QString &line, Decimal decimal = Decimal::Either);
    // Whether the row's value and bounds, in a unit the catalogue knows for its test, are results
    // the test can give (haemoglobin 1231 g/dL or a range of 1350–2100 g/dL is a misread).
    [[nodiscard]] static bool plausibleRow(const Parsed &row);
    // Whether the row's value reads like its figures with the decimal point lost: a number printed
    // whole, more than three times its range's top printed with decimals, that the figures with a
    // point put back would fall in ("TSH 32 mIU/L 0.40 - 4.00" for 3.2). A recognised picture's row that
    // reads so is no result to store.
    [[nodiscard]] static bool decimalPointLost(const Parsed &row);
    // The rows of a recognised picture (a photo of a report) that can be stored: none whose
    // decimal point reads as lost, none printed whole between two bounds printed with decimals
    // ("21" beside "13.0 - 17.0": figures dropped), and, when at least half the rows carry their
    // range, none without one (its columns misread), so that a photo never stores a result it
    // misread.
    [[nodiscard]] static QList<Parsed> recognisedRows(const QList<Parsed> &rows);
    // The catalogue keys of the tests a text's lines begin with (after any marks before the
    // name), whether or not the line reads as a row: what a picture's rows should hold.
    [[nodiscard]] static QSet<QString> namedKeys(const QString &text);
    // The rows of several readings of one picture, in the order first read: a key's row when
    // every reading that holds the key holds the same row (value, unit, bound and range); a key
    // the readings disagree on is left out, as one of them misread it.
    [[nodiscard]] static QList<Parsed> agreedRows(const QList<QList<Parsed>> &readings);
    // A recognised picture's text with a colon read as the decimal point where it stands between
    // a row's result figures ("Hemoglobin 12:1 g/dL 13.0 - 17.0": the engine's reading of "12.1"):
    // only when the line then reads as a row whose result is that number with its unit right
    // after it, and the line without the change as no row or one whose result is the figures
    // before the colon. A time ("Collected: 03/11/2026 08:10", "Cortisol 8:00 15 ug/dL") stays.
    [[nodiscard]] static QString pictureText(const QString &text);
    // The report's decimal separator, by its language and its numbers.
    [[nodiscard]] static Decimal decimalOf(const QString &text);
    // Whether the report is written in Italian (more of its words are Italian than English).
    [[nodiscard]] static bool isItalian(const QString &text);

    // Whether a text read on this computer alone carries the signs of a lab report: two of its
    // rows print a reference range, or it has a results table's heading ("Reference range",
    // "Valori di riferimento") and names the day the sample was collected or accepted. A
    // supplement label or a nutrition panel has neither.
    [[nodiscard]] static bool looksLikeReport(const QString &text, const QList<Parsed> &rows, const QDateTime &now);

    // The lab's name: the first of the report's first 25 lines, of fewer than 60 characters, that
    // names a laboratory, clinic or hospital, a wider line read cell by cell (a header block in
    // columns); none when none does.
    [[nodiscard]] static std::optional<QString> labName(const QString &text);

    // The day the sample was taken, at the start of that day in `zone`: the date labelled as the
    // collection, else the acceptance, else a date labelled only as a date (not a birth, print,
    // report or previous result's date), else the first date on a line that is no result row and
    // carries none of those labels. Only dates after 2000-01-01 and before a day after `now`.
    [[nodiscard]] static std::optional<QDateTime> reportDate(const QString &text, const QDateTime &now,
                                                             const QTimeZone &zone = QTimeZone::systemTimeZone());

    // ---- saving (labsave.cpp) ----

    // One result to save: read from a report, or given by the AI.
    struct Row {
        QString name;
        double value = 0;
        QString unit; // empty for none
        std::optional<double> low;
        std::optional<double> high;
        std::optional<QString> bound; // "<" or ">"
        std::optional<QString> flag;  // "H" or "L", the lab's own flag
        bool operator==(const Row &) const = default;
    };
    [[nodiscard]] static Row rowOf(const Parsed &parsed);

    // What a save stored: the new markers in row order, each with its previous result (the
    // latest of its key dated before its day, looked up before anything was stored).
    struct Saved {
        QList<LabMarker> markers;
        QList<std::optional<LabMarker>> previous;
        int outside = 0;   // markers outside their range
        bool wrote = false; // false: the store held every one of them already
    };

    // The markers of `rows`: a row the catalogue knows keeps its key, display name and group and
    // is converted into the catalogue's unit where the unit is one the catalogue converts (mg/dL
    // and mmol/L, HbA1c in mmol/mol and %); a row it doesn't know keeps its printed name and unit
    // under the key of its normalised name, in "Other". Rows that aren't finite are left out.
    // A marker of a key and day already stored keeps its id, so the same report saved again
    // changes nothing.
    [[nodiscard]] static QList<LabMarker> markersOf(const QList<Row> &rows, const QDateTime &date,
                                                    const std::optional<QString> &lab,
                                                    const std::optional<QString> &report, const HealthStore &store);
    // Stores the rows' markers in one change (a result of the same key and day is replaced);
    // the error is the store's when the save failed (nothing is lost: the data waits for the
    // next save) or when no row could be stored.
    [[nodiscard]] static std::expected<Saved, QString> store(const QList<Row> &rows, const QDateTime &date,
                                                             const std::optional<QString> &lab,
                                                             const std::optional<QString> &report, HealthStore &store);
    // store(), then the lab results card (outside the range first, 12 rows at most) and the
    // answer for the AI (JSON: saved, date, outside_range, changes, note); the error when
    // nothing could be stored.
    [[nodiscard]] static QCoro::Task<std::expected<QString, QString>> save(QList<Row> rows, QDateTime date,
                                                                           std::optional<QString> lab,
                                                                           std::optional<QString> report,
                                                                           HealthStore &store, ToolContext &context);

    // The request for the AI that a report needing the user gets: a link to `file` in the lab
    // inbox ("lab-inbox" in `dataFolder`, named by a new UUID with the file's extension's letters
    // and digits), after links of the inbox changed more than 30 days before `now` (the link's own
    // time, never its target's) are removed. None when the link can't be made.
    [[nodiscard]] static std::optional<NoticePrompt> inboxRequest(const QString &file, const QString &dataFolder,
                                                                  const QDateTime &now);
    static constexpr qint64 kInboxKeptSeconds = 2592000;
};

} // namespace mivel::health
