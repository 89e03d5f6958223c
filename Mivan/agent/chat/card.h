#pragma once

// The result card a tool shows beside the text it returns to the model. A tool hands its card
// to ToolContext::show; a chat turn's context turns it into a chat item, other contexts drop
// it (a mode's keeps a done card's undo id). Cards are plain values: they own their data, can be
// made on any thread and are never changed after they are shown; what changes afterwards lives
// in the chat's state objects made from them.
//
//   Card card{Card::Done{.title = "Moved 3 items to the Trash", .detail = "1.2 GB freed",
//                        .undoID = entry, .removed = urls}};
//   if (const auto *done = card.as<Card::Done>()) ...
//   switch (card.kind()) { case Card::Kind::Files: ... }

#include "agent/chat/cardpayloads.h"
#include "agent/chat/fileitem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <variant>

namespace mivel {

struct Card {
    // Files a tool found or is about to act on.
    struct FileList {
        QString title;
        QString subtitle;
        QList<FileItem> items; // in the order to show them; may be fewer than all that matched
        qint64 totalCount = 0; // how many files matched in all
        qint64 totalBytes = 0; // the summed size of all that matched
        bool operator==(const FileList &) const = default;
    };

    // A change that has been made.
    struct Done {
        QString title;
        QString detail;
        std::optional<QUuid> undoID; // the undo-journal entry that reverses it; absent: can't be undone
        QList<QUrl> removed;         // files the change moved to the Trash, where they were before
        bool operator==(const Done &) const = default;
    };

    // One disk volume.
    struct Storage {
        QString volume;
        qint64 total = 0;     // bytes
        qint64 available = 0; // bytes
        bool operator==(const Storage &) const = default;
    };

    // The hits of a search in the screen memory.
    struct MemoryHits {
        // What the card reads of one screen-memory hit (the memory area fills it from its own).
        struct Hit {
            QString app;   // the app's name
            QString title; // window, page or document title
            QString desktopId; // the app's desktop-file id
            std::optional<qint64> sessionID;
            std::optional<QString> document; // a file path
            std::optional<QString> url;
            // What the card's row shows: the hit's kind by name ("session", "screen", "clip",
            // "file"), when it was seen, and the text around the match with the matched words
            // between « and ».
            QString kind{};
            QDateTime at{};
            QString snippet{};
            bool operator==(const Hit &) const = default;
        };
        QString query; // as the tool received it
        QList<Hit> hits;
        bool operator==(const MemoryHits &) const = default;
    };

    // What the user worked on over a span of time.
    struct Timeline {
        // One span of work in one app.
        struct Block {
            QString app;
            QString desktopId;
            QString title;
            std::optional<QString> document; // as the screen memory recorded it
            std::optional<QString> url;      // as the screen memory recorded it
            QDateTime start;
            QDateTime end;
            double active = 0; // seconds the user was active in it
            QList<qint64> sessionIDs;

            // The bundle id, "-" and the start as seconds since 1970 in shortest decimal form
            // that always shows a fraction: "com.example.App-90.0", "…-1700000000.25".
            [[nodiscard]] QString id() const;
            bool operator==(const Block &) const = default;
        };
        QString title;
        QString subtitle;
        QList<Block> blocks;
        bool operator==(const Timeline &) const = default;
    };

    // A titled list of rows of any kind.
    struct ListCard {
        struct Icon {
            struct Symbol {
                QString name; // a symbol name ("eye", "folder.fill")
                QString tint; // "#22C55E"
                bool operator==(const Symbol &) const = default;
            };
            struct App {
                QString desktopId; // desktop-file id
                bool operator==(const App &) const = default;
            };
            struct File {
                QString path;
                bool operator==(const File &) const = default;
            };
            std::variant<Symbol, App, File> value;
            bool operator==(const Icon &) const = default;
        };
        struct Row {
            QUuid id = QUuid::createUuid(); // new for every row made; keys the row in views
            QString title;
            QString subtitle; // empty for none
            QString trailing; // empty for none
            Icon icon;
            std::optional<QString> open; // what opening the row opens (cardopener.h)
            bool operator==(const Row &) const = default;
        };
        QString title;
        QString subtitle; // may be empty
        QString symbol;
        QList<Row> rows;
        bool operator==(const ListCard &) const = default;
    };

    // The agent's live checklist.
    struct Plan {
        enum class Status { Pending, Running, Done, Failed, Skipped };
        struct Step {
            QString title;
            Status status = Status::Pending;
            bool operator==(const Step &) const = default;
        };
        QString title;
        QList<Step> steps;
        bool operator==(const Plan &) const = default;
    };

    using Brief = DailyBrief;

    // Why the answer needs the web while web access is off.
    struct NeedsWeb {
        QString message;
        bool operator==(const NeedsWeb &) const = default;
    };

    // The cases, in their order.
    enum class Kind { Files, Done, Storage, MemoryHits, Timeline, List, Plan, Brief, Meal, Promise, Trip, NeedsWeb };

    std::variant<FileList, Done, Storage, MemoryHits, Timeline, ListCard, Plan, Brief, Meal, Brief::Promise, Trip,
                 NeedsWeb>
        value;

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(value.index()); }

    template<class T>
    [[nodiscard]] const T *as() const
    {
        return std::get_if<T>(&value);
    }

    // For tests and de-duplication only; list rows compare by their random ids too.
    bool operator==(const Card &) const = default;
};

// "pending", "running", "done", "failed", "skipped"
[[nodiscard]] QString planStatusName(Card::Plan::Status status);
// Exactly one of the five names (case-sensitive, no trimming); none for any other text.
[[nodiscard]] std::optional<Card::Plan::Status> planStatusFromName(const QString &name);

// The shortest decimal text of `value` that reads back to it, always with a fraction or an
// exponent ("90.0", "0.25", "1e+16"): how a double prints in the timeline block ids.
[[nodiscard]] QString doubleText(double value);

} // namespace mivel
