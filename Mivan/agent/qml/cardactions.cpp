#include "agent/qml/cardactions.h"

#include "agent/chat/cardopener.h"
#include "agent/chat/reopen.h"
#include "app/log.h"
#include "ui/linkopener.h"
#include "ui/uiservices.h"

namespace mivel {

namespace {

SessionSource *g_sessions = nullptr;
CardOpener *g_opener = nullptr;

QString noOpenerText()
{
    return QStringLiteral("Mivel can't open this here: no desktop opener is set up.");
}

std::optional<QString> optionalText(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QString text = value.toString();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QCoro::Task<void> reopenAndLog(RecordedPlace hit, CardOpener &opener)
{
    const ReopenOutcome done = co_await reopenHit(std::move(hit), opener, g_sessions);
    if (done.opened == ReopenOutcome::Opened::Nothing && !done.refusal.isEmpty())
        logLine(done.refusal);
}

} // namespace

CardActions::CardActions(QObject *parent)
    : QObject(parent)
{
}

void CardActions::setSessionSource(SessionSource *sessions)
{
    g_sessions = sessions;
}

SessionSource *CardActions::sessionSource()
{
    return g_sessions;
}

void CardActions::setOpener(CardOpener *opener)
{
    g_opener = opener;
}

CardOpener *CardActions::opener()
{
    return g_opener;
}

QString CardActions::openRow(const QString &open) const
{
    const auto opened = UiServices::instance().links().open(open);
    if (opened)
        return {};
    logLine(opened.error());
    return opened.error();
}

void CardActions::openHit(const QVariantMap &hit) const
{
    if (!g_opener) {
        logLine(noOpenerText());
        return;
    }
    RecordedPlace value;
    value.desktopId = hit.value(QStringLiteral("bundleID")).toString();
    bool isNumber = false;
    const qint64 session = hit.value(QStringLiteral("sessionID")).toLongLong(&isNumber);
    if (isNumber)
        value.sessionID = session;
    value.document = optionalText(hit, QStringLiteral("document"));
    value.url = optionalText(hit, QStringLiteral("url"));
    // Runs on by itself; the view goes on at once.
    (void)reopenAndLog(std::move(value), *g_opener);
}

QString CardActions::openBlock(const QVariantMap &block) const
{
    if (!g_opener) {
        logLine(noOpenerText());
        return noOpenerText();
    }
    RecordedPlace value;
    value.desktopId = block.value(QStringLiteral("bundleID")).toString();
    value.document = optionalText(block, QStringLiteral("document"));
    value.url = optionalText(block, QStringLiteral("url"));
    const ReopenOutcome done = reopenBlock(value, *g_opener);
    return done.opened == ReopenOutcome::Opened::Nothing ? done.refusal : QString();
}

} // namespace mivel
