#include "promises/briefpromise.h"

#include "app/skeletondate.h"
#include "memory/insights/relativedaytime.h"
#include "memory/textfold.h"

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

namespace {

// The first name "you" stands for: the person without a leading "(N) ", up to its first space;
// none when that is empty or holds a comma.
QString firstNameOf(const QString &person)
{
    static const QRegularExpression count(QStringLiteral(R"(^\(\d+\)\s*)"));
    QString name = person.trimmed();
    name.remove(count);
    name = name.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (name.contains(QLatin1Char(',')))
        return QString();
    return name;
}

QString personal(QString task, const QString &person)
{
    const QString name = firstNameOf(person);
    static const QRegularExpression your(QStringLiteral(R"(\byour\b)"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression you(QStringLiteral(R"(\byou\b)"), QRegularExpression::UseUnicodePropertiesOption);
    task.replace(your, name.isEmpty() ? QStringLiteral("their") : name + QStringLiteral("'s"));
    task.replace(you, name.isEmpty() ? QStringLiteral("them") : name);
    return task;
}

} // namespace

QString taskText(const QString &line, const QString &person)
{
    static const QRegularExpression numbering(QStringLiteral(R"(^(?:\(\d{1,3}\)|\d{1,3}[.)])\s+)"));
    static const QRegularExpression promised(QStringLiteral(R"(\b(?:i'll|i’ll|i will)\s+(.+)$)"),
                                             QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::UseUnicodePropertiesOption
                                                 | QRegularExpression::DotMatchesEverythingOption);
    QString task = line.trimmed();
    task.remove(numbering);
    task = task.trimmed();
    const QRegularExpressionMatch match = promised.match(task);
    if (match.hasMatch()) {
        task = match.captured(1).trimmed();
        while (!task.isEmpty() && QStringLiteral(" .!,").contains(task.back()))
            task.chop(1);
        while (!task.isEmpty() && QStringLiteral(" .!,").contains(task.front()))
            task.remove(0, 1);
        task = personal(task, person);
    }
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

// The abbreviated weekday in the locale's words and the time on the clock of `hours` ("Fri
// 5:00 PM", "ven. 17:00").
QString weekdayTime(const QDateTime &when, const QLocale &locale, const QTimeZone &zone, HourCycle hours)
{
    const QDateTime local = when.toTimeZone(zone);
    return skeletonText(local.date(), local.time(), "EEE", locale).value_or(locale.toString(local, QStringLiteral("ddd")))
        + QLatin1Char(' ') + clockText(local.time(), locale, hours);
}

} // namespace

QString sourceLine(const Promise &promise, const QDateTime &now, const QLocale &locale, const QTimeZone &zone,
                   HourCycle hours)
{
    QStringList parts{QStringLiteral("You said this")};
    if (!promise.to.isEmpty())
        parts << QStringLiteral("to ") + promise.to;
    if (!promise.app.isEmpty())
        parts << promise.app;
    if (promise.at.isValid())
        parts << relativeDayTime(promise.at, now, locale, zone, hours);
    if (promise.due && promise.due->isValid())
        parts << QStringLiteral("due ") + weekdayTime(*promise.due, locale, zone, hours);
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QString saidLine(const Promise &promise, const QDateTime &now, const QLocale &locale, const QTimeZone &zone,
                 HourCycle hours)
{
    const QString said = QStringLiteral("you said this");
    if (!promise.at.isValid())
        return said;
    if (promise.at.toTimeZone(zone).date() == now.toTimeZone(zone).date().addDays(-1))
        return said + QStringLiteral(" · yesterday");
    return said + QStringLiteral(" · ") + relativeDayTime(promise.at, now, locale, zone, hours);
}

namespace {

// Letters and digits of the folded text.
QString keyPart(const QString &text)
{
    const QString folded = textfold::fold(text).trimmed();
    QString kept;
    kept.reserve(folded.size());
    textfold::forEachCodePoint(folded, [&](char32_t c, qsizetype start, qsizetype end) {
        if (QChar::isLetterOrNumber(c))
            kept += QStringView(folded).mid(start, end - start);
    });
    return kept;
}

} // namespace

QString stripTimestamp(const QString &text)
{
    static const QRegularExpression bracketed(
        QStringLiteral(R"(^\[\d{1,2}[:.]\d{2}\s*(?:[AaPp]\.?[Mm]\.?)?\s*(?:\]|[Ii](?=[Ii]\b|[Ii]'))?\s*)"));
    static const QRegularExpression bare(QStringLiteral(R"(^\d{1,2}[:.]\d{2}\s*(?:[AaPp]\.?[Mm]\.?)?\s+)"));
    QString line = text.trimmed();
    line.remove(bracketed);
    line.remove(bare);
    return line.trimmed();
}

QString promiseKey(const QString &line, const QString &person)
{
    static const QRegularExpression count(QStringLiteral(R"(^\(\d+\)\s*)"));
    QString who = person;
    who.remove(count);
    return keyPart(stripTimestamp(line)) + QLatin1Char('|') + keyPart(stripTimestamp(who));
}

QString personFromTitle(const QString &title)
{
    static const QRegularExpression marker(QStringLiteral(R"(\s*\((DM|Channel|channel|Group)\))"));
    QString person = title.section(QStringLiteral(" - "), 0, 0);
    person = person.section(QStringLiteral(" | "), 0, 0);
    person.remove(marker);
    person = person.trimmed();
    if (person.isEmpty() || person.startsWith(QLatin1Char('#')) || person.contains(QLatin1Char(':'))
        || person.size() > 60 || person.toLower().startsWith(QStringLiteral("re ")))
        return QString();
    return person;
}

QString promiseExcerpt(const QString &line, const QString &text, int before, int after)
{
    const QString needle = textfold::fold(line.left(36)).trimmed();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!textfold::fold(lines[i]).trimmed().contains(needle))
            continue;
        const qsizetype from = std::max<qsizetype>(0, i - before);
        const qsizetype to = std::min<qsizetype>(lines.size() - 1, i + after);
        return lines.mid(from, to - from + 1).join(QLatin1Char('\n')).trimmed();
    }
    return line.left(400);
}

} // namespace mivel::brief
