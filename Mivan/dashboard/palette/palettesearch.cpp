#include "dashboard/palette/palettesearch.h"

#include <QSet>

#include <algorithm>

namespace mivel {
namespace {

struct TableRow {
    const char *title;
    const char *detail;
    DashboardSection section;
    const char *focus;
    const char *symbol;
};

constexpr TableRow kTable[] = {
    {"Today", "Your day", DashboardSection::Today, nullptr, "sun.max"},
    {"Health", "Body, food, training", DashboardSection::Health, nullptr, "heart"},
    {"Recovery", "Health", DashboardSection::Health, "recovery", "waveform.path.ecg"},
    {"Body and habits", "Health", DashboardSection::Health, "body", "figure.stand"},
    {"Food", "Health", DashboardSection::Health, "food", "fork.knife"},
    {"Sleep and heart", "Health", DashboardSection::Health, "vitals", "bed.double"},
    {"Training", "Health", DashboardSection::Health, "training", "figure.run"},
    {"Blood work", "Health", DashboardSection::Health, "blood", "drop"},
    {"Work", "Time, focus and promises", DashboardSection::Work, nullptr, "laptopcomputer"},
    {"Life", "Money and documents", DashboardSection::Life, nullptr, "wallet.bifold"},
    {"Subscriptions", "Life", DashboardSection::Life, "subscriptions", "repeat"},
    {"Bills", "Life", DashboardSection::Life, "bills", "doc.plaintext"},
    {"Orders", "Life", DashboardSection::Life, "orders", "shippingbox"},
    {"Receipts", "Life", DashboardSection::Life, "vault", "archivebox"},
    {"Documents", "Life", DashboardSection::Life, "documents", "person.text.rectangle"},
    {"Trips", "Travel", DashboardSection::Trips, nullptr, "airplane"},
    {"Computer", "What's running", DashboardSection::Mac, nullptr, "gauge.with.dots.needle.67percent"},
    {"Home", "Lights, climate, the TV", DashboardSection::Home, nullptr, "house"},
};

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Spaces, tabs and the other space separators (Unicode's Zs); never a line break.
bool isBlank(QChar c)
{
    return !isLineBreak(c.unicode()) && (c == u'\t' || c.category() == QChar::Separator_Space);
}

// Whether `text` lower-cased holds `key` (already lower-cased). Plain ASCII text is compared
// without making a lower-cased copy; anything else is lower-cased in full first.
bool holds(const QString &text, const QString &key, bool keyIsAscii)
{
    if (keyIsAscii) {
        bool ascii = true;
        for (QChar c : text)
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii)
            return text.contains(key, Qt::CaseInsensitive); // ASCII: the same as lower-casing both
    }
    return text.toLower().contains(key);
}

} // namespace

QList<PalettePage> dashboardPagesOf(const QList<AreaDashboardPage> &pages)
{
    QList<PalettePage> result;
    for (DashboardSection section : allDashboardSections())
        for (const AreaDashboardPage &page : pages)
            if (dashboardSectionNamed(page.section) == section) {
                result << PalettePage{section, page.places};
                break;
            }
    return result;
}

const QList<PalettePlace> &palettePlaceTable()
{
    static const QList<PalettePlace> table = [] {
        QList<PalettePlace> places;
        for (const TableRow &row : kTable)
            places << PalettePlace{QString::fromUtf8(row.title), QString::fromUtf8(row.detail), row.section,
                                   row.focus ? std::optional<QString>(QString::fromLatin1(row.focus)) : std::nullopt,
                                   QString::fromLatin1(row.symbol)};
        return places;
    }();
    return table;
}

QList<PalettePlace> palettePlaces(const QList<PalettePage> &pages)
{
    QList<PalettePlace> result;
    QSet<QString> titles;
    for (const PalettePage &page : pages) {
        QSet<QString> offered;
        for (const AreaDashboardPlace &place : page.places)
            offered.insert(place.focus);
        QSet<QString> tableFocus;
        QSet<QString> tableTitles;
        for (const PalettePlace &place : palettePlaceTable()) {
            if (place.section != page.section)
                continue;
            tableTitles.insert(place.title);
            if (place.focus)
                tableFocus.insert(*place.focus);
            if ((!place.focus || offered.contains(*place.focus)) && !titles.contains(place.title)) {
                result << place;
                titles.insert(place.title);
            }
        }
        for (const AreaDashboardPlace &place : page.places) {
            if (place.title.isEmpty() || place.focus.isEmpty() || tableFocus.contains(place.focus)
                || tableTitles.contains(place.title) || titles.contains(place.title))
                continue;
            result << PalettePlace{place.title, place.detail, page.section, place.focus, place.symbol};
            titles.insert(place.title);
        }
    }
    return result;
}

QString paletteTyped(QStringView query)
{
    qsizetype start = 0;
    qsizetype end = query.size();
    while (start < end && isBlank(query[start]))
        ++start;
    while (end > start && isBlank(query[end - 1]))
        --end;
    return query.mid(start, end - start).toString();
}

PaletteRows paletteRows(QStringView query, const QList<PaletteCommand> &commands, const QList<PalettePlace> &places)
{
    PaletteRows result;
    result.typed = paletteTyped(query);
    const QString key = result.typed.toLower();
    const bool keyIsAscii = std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() < 0x80; });
    result.rows.reserve(commands.size() + places.size() + 1);
    for (qsizetype i = 0; i < commands.size(); ++i)
        if (key.isEmpty() || holds(commands[i].title, key, keyIsAscii) || holds(commands[i].detail, key, keyIsAscii))
            result.rows << PaletteRow{PaletteRow::Kind::Command, i};
    for (qsizetype i = 0; i < places.size(); ++i)
        if (key.isEmpty() || holds(places[i].title, key, keyIsAscii) || holds(places[i].detail, key, keyIsAscii))
            result.rows << PaletteRow{PaletteRow::Kind::Place, i};
    if (!key.isEmpty())
        result.rows << PaletteRow{PaletteRow::Kind::Ask, -1};
    return result;
}

QString paletteAskTitle(const QString &typed)
{
    return QStringLiteral("Ask Mivel \u201C") + typed + QStringLiteral("\u201D");
}

QString paletteRowIdentity(const PaletteRow &row, const PaletteRows &rows, const QList<PaletteCommand> &commands,
                           const QList<PalettePlace> &places)
{
    switch (row.kind) {
    case PaletteRow::Kind::Command: {
        const PaletteCommand command = commands.value(row.index);
        return QStringLiteral("do:") + (command.id.isEmpty() ? command.title : command.id);
    }
    case PaletteRow::Kind::Place: return QStringLiteral("go:") + places.value(row.index).title;
    case PaletteRow::Kind::Ask: return QStringLiteral("do:") + paletteAskTitle(rows.typed);
    }
    return {};
}

QString paletteHeading(const PaletteRows &rows, qsizetype position)
{
    if (!rows.typed.isEmpty() || position < 0 || position >= rows.rows.size())
        return {};
    const PaletteRow::Kind kind = rows.rows[position].kind;
    if (kind == PaletteRow::Kind::Command)
        return position == 0 ? QStringLiteral("Do") : QString();
    if (kind == PaletteRow::Kind::Place
        && (position == 0 || rows.rows[position - 1].kind != PaletteRow::Kind::Place))
        return QStringLiteral("Go to");
    return {};
}

int paletteListHeight(qsizetype count)
{
    return int(std::min<qsizetype>(420, 34 * count + 52));
}

} // namespace mivel
