#include "paperwork/documentroute.h"

#include "app/log.h"
#include "mail/mailsense.h"
#include "paperwork/documentreading.h"

#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace mivel {

namespace {

constexpr qint64 kRanOutLongAgoSeconds = 2'592'000; // 30 days

} // namespace

std::optional<LifeDocument> documentFromFileReading(const FileReading &reading, const QDateTime &now)
{
    const std::optional<LifeDocument::Kind> kind =
        reading.reading.documentKind ? LifeDocument::kindFromRaw(*reading.reading.documentKind) : std::nullopt;
    if (!kind || *kind == LifeDocument::Kind::Other)
        return std::nullopt;
    const std::optional<QDateTime> due = parseDay(reading.reading.due);
    if (!due)
        return std::nullopt;

    const QString name = QFileInfo(reading.file).completeBaseName();
    std::optional<LifeDocument> document = readDocument(reading.text, name, reading.file);
    const bool checkedZone = document.has_value();
    if (!document) {
        document.emplace();
        document->file = reading.file;
        document->content = contentFingerprint(reading.file);
    }
    document->kind = *kind;
    document->title = LifeDocument::kindTitle(*kind);
    document->note.clear();
    document->added = now;
    if (!checkedZone)
        document->expires = *due;
    if (*kind != LifeDocument::Kind::Passport)
        document->country.reset();
    if (!document->expires || *document->expires <= reading.readAt.addSecs(-kRanOutLongAgoSeconds))
        return std::nullopt;
    return document;
}

std::optional<LifeDocument> documentFromZone(const FileReading &reading, const QDateTime &now)
{
    if (reading.text.isEmpty())
        return std::nullopt;
    std::optional<LifeDocument> document =
        readDocument(reading.text, QFileInfo(reading.file).completeBaseName(), reading.file);
    if (!document || !document->expires || *document->expires <= reading.readAt.addSecs(-kRanOutLongAgoSeconds))
        return std::nullopt;
    document->title = LifeDocument::kindTitle(document->kind);
    document->note.clear();
    document->added = now;
    return document;
}

DocumentFileRoute::DocumentFileRoute(std::shared_ptr<DocumentStore> store, std::function<void()> changed,
                                     std::function<void(const LifeDocument &kept)> landed)
    : m_store(std::move(store))
    , m_changed(std::move(changed))
    , m_landed(std::move(landed))
{
}

QCoro::Task<std::optional<FileRouteOutcome>> DocumentFileRoute::route(FileReading reading)
{
    return keep(std::move(reading), false);
}

QCoro::Task<std::optional<FileRouteOutcome>> DocumentFileRoute::routeUnread(FileReading reading)
{
    return keep(std::move(reading), true);
}

QCoro::Task<std::optional<FileRouteOutcome>> DocumentFileRoute::keep(FileReading reading, bool zoneOnly)
{
    // The zone read, the file hashed and the list written on a worker; the store lives as long
    // as the work holds it.
    using Kept = std::variant<std::monostate, LifeDocument, FileOutcome::Unsaved>;
    QFuture<Kept> work = QtConcurrent::run([store = m_store, reading = std::move(reading), zoneOnly]() -> Kept {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        std::optional<LifeDocument> document =
            zoneOnly ? documentFromZone(reading, now) : documentFromFileReading(reading, now);
        if (!document)
            return std::monostate{};
        if (const auto saved = store->upsert(*document); !saved) {
            logLine(QStringLiteral("Documents: a document read from a file wasn't kept: %1").arg(saved.error()));
            return FileOutcome::Unsaved{QStringLiteral("Couldn't save your documents, so %1 wasn't kept: %2")
                                            .arg(document->title, saved.error())};
        }
        return *document;
    });
    const Kept result = co_await work;
    if (const auto *unsaved = std::get_if<FileOutcome::Unsaved>(&result))
        co_return FileRouteOutcome{*unsaved}; // read, but not kept: the file waits to be read again
    const LifeDocument *kept = std::get_if<LifeDocument>(&result);
    if (!kept)
        co_return std::nullopt;
    if (m_landed)
        m_landed(*kept);
    if (m_changed)
        m_changed();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    FileOutcome::Document document{kept->title, *kept->expires};
    document.kind = LifeDocument::kindTitle(kept->kind);
    document.left = kept->expiryText(now);
    document.daysLeft = kept->daysLeft(now).value_or(0);
    document.due = kept->renewNow(now);
    std::optional<FileRouteOutcome> outcome = FileRouteOutcome{std::move(document)};
    co_return outcome;
}

} // namespace mivel
