#include "trips/passes/bcbp.h"

#include "app/graphemes.h"
#include "trips/passes/boardingpass.h"

#include <QStringList>

#include <array>
#include <cstdlib>

namespace mivel {
namespace {

// The text as user-perceived characters.
QStringList characters(const QString &text)
{
    QStringList out;
    GraphemeFinder finder(text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        out << text.mid(start, end - start);
        start = end;
    }
    return out;
}

bool isBlank(const QString &c)
{
    return c == QLatin1String(" ") || c == QLatin1String("\t");
}

// Characters [at, at + width) (cut at the end), blanks and tabs trimmed from both ends.
QString cut(const QStringList &chars, qsizetype at, qsizetype width)
{
    qsizetype begin = std::min(at, chars.size());
    qsizetype end = std::min(at + width, chars.size());
    while (begin < end && isBlank(chars[begin]))
        ++begin;
    while (end > begin && isBlank(chars[end - 1]))
        --end;
    QString out;
    for (qsizetype i = begin; i < end; ++i)
        out += chars[i];
    return out;
}

bool isAirport(const QString &code)
{
    if (code.size() != 3)
        return false;
    for (QChar c : code)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

// A whole base-10 number of ASCII digits, none otherwise.
std::optional<int> wholeNumber(const QString &text)
{
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Two hexadecimal digits, none otherwise.
std::optional<int> hexSize(const QStringList &chars, qsizetype at)
{
    if (at + 2 > chars.size())
        return std::nullopt;
    bool ok = false;
    const QString digits = chars[at] + chars[at + 1];
    if (digits.size() != 2)
        return std::nullopt;
    for (QChar c : digits)
        if (!c.isDigit() && !((c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return std::nullopt;
    const int value = digits.toInt(&ok, 16);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString capitalised(const QString &piece)
{
    QString out;
    bool wordStart = true;
    for (QChar c : piece) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            out += c;
            wordStart = true;
        } else {
            out += wordStart ? c.toUpper() : c.toLower();
            wordStart = false;
        }
    }
    return out;
}

QString passengerName(const QString &field)
{
    QStringList pieces;
    for (const QString &piece : field.split(u'/', Qt::SkipEmptyParts)) {
        QString trimmed = piece;
        while (!trimmed.isEmpty() && (trimmed.front() == u' ' || trimmed.front() == u'\t'))
            trimmed.remove(0, 1);
        while (!trimmed.isEmpty() && (trimmed.back() == u' ' || trimmed.back() == u'\t'))
            trimmed.chop(1);
        pieces << capitalised(trimmed);
    }
    if (pieces.size() == 2)
        return pieces[1] + u' ' + pieces[0];
    return pieces.join(u' ');
}

// One leg's fixed block at `at` (the booking reference's position): none when its airports,
// carrier or flight number don't read.
std::optional<BarcodedBoardingPass::Leg> readLeg(const QStringList &chars, qsizetype at)
{
    BarcodedBoardingPass::Leg leg;
    leg.from = cut(chars, at + 7, 3);
    leg.to = cut(chars, at + 10, 3);
    const QString carrier = cut(chars, at + 13, 3);
    const QString number = cut(chars, at + 16, 5);
    const QString day = cut(chars, at + 21, 3);
    const QString seat = cut(chars, at + 25, 4);
    if (!isAirport(leg.from) || !isAirport(leg.to))
        return std::nullopt;
    // two or three characters; only letters and digits, so that a line break or a control
    // character inside the field never reaches a title or a notice
    if (carrier.size() < 2 || carrier.size() > 3)
        return std::nullopt;
    for (QChar c : carrier)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return std::nullopt;
    QString digits;
    for (QChar c : number)
        if (c >= u'0' && c <= u'9')
            digits += c;
    const std::optional<int> flightNumber = wholeNumber(digits);
    if (!flightNumber || *flightNumber < 1)
        return std::nullopt;
    leg.flight = carrier + u' ' + QString::number(*flightNumber);
    leg.dayOfYear = wholeNumber(day);
    leg.seat = BoardingPass::checkedSeat(seat);
    return leg;
}

constexpr qsizetype kNameAt = 2;
constexpr qsizetype kFirstLegAt = 23;
constexpr qsizetype kLegFixed = 35;   // booking reference to passenger status
constexpr qsizetype kMinimumLength = kFirstLegAt + kLegFixed; // 58

} // namespace

std::optional<QDateTime> dateFromDayOfYear(int day, const QDateTime &reference)
{
    const std::optional<QDate> date = dayFromDayOfYear(day, reference);
    if (!date)
        return std::nullopt;
    return date->startOfDay();
}

std::optional<QDate> dayFromDayOfYear(int day, const QDateTime &reference)
{
    if (day < 1 || day > 366 || !reference.isValid())
        return std::nullopt;
    const int year = reference.toLocalTime().date().year();
    std::optional<QDate> best;
    qint64 bestDistance = 0;
    for (int y : {year - 1, year, year + 1}) {
        const QDate first(y, 1, 1);
        if (!first.isValid())
            continue;
        const QDateTime candidate = first.addDays(day - 1).startOfDay();
        if (!candidate.isValid())
            continue;
        const qint64 distance = std::llabs(candidate.msecsTo(reference));
        if (!best || distance < bestDistance) {
            best = candidate.date();
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<BarcodedBoardingPass> BarcodedBoardingPass::parse(const QString &text, const QDateTime &reference)
{
    if (text.size() > kMaxBcbpLength * 4)
        return std::nullopt;
    const QStringList chars = characters(text);
    if (chars.size() < kMinimumLength || chars.size() > kMaxBcbpLength)
        return std::nullopt;
    if (chars[0] != QLatin1String("M"))
        return std::nullopt;
    const QString legsChar = chars[1];
    if (legsChar.size() != 1 || legsChar[0] < u'1' || legsChar[0] > u'4')
        return std::nullopt;
    const int legCount = legsChar[0].unicode() - u'0';

    const std::optional<Leg> first = readLeg(chars, kFirstLegAt);
    if (!first)
        return std::nullopt;

    BarcodedBoardingPass pass;
    pass.passenger = passengerName(cut(chars, kNameAt, 20));
    pass.from = first->from;
    pass.to = first->to;
    pass.flight = first->flight;
    if (first->dayOfYear) {
        pass.day = dayFromDayOfYear(*first->dayOfYear, reference);
        if (pass.day)
            pass.departs = pass.day->startOfDay();
    }
    pass.seat = first->seat;
    pass.legs << *first;

    // The variable part of the first leg: the conditional items ('>', version, the size of the
    // items of the whole pass, then the size of this leg's own) and the airline's own data.
    qsizetype at = kFirstLegAt;
    for (int leg = 0; leg < legCount; ++leg) {
        if (leg > 0) {
            if (at + kLegFixed > chars.size())
                break;
            const std::optional<Leg> next = readLeg(chars, at);
            if (!next)
                break;
            pass.legs << *next;
        }
        const std::optional<int> variable = hexSize(chars, at + kLegFixed);
        if (!variable)
            break;
        const qsizetype variableAt = at + kLegFixed + 2;
        if (variableAt + *variable > chars.size())
            break;
        if (leg == 0 && *variable >= 4 && chars[variableAt] == QLatin1String(">")) {
            const std::optional<int> unique = hexSize(chars, variableAt + 2);
            // the unique items start after their size; the repeated items' size follows them
            if (unique && 4 + *unique <= *variable) {
                const QString v = chars[variableAt + 1];
                if (v.size() == 1 && v[0].isDigit())
                    pass.version = v[0].digitValue();
                const qsizetype repeatedAt = variableAt + 4 + *unique;
                if (const std::optional<int> repeated = hexSize(chars, repeatedAt);
                    repeated && repeatedAt + 2 + *repeated > variableAt + *variable)
                    pass.version.reset(); // the repeated items reach past the leg's part
            }
        }
        at = variableAt + *variable;
    }
    return pass;
}

std::optional<BoardingPass> BoardingPass::fromBarcode(const QString &text, Format format, const QDateTime &reference,
                                                      const QDateTime &now)
{
    const std::optional<BarcodedBoardingPass> read = BarcodedBoardingPass::parse(text, reference);
    if (!read)
        return std::nullopt;
    // the barcode's own day, whatever the computer's zone
    const std::optional<QDate> day = read->day;
    BoardingPass pass;
    if (day) {
        pass.departs = day->startOfDay();
        pass.day = dayKey(day->year(), day->month(), day->day());
    }
    pass.id = makeID(read->flight, day, read->passenger);
    pass.flight = read->flight;
    pass.from = read->from;
    pass.to = read->to;
    pass.seat = read->seat;
    if (!read->passenger.isEmpty())
        pass.passenger = read->passenger;
    pass.format = format;
    pass.code = text;
    pass.found = now;
    return pass;
}

} // namespace mivel
