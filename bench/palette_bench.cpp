// The jump palette's filter, run afresh several times per keystroke: the time of one call over
// the 18 places and a handful of commands, for each prefix of a few typed words (budget 20 µs a
// call), and one keystroke through the palette's model (filter and rows model reset).
#include "dashboard/palette/jumppalette.h"
#include "dashboard/palette/palettesearch.h"

#include <benchmark/benchmark.h>

namespace {

using namespace mivel;

QList<PalettePlace> everyPlace()
{
    QList<PalettePage> pages;
    for (DashboardSection section : allDashboardSections()) {
        PalettePage page{section, {}};
        for (const PalettePlace &place : palettePlaceTable())
            if (place.section == section && place.focus)
                page.places << AreaDashboardPlace{place.title, place.detail, place.symbol, *place.focus};
        pages << page;
    }
    return palettePlaces(pages);
}

QList<PaletteCommand> someCommands()
{
    return {{QStringLiteral("Update now"), QStringLiteral("Mail, payments"), {}, {}, false, {}},
            {QStringLiteral("Plan my day"), QStringLiteral("Ask Mivel"), {}, {}, false, {}},
            {QStringLiteral("Block 9:00–11:00 tomorrow for deep work"), QStringLiteral("Your best stretch"), {}, {}, false, {}},
            {QStringLiteral("Mark Électricité de France paid"), QStringLiteral("€82.40"), {}, {}, true, {}},
            {QStringLiteral("Mark Rent paid"), QStringLiteral("€900.00"), {}, {}, true, {}}};
}

// Every prefix of the words, as each keystroke leaves the field.
QStringList keystrokes(const QStringList &words)
{
    QStringList out;
    for (const QString &word : words)
        for (qsizetype n = 0; n <= word.size(); ++n)
            out << word.left(n);
    return out;
}

void BM_FilterPerKeystroke(benchmark::State &state)
{
    const QList<PalettePlace> places = everyPlace();
    const QList<PaletteCommand> commands = someCommands();
    const QStringList typed = keystrokes({QStringLiteral("sleep and heart"), QStringLiteral("  Receipts "),
                                          QStringLiteral("électricité"), QStringLiteral("what did I spend")});
    qsizetype i = 0;
    for (auto _ : state) {
        PaletteRows rows = paletteRows(typed[i], commands, places);
        benchmark::DoNotOptimize(rows);
        i = (i + 1) % typed.size();
    }
    state.SetLabel("budget 20 us a call");
}
BENCHMARK(BM_FilterPerKeystroke)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeThroughTheModel(benchmark::State &state)
{
    JumpPaletteServices services;
    services.places = everyPlace();
    services.commands = [] {
        QList<PaletteAction> actions;
        for (const PaletteCommand &command : someCommands())
            actions << PaletteAction{command, [] { return paletteDone(); }, QStringLiteral("Sure?"), QStringLiteral("Done"),
                                     [] { return paletteDone(); }};
        return actions;
    };
    JumpPalette palette(services);
    palette.setOpen(true);
    const QStringList typed = keystrokes({QStringLiteral("sleep and heart"), QStringLiteral("receipts")});
    qsizetype i = 0;
    for (auto _ : state) {
        palette.setQuery(typed[i]);
        i = (i + 1) % typed.size();
    }
}
BENCHMARK(BM_KeystrokeThroughTheModel)->Unit(benchmark::kMicrosecond);

} // namespace
