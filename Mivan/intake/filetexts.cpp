#include "intake/filetexts.h"

#include "app/skeletondate.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

namespace mivel {

namespace {

constexpr qsizetype kSubjectShown = 50;

QString plain(int n)
{
    return QString::number(n);
}

QString abbreviatedDay(const QDateTime &date)
{
    return formattedDay(date.toLocalTime().date(), DayForm::DayMonthYear);
}

QString upperFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

const QSet<QString> &routedFileKinds()
{
    static const QSet<QString> kinds{QStringLiteral("pdf"), QStringLiteral("csv"), QStringLiteral("jpg"),
                                     QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("heic")};
    return kinds;
}

QString csvTextOf(const QByteArray &data)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(data);
}

std::optional<FileOrigin> originOfKey(const QString &from, const QString &name)
{
    if (from.isEmpty() || from == QLatin1String("Downloads"))
        return std::nullopt;
    return FileOrigin{name, QStringLiteral("<x@") + from + QLatin1Char('>')};
}

namespace FileRouterText {

QString origin(const std::optional<FileOrigin> &mail)
{
    if (!mail)
        return QStringLiteral("from Downloads");
    return QStringLiteral("from the email “") + mail->subject.left(kSubjectShown) + QStringLiteral("”");
}

QString sourceKey(const std::optional<FileOrigin> &mail)
{
    if (!mail)
        return QStringLiteral("Downloads");
    QString address = mail->sender.split(QLatin1Char('<')).constLast();
    // Trim ">" and spaces from both ends.
    qsizetype from = 0;
    qsizetype to = address.size();
    auto trimmed = [](QChar c) { return c == QLatin1Char('>') || c == QLatin1Char(' '); };
    while (from < to && trimmed(address[from]))
        ++from;
    while (to > from && trimmed(address[to - 1]))
        --to;
    address = address.mid(from, to - from);
    return address.split(QLatin1Char('@')).constLast().toLower();
}

QString lockedBody(const QString &file, const std::optional<FileOrigin> &mail)
{
    return QFileInfo(file).fileName() + QLatin1Char(' ') + origin(mail)
           + QStringLiteral(" has a password. Open Life to unlock it once — Mivel remembers it for that sender.");
}

std::optional<std::pair<QString, QString>> notice(const FileRouteOutcome &outcome, const QString &file,
                                                 const std::optional<FileOrigin> &mail)
{
    const QString from = origin(mail);
    return std::visit(
        [&](const auto &o) -> std::optional<std::pair<QString, QString>> {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, FileOutcome::Lab>) {
                QString body = plain(o.markers) + QStringLiteral(" results");
                if (o.lab)
                    body += QStringLiteral(" from ") + *o.lab;
                if (o.flagged >= 1)
                    body += QStringLiteral(" · ") + plain(o.flagged) + QStringLiteral(" to keep an eye on");
                body += QStringLiteral(" — ") + from + QStringLiteral(". Not yours? Remove it in Health › Reports.");
                return std::pair{QStringLiteral("Blood test added to Health"), body};
            } else if constexpr (std::is_same_v<T, FileOutcome::Statement>) {
                QString body = plain(o.added) + QStringLiteral(" new payment");
                if (o.added != 1)
                    body += QLatin1Char('s');
                body += QStringLiteral(" of ") + plain(o.payments) + QStringLiteral(" — ") + from
                        + QStringLiteral(". Remove it in Life › Statements if it's not yours.");
                return std::pair{QStringLiteral("Statement added to Money"), body};
            } else if constexpr (std::is_same_v<T, FileOutcome::Trip>) {
                return std::pair{QStringLiteral("Trip added"), o.text + QStringLiteral(" — ") + from + QLatin1Char('.')};
            } else if constexpr (std::is_same_v<T, FileOutcome::Bill>) {
                return std::pair{QStringLiteral("Bill added"),
                                 o.text + QStringLiteral(" — ") + from + QStringLiteral(". Mivel reminds you before it's due.")};
            } else if constexpr (std::is_same_v<T, FileOutcome::Receipt>) {
                return std::pair{QStringLiteral("Receipt kept"),
                                 o.text + QStringLiteral(" — ") + from + QStringLiteral(". It's in Life › Receipts.")};
            } else if constexpr (std::is_same_v<T, FileOutcome::Document>) {
                return std::pair{o.name + QStringLiteral(" added to Life"),
                                 QStringLiteral("Runs out ") + abbreviatedDay(o.date)
                                     + QStringLiteral(" — Mivel reminds you in good time. ") + upperFirst(from)
                                     + QLatin1Char('.')};
            } else if constexpr (std::is_same_v<T, FileOutcome::LabNeedsYou>) {
                return std::pair{QStringLiteral("A blood test report arrived"),
                                 QFileInfo(file).fileName() + QLatin1Char(' ') + from
                                     + (o.prompt ? QStringLiteral(". Mivel couldn't read it on its own — click to add it with your AI.")
                                                 : QStringLiteral(". Mivel couldn't read it on its own — ask your AI to add it."))};
            } else if constexpr (std::is_same_v<T, FileOutcome::Unsaved>) {
                return std::pair{QStringLiteral("A file's reading wasn't saved"),
                                 QFileInfo(file).fileName() + QLatin1Char(' ') + from + QStringLiteral(": ") + o.error
                                     + QStringLiteral(". Mivel tries it again later.")};
            } else {
                return std::nullopt; // Locked, Nothing
            }
        },
        outcome);
}

} // namespace FileRouterText

} // namespace mivel
