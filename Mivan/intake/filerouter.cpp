#include "intake/filerouter.h"

#include "app/settingsstore.h"
#include "money/lockedfiles.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QUuid>
#include <QtConcurrent>

namespace mivel {

namespace {

constexpr qsizetype kLongestCsv = 8 * 1024 * 1024;
constexpr qsizetype kSubjectShown = 50;

QString plain(int n)
{
    return QString::number(n);
}

QString abbreviatedDay(const QDateTime &date)
{
    return QLocale().toString(date.toLocalTime().date(), QStringLiteral("d MMM yyyy"));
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

bool filesReadAutomatically(const SettingsStore &settings)
{
    for (const char *key : {"files.auto", "health.detect"}) {
        const std::optional<QVariant> value = settings.object(QLatin1String(key));
        if (value && value->typeId() == QMetaType::Bool)
            return value->toBool();
    }
    return true;
}

QString csvText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray data = file.read(kLongestCsv);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(data);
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
                                     + QStringLiteral(". Mivel couldn't read it on its own — click to add it with your AI.")};
            } else {
                return std::nullopt; // Locked, Nothing
            }
        },
        outcome);
}

} // namespace FileRouterText

FileRouter::FileRouter(Services services)
    : m_services(std::move(services))
{
}

QDateTime FileRouter::now() const
{
    return m_services.clock ? m_services.clock() : QDateTime::currentDateTimeUtc();
}

std::optional<FileOrigin> FileRouter::originOfKey(const QString &from, const QString &name)
{
    if (from.isEmpty() || from == QLatin1String("Downloads"))
        return std::nullopt;
    return FileOrigin{name, QStringLiteral("<x@") + from + QLatin1Char('>')};
}

QString FileRouter::outcomeName(const FileRouteOutcome &outcome)
{
    static const char *const names[] = {"lab", "statement", "trip", "bill", "receipt", "document", "labNeedsYou", "locked", "nothing"};
    return QString::fromLatin1(names[outcome.index()]);
}

QCoro::Task<FileRouteOutcome> FileRouter::route(QString file, std::optional<FileOrigin> mail, QDateTime now,
                                                std::optional<QDateTime> received, bool announce)
{
    const QString kind = QFileInfo(file).suffix().toLower();
    if (!routedFileKinds().contains(kind))
        co_return FileOutcome::Nothing{};

    if (kind == QLatin1String("pdf") && m_services.isLocked && m_services.locked) {
        auto isLocked = m_services.isLocked;
        QFuture<bool> looking = QtConcurrent::run([isLocked, file] { return isLocked(file); });
        const bool locked = co_await looking;
        if (locked) {
            FileRouteOutcome outcome = co_await routeLocked(file, mail, now, announce);
            co_return outcome;
        }
    }

    QString text;
    if (kind == QLatin1String("csv")) {
        QFuture<QString> reading = QtConcurrent::run([file] { return csvText(file); });
        text = co_await reading;
    } else if (m_services.documentText) {
        auto reading = m_services.documentText(file);
        text = co_await std::move(reading);
    }
    if (text.trimmed().isEmpty() || !m_services.readFile)
        co_return FileOutcome::Nothing{};

    auto reading = m_services.readFile(file, text, mail, received, now);
    FileRouteOutcome outcome = co_await std::move(reading);
    if (announce && !std::holds_alternative<FileOutcome::Nothing>(outcome))
        this->announce(outcome, file, mail);
    co_return outcome;
}

QCoro::Task<FileRouteOutcome> FileRouter::routeLocked(QString file, std::optional<FileOrigin> mail, QDateTime now,
                                                      bool announce)
{
    LockedFiles *locked = m_services.locked;
    const QString from = FileRouterText::sourceKey(mail);
    // A password the user typed for this sender's domain opens later files from it.
    const std::optional<QString> password = co_await locked->rememberedPassword(from);
    std::optional<QString> copy;
    if (password)
        copy = co_await locked->unlockCopy(file, *password);
    if (copy) {
        auto routing = route(*copy, mail, now, std::nullopt, announce);
        FileRouteOutcome outcome = co_await std::move(routing);
        co_return outcome;
    }
    LockedFileItem item;
    item.path = file;
    item.name = QFileInfo(file).fileName();
    item.from = from;
    item.added = this->now();
    locked->list(std::move(item));
    if (announce)
        tellUser(QStringLiteral("A file is locked"), FileRouterText::lockedBody(file, mail), mail);
    co_return FileOutcome::Locked{};
}

void FileRouter::announce(const FileRouteOutcome &outcome, const QString &file, const std::optional<FileOrigin> &mail)
{
    const std::optional<std::pair<QString, QString>> texts = FileRouterText::notice(outcome, file, mail);
    if (!texts)
        return;
    tellUser(texts->first, texts->second, mail);
}

void FileRouter::tellUser(const QString &title, const QString &body, const std::optional<FileOrigin> &mail)
{
    const QDateTime at = now();
    if (m_services.log) {
        ActivityEntry entry;
        entry.id = QUuid::createUuid();
        entry.date = at;
        entry.tool = QStringLiteral("file_router");
        entry.title = title;
        entry.detail = body;
        entry.origin = mail ? QStringLiteral("Mail") : QStringLiteral("Downloads");
        entry.ok = true;
        m_services.log(std::move(entry));
    }
    if (m_services.tell)
        m_services.tell(FileNotice{QStringLiteral("file.") + title + QLatin1Char('|') + body, title, body}, at);
}

void routeUnlockedCopies(LockedFiles &locked, FileRouter &router)
{
    FileRouter *to = &router;
    locked.setRouter([to](QString copy, QString from) -> QCoro::Task<std::optional<QString>> {
        QString name = QFileInfo(copy).fileName();
        if (name.endsWith(QLatin1String(".unlocked.pdf")))
            name = name.chopped(int(qstrlen(".unlocked.pdf"))) + QStringLiteral(".pdf");
        const std::optional<FileOrigin> mail = FileRouter::originOfKey(from, name);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        auto routing = to->route(copy, mail, now, std::nullopt, true);
        const FileRouteOutcome outcome = co_await std::move(routing);
        co_return FileRouter::outcomeName(outcome);
    });
}

} // namespace mivel
