// fuzz-sources: dashboard/palette/palettesearch.cpp dashboard/palette/dashboardword.cpp agent/sidechat/dashboardsection.cpp agent/tools/toolarguments.cpp
// fuzz-packages: Qt6Core Qt6Gui
// fuzz-options: -max_len=1024
//
// libFuzzer target for what the palette and open_dashboard read from outside: the text typed
// into the palette (pasted text included) and a model's call of open_dashboard. The input is
// read as UTF-8 once as a query and once as the call's JSON arguments; both readings must
// answer without crashing and keep their rules: the typed text has no blanks at its ends, the
// rows are commands, then places, then the ask row exactly when something is typed; a call
// leads to a page the dashboard has or to none.
#include "agent/tools/toolarguments.h"
#include "dashboard/palette/dashboardword.h"
#include "dashboard/palette/palettesearch.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

using namespace mivel;

namespace {

bool blank(QChar c)
{
    return c == u'\t' || (c.category() == QChar::Separator_Space);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(input);

    static const QList<PalettePlace> places = [] {
        QList<PalettePage> pages;
        for (DashboardSection section : allDashboardSections()) {
            PalettePage page{section, {}};
            for (const PalettePlace &place : palettePlaceTable())
                if (place.section == section && place.focus)
                    page.places << AreaDashboardPlace{place.title, place.detail, place.symbol, *place.focus};
            pages << page;
        }
        return palettePlaces(pages);
    }();
    static const QList<PaletteCommand> commands{
        {QStringLiteral("Update now"), QStringLiteral("Mail, payments, health"), QString(), QString(), false},
        {QStringLiteral("Mark \u00C9lectricit\u00E9 paid"), QStringLiteral("\u20AC12.00"), QString(), QString(), true}};

    const PaletteRows rows = paletteRows(text, commands, places);
    if (!rows.typed.isEmpty() && (blank(rows.typed.front()) || blank(rows.typed.back())))
        std::abort();
    int stage = 0; // 0 commands, 1 places, 2 the ask row
    for (const PaletteRow &row : rows.rows) {
        const int kind = row.kind == PaletteRow::Kind::Command ? 0 : row.kind == PaletteRow::Kind::Place ? 1 : 2;
        if (kind < stage || (stage == 2))
            std::abort();
        stage = kind;
        if (kind == 0 && (row.index < 0 || row.index >= commands.size()))
            std::abort();
        if (kind == 1 && (row.index < 0 || row.index >= places.size()))
            std::abort();
    }
    if ((stage == 2) != !rows.typed.isEmpty())
        std::abort();
    for (qsizetype i = 0; i < rows.rows.size(); ++i)
        (void)paletteHeading(rows, i);

    (void)dashboardPageForWord(text);
    const QJsonObject arguments = QJsonDocument::fromJson(input).object();
    const QList<DashboardSection> pages{DashboardSection::Life};
    if (const auto target = openDashboardPageWord(arguments, pages); target && !pages.contains(target->section))
        std::abort();
    return 0;
}
