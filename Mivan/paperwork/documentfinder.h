#pragma once

// The document finder: looks through the user's Downloads, Documents and Desktop folders (read,
// never written) for identity and household documents. The walk goes at most three levels down,
// never follows a symbolic link, skips hidden names and takes at most 3,000 candidates a folder;
// the 40 newest candidates are read one after another. A file whose machine-readable zone passes
// its check digits becomes a `LifeDocument` from the zone alone (its text never goes to the AI);
// any other file's text is put to the user's AI as a mail would be, and each file the AI takes for
// one of the user's own documents becomes a `LifeDocument`.
// Nothing is stored here and nothing about a file is logged.

#include "paperwork/document.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mivel {

inline constexpr int kDocumentWalkDepth = 3;
inline constexpr int kMostCandidatesPerFolder = 3000;
inline constexpr int kMostFilesRead = 40;

// The candidate file types, compared in lower case.
[[nodiscard]] const QStringList &documentExtensions();

// The three folders in order: the XDG Downloads, Documents and Desktop folders, each the literal
// name inside `home` when the user's folders don't name one of its own (or name the home itself).
[[nodiscard]] QStringList documentFolders(const QString &home);

struct DocumentCandidate {
    QString path;
    QDateTime modified; // invalid: unknown, counted as the distant past
};

// The candidates of the folders, newest first (ties in walk order). Synchronous: run it on a worker.
[[nodiscard]] QList<DocumentCandidate> documentFiles(const QStringList &folders, const QStringList &extensions);

// What the AI said of one file (a reading of the mail understander), reduced to what decides.
struct DocumentVerdict {
    QString kind;                        // must be "document"
    std::optional<QString> certainty;    // not "no"
    std::optional<QString> owner;        // not "other"
    std::optional<QString> documentKind; // a kind's raw value other than "other"
    std::optional<QDateTime> due;        // the day it runs out, read with parseDay
};

struct DocumentFinderParts {
    // The file's text (a PDF's, or recognised from a picture or scan); none or empty: no text.
    std::function<QCoro::Task<std::optional<QString>>(QString path)> text;
    // The AI's readings of the file dressed as a mail (subject: the name without extension;
    // body: the text; received: the scan's start). Empty when mail understanding is off.
    std::function<QCoro::Task<QList<DocumentVerdict>>(QString path, QString name, QString text, QDateTime now)> read;
    // Told after each file, with how many of how many were read (progress).
    std::function<void(int done, int of)> progress;
};

// The documents found, duplicates merged. Never fails: any problem only drops a file.
[[nodiscard]] QCoro::Task<QList<LifeDocument>> scanForDocuments(QString home, QDateTime now, DocumentFinderParts parts);

} // namespace mivel
