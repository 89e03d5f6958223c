#include "computer/arrangewindows.h"

#include "agent/tools/toolarguments.h"
#include "app/undoservices.h"
#include "computer/desktopapps.h"

#include <QJsonArray>

#include <cmath>

namespace mivel {
namespace {

constexpr int kHalfGap = 4; // each frame keeps this far from the middle line

int rounded(double value)
{
    return int(std::lround(value));
}

} // namespace

QList<QRect> layoutFrames(const QString &layout, const QRect &area)
{
    const double x = area.x();
    const double y = area.y();
    const double w = area.width();
    const double h = area.height();
    const double midX = x + w / 2;
    const double midY = y + h / 2;
    auto rect = [](double left, double top, double width, double height) {
        return QRect(rounded(left), rounded(top), rounded(width), rounded(height));
    };
    const QRect left = rect(x, y, w / 2 - kHalfGap, h);
    const QRect right = rect(midX + kHalfGap, y, w / 2 - kHalfGap, h);
    if (layout == QLatin1String("center"))
        return {rect(midX - 0.35 * w, midY - 0.4 * h, 0.7 * w, 0.8 * h)};
    if (layout == QLatin1String("left"))
        return {left};
    if (layout == QLatin1String("right"))
        return {right};
    if (layout == QLatin1String("split"))
        return {left, right};
    if (layout == QLatin1String("grid")) {
        const double cw = w / 2 - kHalfGap;
        const double ch = h / 2 - kHalfGap;
        return {rect(x, y, cw, ch), rect(midX + kHalfGap, y, cw, ch), rect(x, midY + kHalfGap, cw, ch),
                rect(midX + kHalfGap, midY + kHalfGap, cw, ch)};
    }
    return {area};
}

ArrangeWindowsTool::ArrangeWindowsTool(WindowControl &windows, AppOpener *opener, qint32 ownPid)
    : MivanTool(ToolTraits{
          QStringLiteral("arrange_windows"),
          QStringLiteral("Arrange app windows on screen: \"maximize\" or \"center\" one app, \"split\" two apps "
                         "left/right, or \"grid\" up to four apps. Apps are opened if needed. Needs an X11 session."),
          Risk::Safe, false})
    , m_windows(windows)
    , m_opener(opener)
    , m_ownPid(ownPid)
{
}

QJsonObject ArrangeWindowsTool::schema() const
{
    const QJsonObject properties{
        {QStringLiteral("layout"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                     {QStringLiteral("enum"), QJsonArray{QStringLiteral("maximize"), QStringLiteral("center"),
                                                         QStringLiteral("left"), QStringLiteral("right"),
                                                         QStringLiteral("split"), QStringLiteral("grid")}}}},
        {QStringLiteral("apps"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                     {QStringLiteral("items"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}},
                     {QStringLiteral("description"), QStringLiteral("App names in order (left first). Default: the "
                                                                    "front app.")}}}};
    return objectSchema(properties, {QStringLiteral("layout")});
}

QCoro::Task<std::expected<ToolReply, ToolError>> ArrangeWindowsTool::run(ToolArguments arguments,
                                                                         ToolContext &context) const
{
    (void)context;
    if (const QString why = m_windows.unavailable(); !why.isEmpty())
        co_return std::unexpected(ToolError{why});
    const QString layout = stringArg(QStringLiteral("layout"), arguments).value_or(QStringLiteral("maximize"));
    QStringList names;
    for (const QString &name : stringListArg(QStringLiteral("apps"), arguments))
        if (!name.trimmed().isEmpty())
            names << name.trimmed();

    const QList<RunningApp> apps = userApps(m_windows, m_ownPid);
    if (names.isEmpty()) {
        for (const RunningApp &app : apps)
            if (app.active)
                names << appLabel(app);
    }
    QList<RunningApp> found;
    QStringList started;
    QStringList unknown;
    for (const QString &name : names) {
        QList<qint32> taken;
        for (const RunningApp &known : found)
            taken << known.pid;
        if (const std::optional<RunningApp> app = appContaining(name, apps, taken)) {
            found << *app;
            continue;
        }
        // Named again when every app of that name is placed already: nothing more to place.
        if (appContaining(name, apps))
            continue;
        // Not running: started now, arranged on a later call once its window is up.
        if (!m_opener) {
            unknown << name;
            continue;
        }
        const UndoJournal::Reopen launch{QString(), name};
        auto opened = co_await m_opener->reopen(launch);
        if (opened)
            started << name;
        else
            unknown << name;
    }
    if (found.isEmpty()) {
        if (!started.isEmpty())
            co_return std::unexpected(
                ToolError{QStringLiteral("Those apps aren't open yet; I've opened them. Ask again in a moment.")});
        if (names.isEmpty())
            co_return std::unexpected(ToolError{QStringLiteral("No app is in front to arrange; name the apps.")});
        co_return std::unexpected(ToolError{QStringLiteral("None of those apps is open, and Mivel can't find %1 "
                                                           "installed.")
                                                .arg(unknown.join(QStringLiteral(", ")))});
    }
    const QRect area = m_windows.workArea();
    if (area.isEmpty())
        co_return std::unexpected(ToolError{QStringLiteral("There's no screen to arrange windows on.")});

    const QList<QRect> frames = layoutFrames(layout, area);
    QStringList arranged;
    for (qsizetype i = 0; i < found.size() && i < frames.size(); ++i) {
        const RunningApp &app = found.at(i);
        const std::optional<AppWindow> window = frontWindow(app);
        if (!window)
            continue;
        if (window->hidden)
            m_windows.activate(app.pid); // restore it first: a minimised window isn't placed
        m_windows.setFrame(window->id, frames.at(i));
        m_windows.activate(app.pid);
        arranged << appLabel(app);
    }
    QJsonObject reply{{QStringLiteral("arranged"), QJsonArray::fromStringList(arranged)},
                      {QStringLiteral("layout"), layout}};
    if (!started.isEmpty())
        reply.insert(QStringLiteral("opening"), QJsonArray::fromStringList(started));
    co_return jsonReply(reply);
}

} // namespace mivel
