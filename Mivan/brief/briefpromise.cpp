#include "brief/briefpromise.h"

#include "app/skeletondate.h"
#include "memory/insights/relativedaytime.h"

#include <QRegularExpression>

#include <memory>

namespace mivel::brief {

PromiseArea Promise::resolvedArea() const
{
    if (area)
        return *area;
    for (const char *app : kMessagingApps)
        if (bundleID == QLatin1String(app))
            return PromiseArea::Life;
    const QString link = url.value_or(QString()).toLower();
    for (const char *host : kChatWebHosts)
        if (link.contains(QLatin1String(host)))
            return PromiseArea::Life;
    return PromiseArea::Work;
}

QString taskText(const QString &line, const QString &person)
{
    Q_UNUSED(person)
    static const QRegularExpression numbering(QStringLiteral(R"(^(?:\(\d{1,3}\)|\d{1,3}[.)])\s+)"));
    static const QRegularExpression promised(QStringLiteral(R"(\b(?:i'll|i’ll|i will)\s+(.+)$)"),
                                             QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::UseUnicodePropertiesOption
                                                 | QRegularExpression::DotMatchesEverythingOption);
    QString task = line.trimmed();
    task.remove(numbering);
    task = task.trimmed();
    const QRegularExpressionMatch match = promised.match(task);
    if (match.hasMatch())
        task = match.captured(1).trimmed();
    if (task.isEmpty())
        return line.trimmed();
    // The first letter in its title form ("ǆ" → "ǅ"; one letter stays one, so "ß" stays), whole
    // when it lies outside the basic plane.
    const bool pair = task.at(0).isHighSurrogate() && task.size() > 1 && task.at(1).isLowSurrogate();
    const char32_t first = pair ? QChar::surrogateToUcs4(task.at(0), task.at(1)) : task.at(0).unicode();
    const char32_t title = QChar::toTitleCase(first);
    return QString::fromUcs4(&title, 1) + task.mid(pair ? 2 : 1);
}

QString mainText(const Promise &promise)
{
    if (promise.clear)
        return *promise.clear;
    return taskText(promise.text, promise.to);
}

std::optional<QString> replyLine(const Promise &promise)
{
    if (!promise.reply)
        return std::nullopt;
    const QString to = promise.to.trimmed();
    const QString name = to.isEmpty() ? QStringLiteral("They") : to.section(QLatin1Char(' '), 0, 0);
    return name + QStringLiteral(" replied: ") + *promise.reply;
}

namespace {

// The abbreviated weekday, hour and minute as the locale writes them: ICU's best pattern for
// "EEEjmm" ("Fri 5:00 PM", "ven 17:00").
QString weekdayTime(const QDateTime &when, const QLocale &locale, const QTimeZone &zone)
{
    const QDateTime local = when.toTimeZone(zone);
    return skeletonText(local.date(), local.time(), "EEEjmm", locale)
        .value_or(locale.toString(local, QStringLiteral("ddd ")) + locale.toString(local.time(), QLocale::ShortFormat));
}

} // namespace

QString sourceLine(const Promise &promise, const QDateTime &now, const QLocale &locale, const QTimeZone &zone)
{
    QStringList parts{QStringLiteral("You said this")};
    if (!promise.to.isEmpty())
        parts << QStringLiteral("to ") + promise.to;
    if (!promise.app.isEmpty())
        parts << promise.app;
    if (promise.at.isValid())
        parts << relativeDayTime(promise.at, now, locale, zone);
    if (promise.due && promise.due->isValid())
        parts << QStringLiteral("due ") + weekdayTime(*promise.due, locale, zone);
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

} // namespace mivel::brief
