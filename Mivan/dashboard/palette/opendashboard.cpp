#include "dashboard/palette/opendashboard.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/toolcatalogue.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QMetaObject>
#include <QThread>

#include <algorithm>

namespace mivel {
namespace {

// "a, b and c".
QString listed(const QStringList &items, const QString &last)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + u' ' + last + u' ' + items.back();
}

// The words of the vocabulary that name the page's places: their focus keys and their titles
// lower-cased ("bills" for a place "Money forecast" at "bills"), each once.
QStringList partWords(const PalettePage &page)
{
    QStringList words;
    for (const AreaDashboardPlace &place : page.places)
        for (const QString &word : {place.focus, place.title.toLower()}) {
            const auto target = dashboardPageForWord(word);
            if (target && target->section == page.section && !words.contains(word))
                words << word;
        }
    return words;
}

QString sectionDescription(const QList<PalettePage> &pages)
{
    QStringList names;
    QStringList parts;
    for (const PalettePage &page : pages) {
        names << dashboardSectionName(page.section);
        parts << partWords(page);
    }
    QString text = listed(names, QStringLiteral("or"));
    if (!parts.isEmpty())
        text += QStringLiteral(" — or a part of one: ") + parts.join(QStringLiteral(", "));
    // A call without a section opens Today where the dashboard has it, else the page on screen.
    const bool today = std::any_of(pages.begin(), pages.end(),
                                   [](const PalettePage &page) { return page.section == DashboardSection::Today; });
    return text + (today ? QStringLiteral(". Today when not given.") : QStringLiteral(". When not given, the page on screen."));
}

ToolTraits traitsFor(const QList<PalettePage> &pages)
{
    // The description names this dashboard's pages; risk and read-only flag are the catalogue's.
    ToolTraits traits{QStringLiteral("open_dashboard"), openDashboardDescription(pages), Risk::Safe, false};
    if (const auto entry = ToolCatalogue::entry(traits.name)) {
        traits.risk = entry->risk;
        traits.readOnly = entry->readOnly;
    }
    return traits;
}

QList<DashboardSection> sectionsOf(const QList<PalettePage> &pages)
{
    QList<DashboardSection> sections;
    for (const PalettePage &page : pages)
        sections << page.section;
    return sections;
}

} // namespace

QString openDashboardDescription(const QList<PalettePage> &pages)
{
    QStringList sections;
    for (const PalettePage &page : pages) {
        QString text = dashboardSectionTitle(page.section);
        QStringList parts;
        for (const AreaDashboardPlace &place : page.places)
            if (!place.title.isEmpty())
                parts << place.title.toLower();
        if (!parts.isEmpty())
            text += QStringLiteral(" (") + listed(parts, QStringLiteral("and")) + u')';
        sections << text;
    }
    if (sections.size() == 1)
        return QStringLiteral("Open the user's dashboard, one window: ") + sections.front()
               + QStringLiteral(". Pass section to open it at one of its parts.");
    return QStringLiteral("Open the user's dashboard: everything in one window — ") + listed(sections, QStringLiteral("and"))
           + QStringLiteral(". Pass section to open it at one of them.");
}

OpenDashboardTool::OpenDashboardTool(QList<PalettePage> pages, QObject *context, Show show)
    : MivanTool(traitsFor(pages))
    , m_pages(std::move(pages))
    , m_sections(sectionsOf(m_pages))
    , m_context(context)
    , m_show(std::move(show))
{
}

QJsonObject OpenDashboardTool::schema() const
{
    return objectSchema(QJsonObject{
        {QStringLiteral("section"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                     {QStringLiteral("description"), sectionDescription(m_pages)}}}});
}

QCoro::Task<std::expected<ToolReply, ToolError>> OpenDashboardTool::run(ToolArguments arguments, ToolContext &context) const
{
    (void)context;
    const std::optional<DashboardPageWord> target = openDashboardPageWord(arguments, m_sections);
    QObject *owner = m_context.data();
    if (!owner || !m_show)
        co_return std::unexpected(ToolError{QStringLiteral("The dashboard can't be opened now: Mivel is closing.")});
    std::optional<DashboardSection> shown;
    const Show show = m_show;
    if (QThread::currentThread() == owner->thread())
        shown = show(target);
    else
        QMetaObject::invokeMethod(owner, [&] { shown = show(target); }, Qt::BlockingQueuedConnection);
    if (!shown)
        co_return std::unexpected(ToolError{QStringLiteral("The dashboard can't be opened now: Mivel is closing.")});
    co_return jsonReply(QJsonObject{{QStringLiteral("opened"), dashboardSectionTitle(*shown)}});
}

} // namespace mivel
