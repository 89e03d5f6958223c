#include "proactive/focustool.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolcatalogue.h"
#include "memory/insights/insightformat.h"
#include "proactive/focusrequest.h"
#include "proactive/focussession.h"

#include <QJsonArray>
#include <QMetaObject>
#include <QThread>

namespace mivel {
namespace {

ToolTraits focusTraits()
{
    // The catalogue holds the tool's description, risk and read-only flag.
    if (auto traits = ToolCatalogue::traits(QString::fromLatin1(FocusTool::kName)))
        return *traits;
    return ToolTraits{QString::fromLatin1(FocusTool::kName), QString(), Risk::Safe, false};
}

// The session as one call leaves it.
struct Standing {
    std::optional<double> remaining;
    QStringList distractions;
};

// Carries out `request` on the session and reads it back, in one go on the session's thread.
Standing apply(FocusSession &session, const FocusRequest &request)
{
    switch (request.action) {
    case FocusRequest::Action::Start:
        session.startFocus(request.minutes, request.distractions);
        break;
    case FocusRequest::Action::Stop:
        session.stop();
        break;
    case FocusRequest::Action::Status:
        break;
    }
    Standing standing;
    standing.remaining = session.focusRemaining();
    standing.distractions = session.distractions();
    return standing;
}

} // namespace

FocusTool::FocusTool(FocusSession &session)
    : MivanTool(focusTraits())
    , m_session(&session)
{
}

QJsonObject FocusTool::schema() const
{
    const QJsonObject action{{QStringLiteral("type"), QStringLiteral("string")},
                             {QStringLiteral("enum"), QJsonArray{QStringLiteral("start"), QStringLiteral("stop"),
                                                                 QStringLiteral("status")}}};
    const QJsonObject minutes{{QStringLiteral("type"), QStringLiteral("integer")}};
    const QJsonObject distractions{
        {QStringLiteral("type"), QStringLiteral("array")},
        {QStringLiteral("items"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}},
        {QStringLiteral("description"), QStringLiteral("Sites (youtube.com) or app ids (desktop-file ids).")}};
    return objectSchema(QJsonObject{{QStringLiteral("action"), action},
                                    {QStringLiteral("minutes"), minutes},
                                    {QStringLiteral("distractions"), distractions}},
                        {QStringLiteral("action")});
}

QCoro::Task<std::expected<ToolReply, ToolError>> FocusTool::run(ToolArguments arguments, ToolContext &context) const
{
    const FocusRequest request = readFocusRequest(arguments);
    const QPointer<FocusSession> session = m_session;
    if (!session)
        co_return std::unexpected(ToolError{QStringLiteral("Focus sessions aren't available right now.")});

    Standing standing;
    if (QThread::currentThread() == session->thread()) {
        standing = apply(*session, request);
    } else {
        // The main thread never waits on a tool's thread, so this wait always ends.
        QMetaObject::invokeMethod(
            session.data(), [&] { standing = apply(*session, request); }, Qt::BlockingQueuedConnection);
    }

    if (request.action == FocusRequest::Action::Start) {
        const QString title = QStringLiteral("Focus for ") + shortDuration(double(request.minutes) * 60.0);
        const QString detail = QStringLiteral("I'll nudge you if you drift to ")
                               + standing.distractions.mid(0, 4).join(QStringLiteral(", ")) + QChar(0x2026);
        QCoro::Task<void> showing = context.show(Card{Card::Done{title, detail, std::nullopt, {}}});
        co_await std::move(showing);
    } else if (request.action == FocusRequest::Action::Stop) {
        QCoro::Task<void> showing = context.show(Card{Card::Done{QStringLiteral("Focus ended"), QString(), std::nullopt, {}}});
        co_await std::move(showing);
    }

    const QString remaining = standing.remaining ? shortDuration(*standing.remaining) : QString();
    co_return jsonReply(QJsonObject{{QStringLiteral("active"), standing.remaining.has_value()},
                                    {QStringLiteral("remaining"), remaining},
                                    {QStringLiteral("distractions"), QJsonArray::fromStringList(standing.distractions)}});
}

} // namespace mivel
