#pragma once

// Files read as mail (a download, a dropped file, a mail attachment kept in "mail-files") whose
// reading is one of the user's documents with the date it runs out: a passport, an ID card, a
// licence, a permit, a visa, an insurance policy, a warranty, a contract, car papers. The file
// becomes one `LifeDocument` titled with its kind's name, kept in the document store, where it
// merges with the record of the same document seen before (the same file, the same bytes at
// another path, the same passport or card by its zone's digests).

#include "mail/filereading.h"
#include "paperwork/document.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

// The document a file's reading names; none when the reading names no known kind (or "other"),
// no valid "due" day, or a day that ran out 30 days or more before `reading.readAt`. A checked
// machine-readable zone in the text gives the record its digests and its expiry (the zone's
// check digit passed: it stands over the AI's reading of the date); every document made here
// carries the digest of the file's bytes, so a copy of the same file at another path is the
// same document. Reads the file; run it off the main thread.
[[nodiscard]] std::optional<LifeDocument> documentFromFileReading(const FileReading &reading, const QDateTime &now);
// The document of a file's text alone, before any AI reads it: a passport or ID card whose
// machine-readable zone checks, with the zone's expiry; none otherwise, or when it ran out 30
// days or more before `now`. Reads the file; run it off the main thread.
[[nodiscard]] std::optional<LifeDocument> documentFromZone(const FileReading &reading, const QDateTime &now);

class DocumentFileRoute final : public FileRoute
{
public:
    // `landed`, then `changed`, run on the caller's thread after a document was kept; `landed`
    // is given the record as read (the store may have merged it into one seen before).
    DocumentFileRoute(std::shared_ptr<DocumentStore> store, std::function<void()> changed,
                      std::function<void(const LifeDocument &kept)> landed = {});
    QCoro::Task<std::optional<FileRouteOutcome>> route(FileReading reading) override;
    // A checked zone is kept on this computer alone: the AI never sees the file.
    QCoro::Task<std::optional<FileRouteOutcome>> routeUnread(FileReading reading) override;

private:
    QCoro::Task<std::optional<FileRouteOutcome>> keep(FileReading reading, bool zoneOnly);

    std::shared_ptr<DocumentStore> m_store;
    std::function<void()> m_changed;
    std::function<void(const LifeDocument &kept)> m_landed;
};

} // namespace mivel
