#pragma once

// The daily renewal reminders: once a day each dated document near its expiry is told about,
// first when it enters its kind's renewal window, again 30 and 7 days before, and on the day it
// runs out, each step once per document and expiry ("docs.told", the newest 400 steps). And the
// upkeep notices: a followed job due within two weeks, once per due date.
//
// The notices go through the app's notice queue, handed in as `NoticeQueue`. What opening one
// asks the assistant is chosen from fixed requests by the document's kind (`renewalRequest`),
// never assembled from a document's title or a file's name.

#include "paperwork/document.h"
#include "paperwork/upkeep.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mivel {

class SettingsStore;

// A notice as this area makes it; the queue's adapter turns it into the queue's own.
struct PaperworkNotice {
    enum class Prompt { RenewDocument, BookCarUpkeep, BookHomeUpkeep, ShowWarrantyReceipt, OpenYearPack };
    QString key;
    QString title;
    QString body;
    Prompt prompt = Prompt::RenewDocument;
    LifeDocument::Kind kind = LifeDocument::Kind::Other; // which renewal request opens it
    QString expiry; // a renewal's expiry line when told ("expires in 12 days · 3 Mar 2027"), for its request
    std::optional<QDateTime> validUntil;
    bool operator==(const PaperworkNotice &) const = default;
};

struct NoticeQueue {
    // Queues the notice (false when its key was told or waits already) and delivers what is due.
    std::function<bool(const PaperworkNotice &notice, const QDateTime &now)> post;
    // Whether the queue told that key.
    std::function<bool(const QString &key)> told;
};

inline constexpr auto kDocsToldKey = "docs.told";
inline constexpr qsizetype kMostDocsTold = 400;

// Posts at most one step per dated document, soonest expiry first, and records the steps told.
void postRenewalNotices(const DocumentStore &store, SettingsStore &settings, const NoticeQueue &queue,
                        const QDateTime &now);
// The thresholds of a kind, ascending: 0, 7, 30 and its window.
[[nodiscard]] QList<int> renewalThresholds(LifeDocument::Kind kind);

// Followed jobs due from today up to 14 days ahead, in stored order.
void postUpkeepNotices(const QList<UpkeepItem> &items, const QString &region, const NoticeQueue &queue,
                       const QDateTime &now);

} // namespace mivel
