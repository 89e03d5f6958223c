#pragma once

// The agent's document tools: find_documents (looks through the user's files and keeps those
// with a date), add_document, documents (soonest first) and remove_document (the file itself is
// never touched). Replies are one JSON object with sorted keys; absent values are empty texts.

#include "agent/tools/mivantool.h"
#include "paperwork/document.h"
#include "paperwork/documentfinder.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>

namespace mivel {

struct DocumentToolEnv {
    DocumentStore *store = nullptr;
    QString home;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    QTimeZone zone = QTimeZone::systemTimeZone();
    // The scan of the user's folders (scanForDocuments with the app's text reader and AI).
    std::function<QCoro::Task<QList<LifeDocument>>(QString home, QDateTime now)> scan;
    // Told after a tool changed the documents (the life page reloads when on screen).
    std::function<void()> changed;
};

[[nodiscard]] QList<ToolPtr> documentTools(const DocumentToolEnv &env);

// The document's file as a row may open it: its real path when it is a regular file of a
// document type (PDF or picture); none for anything else (a script, a desktop entry, a folder).
[[nodiscard]] std::optional<QString> openableDocumentFile(const std::optional<QString> &file);
// An expiry the add tool was given: an ISO day or date-time, or a day with its year written in
// full ("14/03/2027", "14.03.2027", "14 Mar 2027"); none for phrases that point back in time.
[[nodiscard]] std::optional<QDateTime> parseExpiry(const QString &text, const QTimeZone &zone);
// A path the add tool was given: "~" expanded, relative to the home, "."/".." resolved, the
// real path when it exists.
[[nodiscard]] QString documentPath(const QString &given, const QString &home);

} // namespace mivel
