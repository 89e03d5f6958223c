#include "paperwork/documenttools.h"

#include "agent/chat/card.h"
#include "agent/engines/toolhost.h"
#include "agent/tools/listedtraits.h"
#include "agent/tools/toolarguments.h"
#include "memory/timephrase.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>

namespace mivel {
namespace {

QString isoUtc(const std::optional<QDateTime> &when)
{
    if (!when)
        return {};
    return when->toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

Card::ListCard::Row documentRow(const LifeDocument &d, const QDateTime &now, const QTimeZone &zone)
{
    Card::ListCard::Row row;
    row.title = d.title;
    row.subtitle = d.expiryText(now, zone);
    if (!d.note.isEmpty())
        row.subtitle += QStringLiteral(" \u00B7 ") + d.note;
    row.trailing = d.renewNow(now, zone) ? QStringLiteral("Renew") : QString();
    row.icon.value = Card::ListCard::Icon::Symbol{LifeDocument::symbol(d.kind), LifeDocument::colorHex(d.kind)};
    row.open = openableDocumentFile(d.file);
    return row;
}

// A title read from a checked zone holds the holder's names: the AI is told only the kind.
QString titleForAI(const LifeDocument &d)
{
    return LifeDocument::kindTitle(d.kind);
}

class FindDocuments final : public MivanTool
{
public:
    explicit FindDocuments(DocumentToolEnv env)
        : MivanTool(listedTraits("find_documents", u"Look through Downloads, Documents and the Desktop for "
                                                   u"passports, IDs, licences, permits, visas, insurance, warranties "
                                                   u"and contracts, read on this computer, and keep each with the "
                                                   u"date it runs out. Only the kind, a title, the date and the file "
                                                   u"are kept."))
        , m_env(std::move(env))
    {
    }

    QJsonObject schema() const override { return objectSchema({}); }

    // It keeps what it finds and hands the text of files without a checked zone to the AI:
    // asked every time, whoever calls it.
    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &) const override
    {
        ConfirmRequest request;
        request.title = QStringLiteral("Look through your files for documents?");
        request.detail = QStringLiteral("Mivel reads the %1 newest PDFs and pictures in these folders. Passport and ID "
                                        "zones are read on this computer; the text of every other file goes to your AI "
                                        "to tell what it is. The documents it finds are kept with their dates.")
                             .arg(kMostFilesRead);
        request.items = documentFolders(m_env.home);
        request.confirmLabel = QStringLiteral("Look");
        return request;
    }

    std::optional<QString> mustAskReason(const ToolArguments &) const override
    {
        return QStringLiteral("it sends what your files say to your AI");
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments, ToolContext &context) const override
    {
        const QDateTime now = m_env.now();
        QList<LifeDocument> found;
        if (m_env.scan) {
            QCoro::Task<QList<LifeDocument>> scanning = m_env.scan(m_env.home, now);
            found = co_await std::move(scanning);
        }
        QJsonArray kept, noDate;
        int dated = 0;
        std::optional<QString> failed;
        for (const LifeDocument &d : found) {
            if (d.expires) {
                ++dated;
                if (const auto saved = m_env.store->upsert(d); !saved) {
                    failed = saved.error();
                    continue;
                }
                kept.append(QJsonObject{{QStringLiteral("title"), titleForAI(d)},
                                        {QStringLiteral("kind"), LifeDocument::rawValue(d.kind)},
                                        {QStringLiteral("expires"), isoUtc(d.expires)}});
            } else {
                noDate.append(QJsonObject{{QStringLiteral("title"), titleForAI(d)},
                                          {QStringLiteral("kind"), LifeDocument::rawValue(d.kind)},
                                          {QStringLiteral("file"), d.file.value_or(QString())}});
            }
        }
        if (m_env.changed)
            m_env.changed();
        if (failed)
            co_return std::unexpected(ToolError{kept.isEmpty() ? *failed
                                                               : QStringLiteral("Kept %1 of %2 documents with a date, then: %3")
                                                                     .arg(kept.size()).arg(dated).arg(*failed)});
        if (!found.isEmpty()) {
            Card::ListCard card;
            card.title = QStringLiteral("%1 document%2 found").arg(found.size()).arg(found.size() == 1 ? "" : "s");
            card.subtitle = QStringLiteral("%1 with a date").arg(dated);
            card.symbol = QStringLiteral("doc.badge.clock");
            for (const LifeDocument &d : found)
                card.rows << documentRow(d, now, m_env.zone);
            Card shown{std::move(card)};
            co_await context.show(std::move(shown));
        }
        const QString next = noDate.isEmpty() ? QString()
                                              : QStringLiteral("For those without a date, ask the user when they run out "
                                                               "(or search Mail), then add_document.");
        co_return jsonReply(
            {{QStringLiteral("kept"), kept},
             {QStringLiteral("no_date_found"), noDate},
             {QStringLiteral("next"), next}});
    }

private:
    DocumentToolEnv m_env;
};

class AddDocument final : public MivanTool
{
public:
    explicit AddDocument(DocumentToolEnv env)
        : MivanTool(listedTraits("add_document", u"Keep a document and the date it runs out (passport, ID, licence, "
                                                 u"permit, visa, insurance, warranty, contract, car). Never store "
                                                 u"its number."))
        , m_env(std::move(env))
    {
    }

    QJsonObject schema() const override
    {
        QJsonArray kinds;
        for (LifeDocument::Kind k : LifeDocument::kinds())
            kinds.append(LifeDocument::rawValue(k));
        QJsonObject kind = typedProperty("string");
        kind.insert(QStringLiteral("enum"), kinds);
        return objectSchema({{QStringLiteral("kind"), kind},
                             {QStringLiteral("title"), typedProperty("string")},
                             {QStringLiteral("expires"), typedProperty("string", QStringLiteral("ISO date it runs out."))},
                             {QStringLiteral("file"), typedProperty("string")},
                             {QStringLiteral("note"), typedProperty("string")}},
                            {QStringLiteral("kind")});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const QDateTime now = m_env.now();
        LifeDocument d;
        d.kind = LifeDocument::kindFromRaw(stringArg(QStringLiteral("kind"), arguments).value_or(QString()))
                     .value_or(LifeDocument::Kind::Other);
        if (const auto text = stringArg(QStringLiteral("expires"), arguments))
            d.expires = parseExpiry(*text, m_env.zone);
        d.title = stringArg(QStringLiteral("title"), arguments).value_or(LifeDocument::kindTitle(d.kind));
        if (const auto file = stringArg(QStringLiteral("file"), arguments))
            d.file = documentPath(*file, m_env.home);
        d.note = stringArg(QStringLiteral("note"), arguments).value_or(QString());
        d.added = now;
        const auto saved = m_env.store->upsert(d);
        if (!saved)
            co_return std::unexpected(ToolError{saved.error()});
        if (m_env.changed)
            m_env.changed();
        const int window = LifeDocument::renewalWindow(d.kind);
        Card::Done done{d.title + QStringLiteral(" kept"),
                        d.expiryText(now, m_env.zone) + QStringLiteral(" \u00B7 Mivel reminds you %1 days before").arg(window),
                        std::nullopt,
                        {}};
        Card shown{std::move(done)};
        co_await context.show(std::move(shown));
        co_return jsonReply({{QStringLiteral("kept"), d.title},
                             {QStringLiteral("expires"), isoUtc(d.expires)},
                             {QStringLiteral("reminds_days_before"), window}});
    }

private:
    DocumentToolEnv m_env;
};

QList<LifeDocument> byExpiry(const DocumentStore &store)
{
    QList<LifeDocument> list = store.all();
    sortDocumentsByExpiry(list);
    return list;
}

class ListDocuments final : public MivanTool
{
public:
    explicit ListDocuments(DocumentToolEnv env)
        : MivanTool(listedTraits("documents", u"The user's documents and when each runs out, soonest first: what to "
                                              u"renew."))
        , m_env(std::move(env))
    {
    }

    QJsonObject schema() const override { return objectSchema({}); }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments, ToolContext &context) const override
    {
        const QDateTime now = m_env.now();
        const QList<LifeDocument> list = byExpiry(*m_env.store);
        if (list.isEmpty())
            co_return jsonReply({{QStringLiteral("documents"), QJsonArray()},
                                 {QStringLiteral("next"), QStringLiteral("None kept yet: find_documents looks for them.")}});
        Card::ListCard card;
        card.title = QStringLiteral("Documents");
        const auto due = std::count_if(list.cbegin(), list.cend(),
                                       [&](const LifeDocument &d) { return d.renewNow(now, m_env.zone); });
        card.subtitle = QStringLiteral("%1 to renew").arg(due);
        card.symbol = QStringLiteral("doc.badge.clock");
        QJsonArray rows;
        for (const LifeDocument &d : list) {
            card.rows << documentRow(d, now, m_env.zone);
            rows.append(QJsonObject{{QStringLiteral("id"), d.id.toString(QUuid::WithoutBraces).toUpper()},
                                    {QStringLiteral("title"), d.title},
                                    {QStringLiteral("kind"), LifeDocument::rawValue(d.kind)},
                                    {QStringLiteral("when"), d.expiryText(now, m_env.zone)},
                                    {QStringLiteral("renew_now"), d.renewNow(now, m_env.zone)},
                                    {QStringLiteral("file"), d.file.value_or(QString())}});
        }
        Card shown{std::move(card)};
        co_await context.show(std::move(shown));
        co_return jsonReply({{QStringLiteral("documents"), rows}, {QStringLiteral("next"), QString()}});
    }

private:
    DocumentToolEnv m_env;
};

class RemoveDocument final : public MivanTool
{
public:
    explicit RemoveDocument(DocumentToolEnv env)
        : MivanTool(listedTraits("remove_document", u"Stop keeping a document (by id or title); the file itself "
                                                    u"isn't touched."))
        , m_env(std::move(env))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("id"), typedProperty("string")}, {QStringLiteral("title"), typedProperty("string")}});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &) const override
    {
        const ToolError none{QStringLiteral("No such document.")};
        QUuid id;
        if (const auto text = stringArg(QStringLiteral("id"), arguments))
            id = QUuid::fromString(*text);
        if (id.isNull()) {
            if (const auto title = stringArg(QStringLiteral("title"), arguments)) {
                const QString wanted = title->toLower();
                for (const LifeDocument &d : byExpiry(*m_env.store))
                    if (d.title.toLower() == wanted) {
                        id = d.id;
                        break;
                    }
            }
        }
        if (id.isNull())
            co_return std::unexpected(none);
        const auto removed = m_env.store->remove(id);
        if (!removed)
            co_return std::unexpected(ToolError{removed.error()});
        if (!*removed)
            co_return std::unexpected(none);
        if (m_env.changed)
            m_env.changed();
        co_return jsonReply({{QStringLiteral("removed"), (*removed)->title}});
    }

private:
    DocumentToolEnv m_env;
};

} // namespace

std::optional<QString> openableDocumentFile(const std::optional<QString> &file)
{
    if (!file || file->isEmpty())
        return std::nullopt;
    const QString real = QFileInfo(QDir::cleanPath(*file)).canonicalFilePath();
    if (real.isEmpty())
        return std::nullopt;
    const QFileInfo target(real);
    if (!target.isFile() || !documentExtensions().contains(target.suffix().toLower()))
        return std::nullopt;
    return real;
}

std::optional<QDateTime> parseExpiry(const QString &text, const QTimeZone &zone)
{
    const QString t = text.trimmed();
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([T ].*)?$"));
    if (iso.match(t).hasMatch())
        return parseWhen(t, QDateTime::currentDateTimeUtc(), zone);
    const QLocale c = QLocale::c();
    for (const QString &format : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy"), QStringLiteral("dd.MM.yyyy"),
                                  QStringLiteral("d.M.yyyy"), QStringLiteral("d MMM yyyy"), QStringLiteral("d MMMM yyyy"),
                                  QStringLiteral("MMM d, yyyy"), QStringLiteral("MMMM d, yyyy")}) {
        const QDate date = c.toDate(t, format);
        if (date.isValid())
            return date.startOfDay(zone);
    }
    return std::nullopt;
}

QString documentPath(const QString &given, const QString &home)
{
    QString path = given;
    if (path == QLatin1String("~"))
        path = home;
    else if (path.startsWith(QLatin1String("~/")))
        path = home + path.mid(1);
    if (QDir::isRelativePath(path))
        path = home + QLatin1Char('/') + path;
    path = QDir::cleanPath(path);
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? path : real;
}

QList<ToolPtr> documentTools(const DocumentToolEnv &env)
{
    return {std::make_shared<FindDocuments>(env), std::make_shared<AddDocument>(env),
            std::make_shared<ListDocuments>(env), std::make_shared<RemoveDocument>(env)};
}

} // namespace mivel
